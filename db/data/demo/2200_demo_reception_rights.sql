-- The reception window's guarded actions: open to the administrators and the reception desk of each
-- clinic (the rights go by the user's id).
DECLARE @rights TABLE (idmkobject nvarchar(50));
INSERT INTO @rights VALUES
    (N'{0155B5FD-22DA-406C-B635-26870337A724}'), (N'{34E686F9-0390-4122-A705-FCA629C8DBCB}'),
    (N'{D9828701-1E47-4449-9C63-06C7BB7ED964}'), (N'{183C807C-5D46-4091-8341-9D2377C7CB08}'),
    (N'{D47A7C57-FA5F-4A50-BD15-8B26C5AB3300}'), (N'{A1DC1D15-046E-4449-8C06-F36971C2B2FE}'),
    (N'{7803E565-01B6-498D-9239-764286C88839}'), (N'{F72D6E40-F908-46EA-8075-5F03198F46D5}'),
    (N'{A6606368-AD43-465E-B8E9-4D6B14F6F4B5}'), (N'{AE05FBE9-6CF8-4AFA-8106-AD24AFEBBF11}'),
    (N'{1664C6DF-8F61-4E57-8BD9-F3CE8C213B14}'), (N'{C79D319B-7EF1-4655-833E-F5A776E3F2EF}');
INSERT INTO dbo.MKN_MKOBJCL (idmkobject, idcl, isenable)
SELECT r.idmkobject, u.id, 1
FROM @rights r
CROSS JOIN dbo.mkuser u
INNER JOIN dbo.mkgroup g ON g.id = u.idkinduser
WHERE g.namegroup IN (N'Администраторы', N'Регистратура')
  AND NOT EXISTS (SELECT 1 FROM dbo.MKN_MKOBJCL o WHERE o.idmkobject = r.idmkobject AND o.idcl = u.id);
GO
