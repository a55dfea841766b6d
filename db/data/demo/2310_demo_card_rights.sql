-- The client card's guarded commands and columns (the rights go by the user's id): the services of a
-- visit to the administrators, doctors and reception desk; its bills and payments to the administrators,
-- reception desk and cash desk; changing a billed service and a payment with no bill to the
-- administrators only.
DECLARE @rights TABLE (idmkobject nvarchar(50), kind int);
INSERT INTO @rights VALUES
    -- the services of a visit: bill, status, name and account columns, add, edit, delete, discount
    (N'{4E6B965A-42E1-4ACF-B827-52012E6A4646}', 1), (N'{8875365F-DDD5-4EC1-BBE7-4C79AC35B678}', 1),
    (N'{FE563952-B1D9-40EA-AFCD-3125DA6B9F17}', 1), (N'{E827D6ED-BBC0-42B9-9363-BAECAAFA8DDF}', 1),
    (N'{1EC856DA-3BBF-41C9-A632-90EF08F03B01}', 1), (N'{79E5654E-1EA7-4B3F-AEE4-FAE51BAF288D}', 1),
    (N'{1EE2E6E2-1A73-44A0-B8EB-7981EE4AC538}', 1), (N'{C962E41A-FB87-4072-A9D9-8E703D56C11D}', 1),
    -- bills: delete, print, edit, delete and redate the invoice; payments: add, edit, delete
    (N'{162D2013-B6C9-4F08-BB31-530496E52AC7}', 2), (N'{298D6CFC-0C3A-4C38-8F7E-264918167887}', 2),
    (N'{3CD07F88-3F5C-4A8C-889B-87EE21486216}', 2), (N'{ADD65E9C-DD8E-4853-8B1C-8E64D7FAAD1E}', 2),
    (N'{2627F194-9F0B-486B-A570-2DADBE9CE504}', 2), (N'{F8020BFF-8BF3-4022-A57B-11BCFCF802B0}', 2),
    (N'{C6FBBDE3-C160-45B9-BCFB-EF4CEA3FC4C2}', 2), (N'{A3A6C7F5-85AB-48B6-84E9-C05C8238D4F9}', 2),
    -- a billed service changed by the one answering for it; a payment with no bill
    (N'{C31E0589-A996-4087-8293-FFF5671A2921}', 3), (N'{3D3C29BA-1486-4ED6-A779-888753818B75}', 3);
DECLARE @groups TABLE (namegroup nvarchar(100), kind int);
INSERT INTO @groups VALUES
    (N'Администраторы', 1), (N'Врачи', 1), (N'Регистратура', 1),
    (N'Администраторы', 2), (N'Регистратура', 2), (N'Касса', 2),
    (N'Администраторы', 3);
INSERT INTO dbo.MKN_MKOBJCL (idmkobject, idcl, isenable)
SELECT r.idmkobject, u.id, 1
FROM @rights r
INNER JOIN @groups k ON k.kind = r.kind
INNER JOIN dbo.mkgroup g ON g.namegroup = k.namegroup
INNER JOIN dbo.mkuser u ON u.idkinduser = g.id
WHERE NOT EXISTS (SELECT 1 FROM dbo.MKN_MKOBJCL o WHERE o.idmkobject = r.idmkobject AND o.idcl = u.id);
GO
-- The bill menu of a visit's services shows its register group ("С оплатой наличными через ККМ", "С оплатой
-- пластиковой картой (учет через ККМ)"): the demo clinic takes payments through its emulated register.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menu_params WHERE idmenu_param = '5C1CA78A-ECC9-4248-960D-726D012CAA30')
    INSERT INTO dbo.cfg_menu_params (idmenu_param, ValuePar) VALUES ('5C1CA78A-ECC9-4248-960D-726D012CAA30', N'1');
ELSE
    UPDATE dbo.cfg_menu_params SET ValuePar = N'1' WHERE idmenu_param = '5C1CA78A-ECC9-4248-960D-726D012CAA30';
GO
