-- The services and additional materials of a personal template. A material refers to its unit of
-- measure (the material-unit pair's global key); deleting a service takes its materials with it.
IF OBJECT_ID(N'dbo.prsys_SeeServicesInShablone') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeServicesInShablone
GO
CREATE PROCEDURE dbo.prsys_SeeServicesInShablone
    @idglobal_Clinic uniqueidentifier,
    @id_shablone uniqueidentifier,
    @seeAll bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.idsv, t.id_svc_services, CAST(CASE WHEN v.ID_SVC_SERVICES IS NULL THEN 0 ELSE 1 END AS bit) AS isActive,
           CAST(NULL AS nvarchar(1)) AS SGS, v.CodeServicesFull, v.NAME_SERVICE AS NameServices, t.Countsv
    FROM dbo.repl_hh_sha_services t
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = t.id_svc_services
    WHERE t.ids = @id_shablone AND (ISNULL(@seeAll, 0) = 1 OR v.ID_SVC_SERVICES IS NOT NULL)
    ORDER BY v.NAME_SERVICE, t.idsv;
END
GO
IF OBJECT_ID(N'dbo.prsys_shablone_listMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_shablone_listMaterials
GO
CREATE PROCEDURE dbo.prsys_shablone_listMaterials
    @idglobal_Clinic uniqueidentifier,
    @id_shablone uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.idmt, m.idsv, m.idglobal_clinic AS idglobal_Clinic, CAST(NULL AS nvarchar(1)) AS SGS,
           ISNULL(sm.CODMAT, CAST(sm.ID_SVC_MATERIALS AS nvarchar(50))) AS CodeMaterial,
           ISNULL(sm.NameMaterial, sm.NAME_MATERIAL) AS NameMaterial, COALESCE(e.N_EDISM, c.NAME_COMB) AS NameEdism,
           m.Material_count, sm.PRICE AS PRICE_MATERIALS, CAST(NULL AS nvarchar(50)) AS NameCategor,
           v.NAME_SERVICE AS NameServices
    FROM dbo.repl_hh_sha_materials m
    INNER JOIN dbo.repl_hh_sha_services t ON t.idsv = m.idsv
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = t.id_svc_services
    LEFT JOIN dbo.SVC_MATERIAL_COMB c ON c.gl_id_svc_materials_comb = m.gl_id_svc_materials_comb
    LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = sm.ID_EDISM
    WHERE m.ids = @id_shablone
    ORDER BY v.NAME_SERVICE, ISNULL(sm.NameMaterial, sm.NAME_MATERIAL), m.idmt;
END
GO
IF OBJECT_ID(N'dbo.prsys_ins_repl_hh_sha_services') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ins_repl_hh_sha_services
GO
-- A service of the price list into the template, count 1.
CREATE PROCEDURE dbo.prsys_ins_repl_hh_sha_services
    @ids uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @id_service int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @id_service)
    BEGIN
        RAISERROR(N'Услуга не найдена', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_hh_sha_services (idsv, ids, idglobal_clinic, id_svc_services, Countsv)
    VALUES (NEWID(), @ids, @idglobal_clinic, @id_service, 1);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_hh_sha_services') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_hh_sha_services
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_hh_sha_services
    @idsv uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    BEGIN TRANSACTION;
    DELETE FROM dbo.repl_hh_sha_materials WHERE idsv = @idsv;
    DELETE FROM dbo.repl_hh_sha_services WHERE idsv = @idsv;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_sha_services') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sha_services
GO
CREATE PROCEDURE dbo.prsys_sha_services
    @idglobal_Clinic uniqueidentifier,
    @idShabloneService uniqueidentifier,
    @idShablone uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.idsv, v.NAME_SERVICE AS NameServices, t.Countsv AS countsv
    FROM dbo.repl_hh_sha_services t
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = t.id_svc_services
    WHERE t.idsv = @idShabloneService AND t.ids = @idShablone;
END
GO
IF OBJECT_ID(N'dbo.prsys_shablone_listMaterialsinService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_shablone_listMaterialsinService
GO
CREATE PROCEDURE dbo.prsys_shablone_listMaterialsinService
    @idshablone uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idsv uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.idmt, m.idglobal_clinic AS idglobal_Clinic,
           ISNULL(sm.CODMAT, CAST(sm.ID_SVC_MATERIALS AS nvarchar(50))) AS CodeMaterial,
           ISNULL(sm.NameMaterial, sm.NAME_MATERIAL) AS NameMaterial, te.N_EDISM AS NameEdismTerapia, m.TER_COUNT,
           CAST(ISNULL(m.TER_ENABLE, 0) AS bit) AS TER_ENABLE, COALESCE(e.N_EDISM, c.NAME_COMB) AS NameEdism,
           sm.PRICE AS MATERIAL_PRICE, m.Material_count AS MATERIAL_COUNT
    FROM dbo.repl_hh_sha_materials m
    LEFT JOIN dbo.SVC_MATERIAL_COMB c ON c.gl_id_svc_materials_comb = m.gl_id_svc_materials_comb
    LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = sm.ID_EDISM
    LEFT JOIN dbo.AA_D_EDISMLIST te ON te.ID_E = m.TER_EDISM
    WHERE m.ids = @idshablone AND m.idsv = @idsv
    ORDER BY ISNULL(sm.NameMaterial, sm.NAME_MATERIAL), m.idmt;
END
GO
IF OBJECT_ID(N'dbo.prsys_shablone_addMaterialsInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_shablone_addMaterialsInService
GO
CREATE PROCEDURE dbo.prsys_shablone_addMaterialsInService
    @idglobal_Clinic uniqueidentifier,
    @gl_id_svc_materials_comb uniqueidentifier,
    @idShabloneService uniqueidentifier,
    @idShablone uniqueidentifier,
    @defCount float
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_hh_sha_services WHERE idsv = @idShabloneService AND ids = @idShablone)
    BEGIN
        RAISERROR(N'Услуга шаблона не найдена', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE gl_id_svc_materials_comb = @gl_id_svc_materials_comb)
    BEGIN
        RAISERROR(N'Материал не найден', 16, 1);
        RETURN;
    END
    IF ISNULL(@defCount, 0) <= 0
    BEGIN
        RAISERROR(N'Количество материала должно быть больше нуля', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_hh_sha_materials (idmt, ids, idsv, idglobal_clinic, gl_id_svc_materials_comb, Material_count,
                                           TER_ENABLE)
    VALUES (NEWID(), @idShablone, @idShabloneService, @idglobal_Clinic, @gl_id_svc_materials_comb, @defCount, 0);
END
GO
IF OBJECT_ID(N'dbo.prsys_shablone_DelMaterialFromServ') IS NOT NULL
    DROP PROCEDURE dbo.prsys_shablone_DelMaterialFromServ
GO
CREATE PROCEDURE dbo.prsys_shablone_DelMaterialFromServ
    @idmatshablone uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_hh_sha_materials WHERE idmt = @idmatshablone;
END
GO
