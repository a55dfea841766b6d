-- The cash desk of the clinic on Sadovaya. Its cash register group: every service of its price list is sold through its
-- default register "kkm1" (the services of a visit are bound to it when they are added) and its materials
-- are written off the clinic's main stock. The services get their global keys where they have none.
UPDATE dbo.SVC_SERVICES SET gl_id_svc_services = newid() WHERE gl_id_svc_services IS NULL;
GO
DECLARE @a uniqueidentifier = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60';
DECLARE @g uniqueidentifier = 'A7D10C5E-2B4F-4E61-9C3A-5D7E9F1B2C40';
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_FormaGroups WHERE idFormaGroupKKM = @g)
BEGIN
    INSERT INTO dbo.cfg_kkm_FormaGroups (idFormaGroupKKM, idglobal_Clinic, NameFormaGroupKKM, idKKM, ID_SCLAD)
    VALUES (@g, @a, N'Касса клиники на Садовой', '1B2C3D4E-0001-4A00-8000-00000000C001', 1);
    INSERT INTO dbo.cfg_kkm_FormaGroups_services (idFormaGroupKKMService, idFormaGroupKKM, idglobal_Clinic,
                                                  gl_id_svc_services)
    SELECT newid(), @g, @a, gl_id_svc_services FROM dbo.SVC_SERVICES WHERE kind = 0;
END
GO
-- The daily summary report of the clinic: the administrator and the receptionist of Sadovaya see the bills
-- (kind 1) and the payments (kind 2) of a day and sign and send the report (kind 3).
DECLARE @c uniqueidentifier = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60';
INSERT INTO dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo)
SELECT @c, u.mklog, k.kindOper, 1
FROM (VALUES (N'admin'), (N'novikova')) u (mklog)
CROSS JOIN (VALUES (1), (2), (3)) k (kindOper)
WHERE NOT EXISTS (SELECT 1 FROM dbo.mkrt_rightsSeeReport r
                  WHERE r.idglobal_clinic = @c AND r.mklog = u.mklog AND r.kindOper = k.kindOper);
GO
