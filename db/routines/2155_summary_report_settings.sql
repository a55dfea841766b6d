-- The summary report settings of a clinic: the standard indicators and the service groups of the
-- laboratory figure with their activity and its switch, the user-defined indicators with their link to
-- a clinic, the clinic's service categories, and the generic inserts and updates of the two tables the
-- settings write.
IF OBJECT_ID(N'dbo.prsys_svodReport_SeeAllPokasatels') IS NOT NULL
    DROP PROCEDURE dbo.prsys_svodReport_SeeAllPokasatels
GO
CREATE PROCEDURE dbo.prsys_svodReport_SeeAllPokasatels
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idPokasSvodReport, p.NamePokasSvodReport,
           CAST(CASE WHEN c.idPokasSvodReport IS NULL THEN 0 ELSE 1 END AS bit) AS isActive
    FROM dbo.mkfm_svodReportPokasatels p
    LEFT JOIN dbo.mkfm_svodReportPokasInClinic c
        ON c.idPokasSvodReport = p.idPokasSvodReport AND c.idglobal_Clinic = @idglobal_Clinic
    ORDER BY p.porNomber, p.NamePokasSvodReport;
END
GO
IF OBJECT_ID(N'dbo.prsys_svodReport_SeeAllGroupServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_svodReport_SeeAllGroupServices
GO
CREATE PROCEDURE dbo.prsys_svodReport_SeeAllGroupServices
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.ID_SVC_SERVICES AS id_svc_services, s.NameServices,
           CAST(CASE WHEN l.id_svc_services IS NULL THEN 0 ELSE 1 END AS bit) AS isActive
    FROM dbo.SVC_SERVICES s
    LEFT JOIN dbo.mkfm_svodReportGroupsServicesLab l
        ON l.id_svc_services = s.ID_SVC_SERVICES AND l.idglobal_Clinic = @idglobal_Clinic
    WHERE s.kind = 1 AND s.idglobal_clinic = @idglobal_Clinic
    ORDER BY s.NameServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_SvodReport_admin_ChangePokasInClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SvodReport_admin_ChangePokasInClinic
GO
CREATE PROCEDURE dbo.prsys_SvodReport_admin_ChangePokasInClinic
    @idglobal_Clinic uniqueidentifier,
    @idPokasSvodReport nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasInClinic
               WHERE idglobal_Clinic = @idglobal_Clinic AND idPokasSvodReport = @idPokasSvodReport)
        DELETE FROM dbo.mkfm_svodReportPokasInClinic
        WHERE idglobal_Clinic = @idglobal_Clinic AND idPokasSvodReport = @idPokasSvodReport;
    ELSE
        INSERT INTO dbo.mkfm_svodReportPokasInClinic (idglobal_Clinic, idPokasSvodReport)
        VALUES (@idglobal_Clinic, @idPokasSvodReport);
END
GO
IF OBJECT_ID(N'dbo.prsys_SvodReport_admin_ChangeGroupsServicesInClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SvodReport_admin_ChangeGroupsServicesInClinic
GO
CREATE PROCEDURE dbo.prsys_SvodReport_admin_ChangeGroupsServicesInClinic
    @idglobal_Clinic uniqueidentifier,
    @id_svc_services int
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.mkfm_svodReportGroupsServicesLab
               WHERE idglobal_Clinic = @idglobal_Clinic AND id_svc_services = @id_svc_services)
        DELETE FROM dbo.mkfm_svodReportGroupsServicesLab
        WHERE idglobal_Clinic = @idglobal_Clinic AND id_svc_services = @id_svc_services;
    ELSE
        INSERT INTO dbo.mkfm_svodReportGroupsServicesLab (idglobal_Clinic, id_svc_services)
        VALUES (@idglobal_Clinic, @id_svc_services);
END
GO
-- Every user-defined indicator with its link to the clinic (idUserPokClin NULL while it has none).
IF OBJECT_ID(N'dbo.prsys_admin_svodReportUserPokasInClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_svodReportUserPokasInClinic
GO
CREATE PROCEDURE dbo.prsys_admin_svodReportUserPokasInClinic
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT u.idUserPokaz, l.idUserPokClin, u.porNomber, u.NameUserPokaz, c.Name_categorsServ,
           CAST(CASE WHEN l.idUserPokClin IS NULL THEN 0 ELSE 1 END AS bit) AS isActive
    FROM dbo.mkfm_svodReportConfigUserPokas u
    LEFT JOIN dbo.mkfm_svodReportConfigUserPokasClinic l
        ON l.idUserPokaz = u.idUserPokaz AND l.idglobal_Clinic = @idglobal_Clinic
    LEFT JOIN dbo.cfg_categorsServ c ON c.idgl_categorsServ = l.idgl_catgorsServ
    ORDER BY u.porNomber, u.NameUserPokaz;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_settings_svodReportPokas') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_svodReportPokas
GO
CREATE PROCEDURE dbo.prsys_admin_settings_svodReportPokas
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idUserPokaz, porNomber, NameUserPokaz FROM dbo.mkfm_svodReportConfigUserPokas
    ORDER BY porNomber, NameUserPokaz;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_listCategorsService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listCategorsService
GO
CREATE PROCEDURE dbo.prsys_admin_listCategorsService
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idgl_categorsServ, Name_categorsServ FROM dbo.cfg_categorsServ
    WHERE idglobal_Clinic = @idglobal_Clinic
    ORDER BY Name_categorsServ;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokas
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokas
    @idUserPokaz uniqueidentifier,
    @porNomber int,
    @NameUserPokaz nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mkfm_svodReportConfigUserPokas (idUserPokaz, porNomber, NameUserPokaz)
    VALUES (@idUserPokaz, @porNomber, @NameUserPokaz);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokas
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokas
    @idUserPokaz uniqueidentifier,
    @porNomber int,
    @NameUserPokaz nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkfm_svodReportConfigUserPokas SET porNomber = @porNomber, NameUserPokaz = @NameUserPokaz
    WHERE idUserPokaz = @idUserPokaz;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokasClinic') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokasClinic
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportConfigUserPokasClinic
    @idUserPokClin uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idUserPokaz uniqueidentifier,
    @idgl_catgorsServ uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mkfm_svodReportConfigUserPokasClinic (idUserPokClin, idglobal_Clinic, idUserPokaz, idgl_catgorsServ)
    VALUES (@idUserPokClin, @idglobal_Clinic, @idUserPokaz, @idgl_catgorsServ);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokasClinic') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokasClinic
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportConfigUserPokasClinic
    @idUserPokClin uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idUserPokaz uniqueidentifier,
    @idgl_catgorsServ uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkfm_svodReportConfigUserPokasClinic
    SET idglobal_Clinic = @idglobal_Clinic, idUserPokaz = @idUserPokaz, idgl_catgorsServ = @idgl_catgorsServ
    WHERE idUserPokClin = @idUserPokClin;
END
GO
