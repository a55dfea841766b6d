-- Categories of services: the list of a clinic's categories with their counts, the edit row and the
-- per-table procedures of the list frame's editor, the services of a category, and the moves of marked
-- services into and out of a category through the list type dbo.ustab_listServices.
IF OBJECT_ID('dbo.prsys_admin_getListCaytegorsServ') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getListCaytegorsServ
GO
CREATE PROCEDURE dbo.prsys_admin_getListCaytegorsServ
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.idgl_categorsServ, c.idglobal_Clinic, c.Name_categorsServ,
           (SELECT COUNT(*) FROM dbo.cfg_categorsServ_services l WHERE l.idgl_categorsServ = c.idgl_categorsServ)
               AS CountServs
    FROM dbo.cfg_categorsServ c
    WHERE c.idglobal_Clinic = @idglobal_Clinic
    ORDER BY c.Name_categorsServ;
END
GO
IF OBJECT_ID('dbo.prsys_admin_sel_cfg_categorsServ') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_sel_cfg_categorsServ
GO
CREATE PROCEDURE dbo.prsys_admin_sel_cfg_categorsServ
    @idgl_categorsServ uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idgl_categorsServ, idglobal_Clinic, Name_categorsServ FROM dbo.cfg_categorsServ
    WHERE idgl_categorsServ = @idgl_categorsServ AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_categorsServ') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_categorsServ
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_categorsServ
    @idgl_categorsServ uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @Name_categorsServ nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_categorsServ (idgl_categorsServ, idglobal_Clinic, Name_categorsServ)
    VALUES (@idgl_categorsServ, @idglobal_Clinic, @Name_categorsServ);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_categorsServ') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_categorsServ
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_categorsServ
    @idgl_categorsServ uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @Name_categorsServ nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_categorsServ SET Name_categorsServ = @Name_categorsServ
    WHERE idgl_categorsServ = @idgl_categorsServ AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID('dbo.prsys_admin_DeleteCategorServ') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_DeleteCategorServ
GO
-- A clinic's category with its list of services (the services themselves stay).
CREATE PROCEDURE dbo.prsys_admin_DeleteCategorServ
    @idgl_categorsServ uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_categorsServ
                   WHERE idgl_categorsServ = @idgl_categorsServ AND idglobal_Clinic = @idglobal_Clinic)
        RETURN;
    DELETE FROM dbo.cfg_categorsServ_services WHERE idgl_categorsServ = @idgl_categorsServ;
    DELETE FROM dbo.cfg_categorsServ WHERE idgl_categorsServ = @idgl_categorsServ;
END
GO
IF OBJECT_ID('dbo.prsys_admin_getListServicesOfCategor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getListServicesOfCategor
GO
-- The services of a category by name, with the name of their group (NameGroup).
CREATE PROCEDURE dbo.prsys_admin_getListServicesOfCategor
    @idgl_categorsServ uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.ID_SVC_SERVICES, s.gl_id_svc_services, s.NameServices AS nameServices, g.NameServices AS NameGroup,
           s.PriceServices, CAST(0 AS bit) AS isSelected, CAST(NULL AS nvarchar(1)) AS sgs
    FROM dbo.cfg_categorsServ_services l
    JOIN dbo.cfg_categorsServ c ON c.idgl_categorsServ = l.idgl_categorsServ
    JOIN dbo.SVC_SERVICES s ON s.gl_id_svc_services = l.gl_id_svc_services AND s.idglobal_clinic = c.idglobal_Clinic
    LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P
    WHERE l.idgl_categorsServ = @idgl_categorsServ
    ORDER BY s.NameServices;
END
GO
IF OBJECT_ID('dbo.prsys_insertSelectedServicesInCategor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_insertSelectedServicesInCategor
GO
-- The listed services of the clinic join the category; one already in it is not added twice.
CREATE PROCEDURE dbo.prsys_insertSelectedServicesInCategor
    @idgl_categorsServ uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @tab_keys dbo.ustab_listServices READONLY
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_categorsServ
                   WHERE idgl_categorsServ = @idgl_categorsServ AND idglobal_Clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Категория не найдена', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.cfg_categorsServ_services (idgl_categorsServ, gl_id_svc_services)
    SELECT DISTINCT @idgl_categorsServ, k.gl_id_svc_services
    FROM @tab_keys k
    WHERE k.gl_id_svc_services IS NOT NULL
      AND EXISTS (SELECT 1 FROM dbo.SVC_SERVICES s
                  WHERE s.gl_id_svc_services = k.gl_id_svc_services AND s.idglobal_clinic = @idglobal_Clinic)
      AND NOT EXISTS (SELECT 1 FROM dbo.cfg_categorsServ_services l
                      WHERE l.idgl_categorsServ = @idgl_categorsServ AND l.gl_id_svc_services = k.gl_id_svc_services);
END
GO
IF OBJECT_ID('dbo.prsys_DeleteSelectedServicesFromCategor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_DeleteSelectedServicesFromCategor
GO
-- The listed services leave the category (@idgl_categorsServ); without one they leave every category.
CREATE PROCEDURE dbo.prsys_DeleteSelectedServicesFromCategor
    @tab_keys dbo.ustab_listServices READONLY,
    @idgl_categorsServ uniqueidentifier = NULL
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_categorsServ_services
    WHERE gl_id_svc_services IN (SELECT gl_id_svc_services FROM @tab_keys)
      AND (@idgl_categorsServ IS NULL OR idgl_categorsServ = @idgl_categorsServ);
END
GO
