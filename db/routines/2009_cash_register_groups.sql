-- Cash register groups: the clinic's stocks, the groups with their model, stock and count of services,
-- the edit row and the list frame's per-table procedures, deleting a group with its links, and the
-- services of a group: listed, added (once per group) and removed. The clinic's services are found by
-- prsys_seeListFindServicesInClinic, the procedure of the services tab of a visit document.
IF OBJECT_ID(N'dbo.prsys_admin_listStocks') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listStocks
GO
CREATE PROCEDURE dbo.prsys_admin_listStocks
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID_SCLAD, N_SCLAD FROM dbo.repl_AA_D_SCLADTREE
    WHERE idglobal_clinic = @idglobal_clinic AND ISNULL(isClose, 0) = 0
    ORDER BY N_SCLAD;
END
GO
IF OBJECT_ID(N'dbo.prsys_select_cfg_kkm_FormaGroups_all') IS NOT NULL
    DROP PROCEDURE dbo.prsys_select_cfg_kkm_FormaGroups_all
GO
-- idModul is the module of the group's register model.
CREATE PROCEDURE dbo.prsys_select_cfg_kkm_FormaGroups_all
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT g.idFormaGroupKKM, g.idglobal_Clinic, g.NameFormaGroupKKM, g.idKKM, g.ID_SCLAD, m.kkm_discribtion,
           m.idModul, st.N_SCLAD,
           (SELECT COUNT(*) FROM dbo.cfg_kkm_FormaGroups_services l WHERE l.idFormaGroupKKM = g.idFormaGroupKKM)
               AS countServices
    FROM dbo.cfg_kkm_FormaGroups g
    LEFT JOIN dbo.cfg_kkm_models m ON m.idKKM = g.idKKM AND m.idglobal_Clinic = g.idglobal_Clinic
    LEFT JOIN dbo.repl_AA_D_SCLADTREE st ON st.idglobal_clinic = g.idglobal_Clinic AND st.ID_SCLAD = g.ID_SCLAD
    WHERE g.idglobal_Clinic = @idglobal_Clinic
    ORDER BY g.NameFormaGroupKKM;
END
GO
IF OBJECT_ID(N'dbo.prsys_select_cfg_kkm_FormaGroups_byId') IS NOT NULL
    DROP PROCEDURE dbo.prsys_select_cfg_kkm_FormaGroups_byId
GO
CREATE PROCEDURE dbo.prsys_select_cfg_kkm_FormaGroups_byId
    @idglobal_Clinic uniqueidentifier,
    @idFormaGroupKKM uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idFormaGroupKKM, idglobal_Clinic, NameFormaGroupKKM, idKKM, ID_SCLAD FROM dbo.cfg_kkm_FormaGroups
    WHERE idFormaGroupKKM = @idFormaGroupKKM AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_kkm_FormaGroups') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_kkm_FormaGroups
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_kkm_FormaGroups
    @idFormaGroupKKM uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @NameFormaGroupKKM nvarchar(150),
    @idKKM uniqueidentifier,
    @ID_SCLAD int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_kkm_FormaGroups (idFormaGroupKKM, idglobal_Clinic, NameFormaGroupKKM, idKKM, ID_SCLAD)
    VALUES (@idFormaGroupKKM, @idglobal_Clinic, @NameFormaGroupKKM, @idKKM, @ID_SCLAD);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_kkm_FormaGroups') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_FormaGroups
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_FormaGroups
    @idFormaGroupKKM uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @NameFormaGroupKKM nvarchar(150),
    @idKKM uniqueidentifier,
    @ID_SCLAD int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_kkm_FormaGroups
    SET NameFormaGroupKKM = @NameFormaGroupKKM, idKKM = @idKKM, ID_SCLAD = @ID_SCLAD
    WHERE idFormaGroupKKM = @idFormaGroupKKM AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_kkm_Delete_FormaGroups') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_Delete_FormaGroups
GO
-- A clinic's group with its links to services (the services stay).
CREATE PROCEDURE dbo.prsys_kkm_Delete_FormaGroups
    @idglobal_Clinic uniqueidentifier,
    @idFormaGroupKKM uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_FormaGroups
                   WHERE idFormaGroupKKM = @idFormaGroupKKM AND idglobal_Clinic = @idglobal_Clinic)
        RETURN;
    DELETE FROM dbo.cfg_kkm_FormaGroups_services WHERE idFormaGroupKKM = @idFormaGroupKKM;
    DELETE FROM dbo.cfg_kkm_FormaGroups WHERE idFormaGroupKKM = @idFormaGroupKKM;
END
GO
IF OBJECT_ID(N'dbo.prsys_servicesList_kkm_FormaGroups') IS NOT NULL
    DROP PROCEDURE dbo.prsys_servicesList_kkm_FormaGroups
GO
CREATE PROCEDURE dbo.prsys_servicesList_kkm_FormaGroups
    @idglobal_Clinic uniqueidentifier,
    @idFormaGroupKKM uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT l.idFormaGroupKKMService, l.idFormaGroupKKM, l.idglobal_Clinic, l.gl_id_svc_services,
           s.NameServices AS nameServices
    FROM dbo.cfg_kkm_FormaGroups_services l
    LEFT JOIN dbo.SVC_SERVICES s ON s.gl_id_svc_services = l.gl_id_svc_services AND s.idglobal_clinic = l.idglobal_Clinic
    WHERE l.idFormaGroupKKM = @idFormaGroupKKM AND l.idglobal_Clinic = @idglobal_Clinic
    ORDER BY s.NameServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_kkm_FormaGroups_addService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_FormaGroups_addService
GO
-- A service of the clinic joins the clinic's group; one already in it is not added twice.
CREATE PROCEDURE dbo.prsys_kkm_FormaGroups_addService
    @idglobal_Clinic uniqueidentifier,
    @idFormaGroupKKM uniqueidentifier,
    @gl_id_svc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_FormaGroups
                   WHERE idFormaGroupKKM = @idFormaGroupKKM AND idglobal_Clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа ККМ не найдена', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES
                   WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_Clinic)
        RETURN;
    IF EXISTS (SELECT 1 FROM dbo.cfg_kkm_FormaGroups_services
               WHERE idFormaGroupKKM = @idFormaGroupKKM AND gl_id_svc_services = @gl_id_svc_services)
        RETURN;
    INSERT INTO dbo.cfg_kkm_FormaGroups_services (idFormaGroupKKMService, idFormaGroupKKM, idglobal_Clinic,
                                                  gl_id_svc_services)
    VALUES (NEWID(), @idFormaGroupKKM, @idglobal_Clinic, @gl_id_svc_services);
END
GO
IF OBJECT_ID(N'dbo.prsys_kkm_Delete_FormaGroupService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_Delete_FormaGroupService
GO
CREATE PROCEDURE dbo.prsys_kkm_Delete_FormaGroupService
    @idFormaGroupKKMService uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_kkm_FormaGroups_services
    WHERE idFormaGroupKKMService = @idFormaGroupKKMService AND idglobal_Clinic = @idglobal_Clinic;
END
GO
