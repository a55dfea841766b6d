-- The materials a service consumes: the combinations as the price list's pickers read them, the list of
-- the service editor and of the window of a service's materials, the search of the material picker,
-- adding a combination to a service and removing a consumption rate.
IF OBJECT_ID(N'dbo.VV_MATERIALS_COMB') IS NOT NULL
    DROP VIEW dbo.VV_MATERIALS_COMB
GO
CREATE VIEW dbo.VV_MATERIALS_COMB
AS
SELECT c.ID_SVC_MATERIAL_COMB AS ID_SVC_MATERIALS_COMB, m.CodeMaterial,
       ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, ISNULL(c.ID_EDISM, m.ID_EDISM) AS ID_EDISM,
       m.PRICE AS PRICE_MATERIALS, c.gl_id_svc_materials_comb
FROM dbo.SVC_MATERIAL_COMB c
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
GO
IF OBJECT_ID(N'dbo.prsys_admin_materialSeach') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_materialSeach
GO
CREATE PROCEDURE dbo.prsys_admin_materialSeach
    @str_seach nvarchar(150),
    @isDefaultCategor bit,
    @idCategor uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT v.CodeMaterial, v.NameMaterial, e.N_EDISM AS NameEdism, CAST(NULL AS nvarchar(100)) AS NameCategor,
           v.PRICE_MATERIALS AS PriceMaterial, v.gl_id_svc_materials_comb
    FROM dbo.VV_MATERIALS_COMB v
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = v.ID_EDISM
    WHERE v.NameMaterial LIKE N'%' + ISNULL(@str_seach, N'') + N'%'
    ORDER BY v.NameMaterial;
END
GO
IF OBJECT_ID(N'dbo.prsys_adminprice_SeeMaterialsInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_adminprice_SeeMaterialsInService
GO
CREATE PROCEDURE dbo.prsys_adminprice_SeeMaterialsInService
    @idglobal_Clinic uniqueidentifier,
    @idgl_svc_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT v.CodeMaterial, v.NameMaterial, e.N_EDISM AS NameEdism, r.MCOUNT AS MaterialConsumptionRate,
           v.PRICE_MATERIALS, CAST(NULL AS nvarchar(100)) AS NameCategor,
           CAST(ROUND(ISNULL(r.MCOUNT, 0) * ISNULL(v.PRICE_MATERIALS, 0), 2) AS money) AS ITOGO,
           r.ID_SVC_MATERIAL_COMB, v.gl_id_svc_materials_comb, r.gl_id_svc_material_rate
    FROM dbo.SVC_MaterialConsumptionRate r
    INNER JOIN dbo.SVC_SERVICES s ON s.ID_SVC_SERVICES = r.ID_SVC_SERVICES
    LEFT JOIN dbo.VV_MATERIALS_COMB v ON v.ID_SVC_MATERIALS_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = v.ID_EDISM
    WHERE s.gl_id_svc_services = @idgl_svc_services AND s.idglobal_clinic = @idglobal_Clinic
    ORDER BY v.NameMaterial;
END
GO
-- A combination added to a clinic's service with the norm 1; a combination the service has already, or
-- a service or combination that is not there, is refused.
IF OBJECT_ID(N'dbo.prsys_admin_service_addMaterialsCombGL') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_service_addMaterialsCombGL
GO
CREATE PROCEDURE dbo.prsys_admin_service_addMaterialsCombGL
    @idglobal_Clinic uniqueidentifier,
    @gl_id_svc_services uniqueidentifier,
    @gl_id_svc_materials_comb uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    DECLARE @comb int;
    SELECT @id = ID_SVC_SERVICES FROM dbo.SVC_SERVICES
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_Clinic;
    SELECT @comb = ID_SVC_MATERIAL_COMB FROM dbo.SVC_MATERIAL_COMB WHERE gl_id_svc_materials_comb = @gl_id_svc_materials_comb;
    IF @id IS NULL OR @comb IS NULL
    BEGIN
        RAISERROR(N'Услуга или материал не найдены', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.SVC_MaterialConsumptionRate WHERE ID_SVC_SERVICES = @id AND ID_SVC_MATERIAL_COMB = @comb)
    BEGIN
        RAISERROR(N'Материал уже есть в услуге', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, gl_id_svc_services,
                                                 idglobal_clinic, gl_id_svc_material_rate)
    VALUES (@id, @comb, 1, @gl_id_svc_services, @idglobal_Clinic, NEWID());
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_SVC_MaterialConsumptionRate') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_SVC_MaterialConsumptionRate
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_SVC_MaterialConsumptionRate
    @idglobal_clinic uniqueidentifier,
    @gl_id_svc_material_rate uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.SVC_MaterialConsumptionRate
    WHERE gl_id_svc_material_rate = @gl_id_svc_material_rate AND idglobal_clinic = @idglobal_clinic;
END
GO
-- The norm of a consumption rate, written by the service editor's quantity editor.
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_SVC_MaterialConsumptionRate') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_MaterialConsumptionRate
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_MaterialConsumptionRate
    @gl_id_svc_material_rate uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @MCOUNT float
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MaterialConsumptionRate SET MCOUNT = @MCOUNT
    WHERE gl_id_svc_material_rate = @gl_id_svc_material_rate AND idglobal_clinic = @idglobal_clinic;
END
GO
-- The materials of a service in the window of its materials: the consumption rate's own columns first,
-- so that the window's changes resolve to SVC_MaterialConsumptionRate (found by its key, or by service
-- and combination for a new row).
IF OBJECT_ID(N'dbo.prsys_administr_services_SeeListCombMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_administr_services_SeeListCombMaterials
GO
CREATE PROCEDURE dbo.prsys_administr_services_SeeListCombMaterials
    @idglobal_Clinic uniqueidentifier,
    @id_svc_services int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT r.ID_RATE, r.ID_SVC_MATERIAL_COMB, r.MCOUNT AS MaterialConsumptionRate, r.ID_SVC_SERVICES,
           v.NameMaterial, e.N_EDISM AS NameEdism, v.PRICE_MATERIALS
    FROM dbo.SVC_MaterialConsumptionRate r
    LEFT JOIN dbo.VV_MATERIALS_COMB v ON v.ID_SVC_MATERIALS_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = v.ID_EDISM
    WHERE r.ID_SVC_SERVICES = @id_svc_services
    ORDER BY v.NameMaterial, r.ID_RATE;
END
GO
