-- The units and prices of a material: its links to units as the editor reads and writes them (one row of
-- SVC_MATERIAL_COMB per link, keyed by its global key), the price categories written through their
-- table procedures, and the prices fixed by the names of a material and a unit.
IF OBJECT_ID(N'dbo.repl_SVC_MATERIALS_COMB') IS NOT NULL
    DROP VIEW dbo.repl_SVC_MATERIALS_COMB
GO
CREATE VIEW dbo.repl_SVC_MATERIALS_COMB
AS
SELECT c.gl_id_svc_materials_comb, c.idglobal_Clinic, c.ID_SVC_MATERIALS AS id_svc_materials, c.ID_EDISM,
       c.PRICE_MATERIALS, c.idCategor, c.isauto, c.pcadd, c.DTBEG, c.DTEND, c.isinet, c.id_LIBFPTR_PARAM_TAX_TYPE,
       c.idAvtor, c.DTLastChange
FROM dbo.SVC_MATERIAL_COMB c
GO
-- The links of one material in the clinic, with the number of services whose norms consume them.
IF OBJECT_ID(N'dbo.prsys_stoxk_mat_listCombsOfMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stoxk_mat_listCombsOfMaterials
GO
CREATE PROCEDURE dbo.prsys_stoxk_mat_listCombsOfMaterials
    @idglobal_Clinic uniqueidentifier, @id_svc_materials int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.gl_id_svc_materials_comb, c.ID_SVC_MATERIAL_COMB AS ID_SVC_MATERIALS_COMB,
           c.ID_SVC_MATERIALS AS id_svc_materials, c.ID_EDISM, e.N_EDISM AS N_E, c.idCategor, k.NameCategor,
           c.PRICE_MATERIALS AS price_materials, c.id_LIBFPTR_PARAM_TAX_TYPE,
           dbo.fnsys_admin_TaxTypeName(c.id_LIBFPTR_PARAM_TAX_TYPE) AS text_LIBFPTR_PARAM_TAX_TYPE,
           CAST(ISNULL(c.isauto, 0) AS bit) AS isauto, c.pcadd, c.DTBEG AS dtbeg, c.DTEND AS dtend,
           CAST(ISNULL(c.isinet, 0) AS bit) AS isinet,
           (SELECT COUNT(DISTINCT r.ID_SVC_SERVICES) FROM dbo.SVC_MaterialConsumptionRate r
            WHERE r.ID_SVC_MATERIAL_COMB = c.ID_SVC_MATERIAL_COMB) AS cnt_Services,
           u.NameDoc AS Avtor, c.idAvtor, c.DTLastChange
    FROM dbo.SVC_MATERIAL_COMB c
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = c.ID_EDISM
    LEFT JOIN dbo.cfgmat_listCategors k ON k.idCategor = c.idCategor
    LEFT JOIN (SELECT IDDOCTOR, MAX(NameDoc) AS NameDoc FROM dbo.mkuser GROUP BY IDDOCTOR) u ON u.IDDOCTOR = c.idAvtor
    WHERE c.ID_SVC_MATERIALS = @id_svc_materials AND c.idglobal_Clinic = @idglobal_Clinic
    ORDER BY e.N_EDISM, k.NameCategor;
END
GO
-- A new link takes the next integer key; its global key is the editor's.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_SVC_MATERIALS_COMB') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_SVC_MATERIALS_COMB
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_SVC_MATERIALS_COMB
    @gl_id_svc_materials_comb uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @id_svc_materials int,
    @ID_EDISM int,
    @PRICE_MATERIALS money,
    @idCategor uniqueidentifier,
    @isauto bit,
    @pcadd float,
    @DTBEG datetime,
    @DTEND datetime,
    @isinet bit,
    @id_LIBFPTR_PARAM_TAX_TYPE int,
    @idAvtor int,
    @DTLastChange datetime
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE gl_id_svc_materials_comb = @gl_id_svc_materials_comb)
    BEGIN
        RAISERROR(N'Связка уже есть', 16, 1);
        RETURN;
    END
    DECLARE @id int;
    SELECT @id = ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) + 1 FROM dbo.SVC_MATERIAL_COMB;
    INSERT INTO dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, gl_id_svc_materials_comb, idglobal_Clinic, ID_SVC_MATERIALS,
                                       ID_EDISM, PRICE_MATERIALS, idCategor, isauto, pcadd, DTBEG, DTEND, isinet,
                                       id_LIBFPTR_PARAM_TAX_TYPE, idAvtor, DTLastChange)
    VALUES (@id, @gl_id_svc_materials_comb, @idglobal_Clinic, @id_svc_materials, @ID_EDISM, @PRICE_MATERIALS, @idCategor,
            @isauto, @pcadd, @DTBEG, @DTEND, @isinet, @id_LIBFPTR_PARAM_TAX_TYPE, @idAvtor, @DTLastChange);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_SVC_MATERIALS_COMB') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_MATERIALS_COMB
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_MATERIALS_COMB
    @gl_id_svc_materials_comb uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @id_svc_materials int,
    @ID_EDISM int,
    @PRICE_MATERIALS money,
    @idCategor uniqueidentifier,
    @isauto bit,
    @pcadd float,
    @DTBEG datetime,
    @DTEND datetime,
    @isinet bit,
    @id_LIBFPTR_PARAM_TAX_TYPE int,
    @idAvtor int,
    @DTLastChange datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB
    SET idglobal_Clinic = @idglobal_Clinic, ID_SVC_MATERIALS = @id_svc_materials, ID_EDISM = @ID_EDISM,
        PRICE_MATERIALS = @PRICE_MATERIALS, idCategor = @idCategor, isauto = @isauto, pcadd = @pcadd, DTBEG = @DTBEG,
        DTEND = @DTEND, isinet = @isinet, id_LIBFPTR_PARAM_TAX_TYPE = @id_LIBFPTR_PARAM_TAX_TYPE, idAvtor = @idAvtor,
        DTLastChange = @DTLastChange
    WHERE gl_id_svc_materials_comb = @gl_id_svc_materials_comb;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_dell_svc_materials_comb') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_dell_svc_materials_comb
GO
CREATE PROCEDURE dbo.prsys_stock_dell_svc_materials_comb
    @idglobal_Clinic uniqueidentifier, @gl_id_svc_materials_comb uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.SVC_MATERIAL_COMB
    WHERE gl_id_svc_materials_comb = @gl_id_svc_materials_comb AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- The price categories.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfgmat_listCategors') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfgmat_listCategors
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfgmat_listCategors
    @idCategor uniqueidentifier, @NameCategor nvarchar(150), @isSystem bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfgmat_listCategors (idCategor, NameCategor, isSystem) VALUES (@idCategor, @NameCategor, @isSystem);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfgmat_listCategors') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfgmat_listCategors
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfgmat_listCategors
    @idCategor uniqueidentifier, @NameCategor nvarchar(150), @isSystem bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfgmat_listCategors SET NameCategor = @NameCategor, isSystem = @isSystem WHERE idCategor = @idCategor;
END
GO
-- A category that links still use is refused.
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfgmat_listCategors') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfgmat_listCategors
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfgmat_listCategors
    @idCategor uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE idCategor = @idCategor)
    BEGIN
        RAISERROR(N'Категория цены используется в связках материалов', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.cfgmat_listCategors WHERE idCategor = @idCategor;
END
GO
-- The fixed prices, each marked when a material and a unit of those names exist in the clinic.
IF OBJECT_ID(N'dbo.prsys_stock_mat_seeFixedPrices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_mat_seeFixedPrices
GO
CREATE PROCEDURE dbo.prsys_stock_mat_seeFixedPrices
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT f.idfixed,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS m
                                  WHERE ISNULL(m.NameMaterial, m.NAME_MATERIAL) = f.NameFixMaterial
                                    AND m.idglobal_clinic = @idglobal_Clinic AND ISNULL(m.Kind, 1) = 1)
                THEN 1 ELSE 0 END AS bit) AS isHaveNameMaterial,
           f.NameFixMaterial,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST e WHERE e.N_EDISM = f.NameFixEdism)
                THEN 1 ELSE 0 END AS bit) AS isHaveNameEdism,
           f.NameFixEdism, f.FixPrice, f.dtput
    FROM dbo.repl_aa_fixed_materials f
    ORDER BY f.NameFixMaterial, f.NameFixEdism;
END
GO
-- One price per material and unit name: a second entry replaces the first one's price.
IF OBJECT_ID(N'dbo.prsys_stock_materials_FixPricesAdd') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materials_FixPricesAdd
GO
CREATE PROCEDURE dbo.prsys_stock_materials_FixPricesAdd
    @NameFixMaterial nvarchar(250), @NameFixEdism nvarchar(50), @FixPrice money
AS
BEGIN
    SET NOCOUNT ON;
    IF ISNULL(@NameFixMaterial, N'') = N'' OR @FixPrice IS NULL
    BEGIN
        RAISERROR(N'Не указано наименование или цена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.repl_aa_fixed_materials
               WHERE NameFixMaterial = @NameFixMaterial AND ISNULL(NameFixEdism, N'') = ISNULL(@NameFixEdism, N''))
        UPDATE dbo.repl_aa_fixed_materials SET FixPrice = @FixPrice, dtput = GETDATE()
        WHERE NameFixMaterial = @NameFixMaterial AND ISNULL(NameFixEdism, N'') = ISNULL(@NameFixEdism, N'');
    ELSE
        INSERT INTO dbo.repl_aa_fixed_materials (idfixed, NameFixMaterial, NameFixEdism, FixPrice, dtput)
        VALUES (NEWID(), @NameFixMaterial, @NameFixEdism, @FixPrice, GETDATE());
END
GO
IF OBJECT_ID(N'dbo.prsys_cl_tab_dellItem_repl_aa_fixed_materials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cl_tab_dellItem_repl_aa_fixed_materials
GO
CREATE PROCEDURE dbo.prsys_cl_tab_dellItem_repl_aa_fixed_materials
    @idfixed uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_aa_fixed_materials WHERE idfixed = @idfixed;
END
GO
IF OBJECT_ID(N'dbo.prsys_cl_tab_dellAllItem_repl_aa_fixed_materials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cl_tab_dellAllItem_repl_aa_fixed_materials
GO
CREATE PROCEDURE dbo.prsys_cl_tab_dellAllItem_repl_aa_fixed_materials
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_aa_fixed_materials;
END
GO
