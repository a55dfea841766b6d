-- The staff work schedule of the schedule frame ("График работы"): open to the administrators of each
-- clinic (the right goes by the user's id in the clinic).
INSERT INTO dbo.MKN_MKOBJCL (idmkobject, idcl, isenable)
SELECT N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', r.ID, 1
FROM dbo.repl_mkuser r
INNER JOIN dbo.mkgroup g ON g.id = r.idkinduser
WHERE g.namegroup = N'Администраторы' AND r.ID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM dbo.MKN_MKOBJCL o
                  WHERE o.idmkobject = N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6' AND o.idcl = r.ID);
GO
