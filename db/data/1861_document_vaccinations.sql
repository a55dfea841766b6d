-- The repeat interval whose next date is entered by hand, and the usual intervals.
INSERT INTO dbo.sprv_sprv (idsprv, nsprv, cnt, CalcFromDTR)
SELECT v.id, v.name, v.cnt, v.dtr
FROM (VALUES ('{2B11F5B3-FBDD-4823-9D1C-DD8FA0CFC9AE}', N'Указать вручную', 0, 0),
             ('{2B11F5B3-FBDD-4823-9D1C-DD8FA0CFC901}', N'21 день', 21, 0),
             ('{2B11F5B3-FBDD-4823-9D1C-DD8FA0CFC902}', N'1 год', 365, 0)) v(id, name, cnt, dtr)
WHERE NOT EXISTS (SELECT 1 FROM dbo.sprv_sprv s WHERE s.idsprv = v.id);
