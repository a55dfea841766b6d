-- The materials catalogue: the groups of a clinic as a tree source, the list rows (one per link of a
-- material to a unit, or one per material without links) by the display switches and the price-category
-- filter, the group commands, the deletion of a material, and the commands over a selection, whose keys
-- come as @q_JSON: {"codes" : ["k1", "k2"]} in Base64.

-- The groups of the clinic (Kind 0) for the groups tree.
IF OBJECT_ID(N'dbo.fnsys_listMaterialsGroupsClinic') IS NOT NULL
    DROP FUNCTION dbo.fnsys_listMaterialsGroupsClinic
GO
CREATE FUNCTION dbo.fnsys_listMaterialsGroupsClinic (@idglobal_Clinic uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT ID_SVC_MATERIALS AS id_svc_materials, ISNULL(NameMaterial, NAME_MATERIAL) AS nameMaterial,
           ID_SVC_MATERIALS_P AS id_svc_materials_p, ISNULL(NameMaterial, NAME_MATERIAL) AS nameGroup
    FROM dbo.SVC_MATERIALS
    WHERE idglobal_clinic = @idglobal_Clinic AND Kind = 0
)
GO
-- The keys of a selection: the texts of the member "codes" of the decoded @q_JSON.
IF OBJECT_ID(N'dbo.fnsys_stock_codesOfJSON') IS NOT NULL
    DROP FUNCTION dbo.fnsys_stock_codesOfJSON
GO
CREATE FUNCTION dbo.fnsys_stock_codesOfJSON (@q_JSON nvarchar(max))
RETURNS TABLE
AS
RETURN (
    SELECT CAST([value] AS nvarchar(150)) AS code
    FROM OPENJSON(CAST(CAST(dbo.fn_base64_decode(@q_JSON) AS varchar(max)) AS nvarchar(max)), '$.codes')
)
GO
-- The list rows of the clinic. @seeOnlyActive: only links in force today; @isSeeNonZeroPosition: no links
-- of zero price; @isHaveLink: no materials without links; @isSetFilter with a @Filter of quoted category
-- keys ('k1','k2'): only links of those categories (a NULL @Filter filters nothing); @seeFixPrice: the
-- fixed price of the material's and the unit's names.
IF OBJECT_ID(N'dbo.fnsys_stock_listMaterialsRows') IS NOT NULL
    DROP FUNCTION dbo.fnsys_stock_listMaterialsRows
GO
CREATE FUNCTION dbo.fnsys_stock_listMaterialsRows (@idglobal_Clinic uniqueidentifier, @seeOnlyActive bit,
    @isSetFilter bit, @Filter nvarchar(max), @seeFixPrice bit, @isSeeNonZeroPosition bit, @isHaveLink bit)
RETURNS TABLE
AS
RETURN (
    SELECT m.ID_SVC_MATERIALS, m.gl_id_svc_materials, m.ID_SVC_MATERIALS_P AS id_svc_materials_p,
           c.ID_SVC_MATERIAL_COMB AS ID_SVC_MATERIALS_COMB, c.gl_id_svc_materials_comb,
           c.ID_EDISM AS id_edism, e.N_EDISM AS NameEdism, m.CodeMaterial,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, ISNULL(g.NameMaterial, g.NAME_MATERIAL) AS NameGroup,
           CAST(ISNULL(m.isClose, 0) AS bit) AS isClose, CAST(ISNULL(m.isMarking, 0) AS bit) AS isMarking,
           CAST(ISNULL(m.isRecept, 0) AS bit) AS isRecept, CAST(ISNULL(c.isinet, 0) AS bit) AS isinet,
           CAST(CASE WHEN f.FixPrice IS NOT NULL THEN 1 ELSE 0 END AS bit) AS isFixPrice, f.FixPrice,
           k.NameCategor, c.PRICE_MATERIALS,
           x.text_LIBFPTR_PARAM_TAX_TYPE,
           c.DTBEG AS dtbeg, c.DTEND AS dtend, CAST(ISNULL(c.isauto, 0) AS bit) AS isauto, c.pcadd,
           u.NameDoc AS Avtor, c.DTLastChange,
           CAST(ISNULL(c.isTSD, 0) AS bit) AS isTSD, CAST(ISNULL(c.isTSDShCode, 0) AS bit) AS isTSDShCode,
           CAST(CASE WHEN s.id_svc_materials IS NOT NULL THEN 1 ELSE 0 END AS bit) AS isHaveSCode,
           CAST(NULL AS nvarchar(1)) AS SGS2, CAST(NULL AS nvarchar(1)) AS SS, CAST(NULL AS nvarchar(1)) AS SGS3,
           CAST(NULL AS nvarchar(1)) AS SGS_Close, CAST(NULL AS nvarchar(1)) AS SGSisMarking
    FROM dbo.SVC_MATERIAL_COMB c
    INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    LEFT JOIN dbo.SVC_MATERIALS g ON g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = c.ID_EDISM
    LEFT JOIN dbo.cfgmat_listCategors k ON k.idCategor = c.idCategor
    LEFT JOIN dbo.vsys_admin_TaxTypes x ON x.id_LIBFPTR_PARAM_TAX_TYPE = c.id_LIBFPTR_PARAM_TAX_TYPE
    LEFT JOIN (SELECT IDDOCTOR, MAX(NameDoc) AS NameDoc FROM dbo.mkuser GROUP BY IDDOCTOR) u ON u.IDDOCTOR = c.idAvtor
    LEFT JOIN (SELECT DISTINCT id_svc_materials FROM dbo.repl_SCodeMaterials WHERE idglobal_Clinic = @idglobal_Clinic) s
           ON s.id_svc_materials = m.ID_SVC_MATERIALS
    LEFT JOIN (SELECT NameFixMaterial, NameFixEdism, MAX(FixPrice) AS FixPrice FROM dbo.repl_aa_fixed_materials
               GROUP BY NameFixMaterial, NameFixEdism) f
           ON @seeFixPrice = 1 AND f.NameFixMaterial = ISNULL(m.NameMaterial, m.NAME_MATERIAL) AND f.NameFixEdism = e.N_EDISM
    WHERE c.idglobal_Clinic = @idglobal_Clinic AND m.idglobal_clinic = @idglobal_Clinic AND ISNULL(m.Kind, 1) = 1
      AND (@seeOnlyActive = 0 OR ((c.DTBEG IS NULL OR CAST(c.DTBEG AS date) <= CAST(GETDATE() AS date))
                                  AND (c.DTEND IS NULL OR CAST(c.DTEND AS date) >= CAST(GETDATE() AS date))))
      AND (@isSeeNonZeroPosition = 0 OR ISNULL(c.PRICE_MATERIALS, 0) <> 0)
      AND (ISNULL(@isSetFilter, 0) = 0 OR @Filter IS NULL
           OR CHARINDEX('''' + CAST(c.idCategor AS nvarchar(40)) + '''',
                        UPPER(REPLACE(REPLACE(@Filter, '{', ''), '}', ''))) > 0)
    UNION ALL
    SELECT m.ID_SVC_MATERIALS, m.gl_id_svc_materials, m.ID_SVC_MATERIALS_P,
           CAST(NULL AS int), CAST(NULL AS uniqueidentifier), CAST(NULL AS int), CAST(NULL AS nvarchar(50)),
           m.CodeMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL), ISNULL(g.NameMaterial, g.NAME_MATERIAL),
           CAST(ISNULL(m.isClose, 0) AS bit), CAST(ISNULL(m.isMarking, 0) AS bit), CAST(ISNULL(m.isRecept, 0) AS bit),
           CAST(0 AS bit), CAST(0 AS bit), CAST(NULL AS money), CAST(NULL AS nvarchar(150)), CAST(NULL AS money),
           CAST(NULL AS nvarchar(50)), CAST(NULL AS datetime), CAST(NULL AS datetime), CAST(0 AS bit), CAST(NULL AS float),
           CAST(NULL AS nvarchar(150)), CAST(NULL AS datetime), CAST(0 AS bit), CAST(0 AS bit),
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.repl_SCodeMaterials s
                     WHERE s.id_svc_materials = m.ID_SVC_MATERIALS AND s.idglobal_Clinic = @idglobal_Clinic)
                THEN 1 ELSE 0 END AS bit),
           CAST(NULL AS nvarchar(1)), CAST(NULL AS nvarchar(1)), CAST(NULL AS nvarchar(1)), CAST(NULL AS nvarchar(1)),
           CAST(NULL AS nvarchar(1))
    FROM dbo.SVC_MATERIALS m
    LEFT JOIN dbo.SVC_MATERIALS g ON g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P
    WHERE m.idglobal_clinic = @idglobal_Clinic AND ISNULL(m.Kind, 1) = 1 AND @isHaveLink = 0
      AND (ISNULL(@isSetFilter, 0) = 0 OR @Filter IS NULL)
      AND NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB c
                      WHERE c.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS AND c.idglobal_Clinic = @idglobal_Clinic)
)
GO
IF OBJECT_ID(N'dbo.prsys_stock_seeListMaterialovInClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_seeListMaterialovInClinic
GO
CREATE PROCEDURE dbo.prsys_stock_seeListMaterialovInClinic
    @idglobal_Clinic uniqueidentifier, @seeOnlyActive bit, @isSetFilter bit, @Filter nvarchar(max),
    @seeFixPrice bit, @isSeeNonZeroPosition bit, @isHaveLink bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.fnsys_stock_listMaterialsRows(@idglobal_Clinic, @seeOnlyActive, @isSetFilter, @Filter,
                                                    @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink)
    ORDER BY NameMaterial, NameEdism;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_seeListMaterialovInClinicByIdGroup') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_seeListMaterialovInClinicByIdGroup
GO
CREATE PROCEDURE dbo.prsys_stock_seeListMaterialovInClinicByIdGroup
    @idglobal_Clinic uniqueidentifier, @seeOnlyActive bit, @id_group_p int, @isSetFilter bit, @Filter nvarchar(max),
    @seeFixPrice bit, @isSeeNonZeroPosition bit, @isHaveLink bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.fnsys_stock_listMaterialsRows(@idglobal_Clinic, @seeOnlyActive, @isSetFilter, @Filter,
                                                    @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink)
    WHERE id_svc_materials_p = @id_group_p
    ORDER BY NameMaterial, NameEdism;
END
GO
-- The find: the name holds the text, or the code begins with it.
IF OBJECT_ID(N'dbo.prsys_stock_seeListMaterialovInClinicFind') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_seeListMaterialovInClinicFind
GO
CREATE PROCEDURE dbo.prsys_stock_seeListMaterialovInClinicFind
    @WhatFind nvarchar(250), @idglobal_Clinic uniqueidentifier, @seeOnlyActive bit, @isSetFilter bit,
    @Filter nvarchar(max), @seeFixPrice bit, @isSeeNonZeroPosition bit, @isHaveLink bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.fnsys_stock_listMaterialsRows(@idglobal_Clinic, @seeOnlyActive, @isSetFilter, @Filter,
                                                    @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink)
    WHERE CHARINDEX(UPPER(ISNULL(@WhatFind, N'')), UPPER(ISNULL(NameMaterial, N''))) > 0
       OR LEFT(ISNULL(CodeMaterial, N''), LEN(ISNULL(@WhatFind, N''))) = ISNULL(@WhatFind, N'')
    ORDER BY NameMaterial, NameEdism;
END
GO
-- Groups: a new main group, a new child group, a rename, and the deletion of an empty group.
IF OBJECT_ID(N'dbo.prsys_admin_materials_AddNewMainGroupMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_materials_AddNewMainGroupMaterials
GO
CREATE PROCEDURE dbo.prsys_admin_materials_AddNewMainGroupMaterials
    @idglobal_Clinic uniqueidentifier, @nameMater nvarchar(150), @DiscrMater nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    SELECT @id = ISNULL(MAX(ID_SVC_MATERIALS), 0) + 1 FROM dbo.SVC_MATERIALS;
    INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, DescrMaterial, ID_SVC_MATERIALS_P, Kind,
                                   idglobal_clinic, gl_id_svc_materials)
    VALUES (@id, @nameMater, @DiscrMater, NULL, 0, @idglobal_Clinic, NEWID());
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_materials_AddNewDetailGroupMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_materials_AddNewDetailGroupMaterials
GO
CREATE PROCEDURE dbo.prsys_admin_materials_AddNewDetailGroupMaterials
    @idglobal_Clinic uniqueidentifier, @nameMater nvarchar(150), @DiscrMater nvarchar(150), @id_parent_group int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @id_parent_group AND Kind = 0
                   AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа материалов не найдена', 16, 1);
        RETURN;
    END
    DECLARE @id int;
    SELECT @id = ISNULL(MAX(ID_SVC_MATERIALS), 0) + 1 FROM dbo.SVC_MATERIALS;
    INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, DescrMaterial, ID_SVC_MATERIALS_P, Kind,
                                   idglobal_clinic, gl_id_svc_materials)
    VALUES (@id, @nameMater, @DiscrMater, @id_parent_group, 0, @idglobal_Clinic, NEWID());
END
GO
-- The rename of a group of the clinic: an empty name is refused, an empty description keeps its own.
IF OBJECT_ID(N'dbo.prsys_admin_materials_RenameGroupMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_materials_RenameGroupMaterials
GO
CREATE PROCEDURE dbo.prsys_admin_materials_RenameGroupMaterials
    @idglobal_Clinic uniqueidentifier, @id_group int, @nameMater nvarchar(150), @DiscrMater nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @id_group AND Kind = 0
                   AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа материалов не найдена', 16, 1);
        RETURN;
    END
    IF LTRIM(RTRIM(ISNULL(@nameMater, N''))) = N''
    BEGIN
        RAISERROR(N'Укажите наименование группы', 16, 1);
        RETURN;
    END
    UPDATE dbo.SVC_MATERIALS SET NameMaterial = @nameMater,
           DescrMaterial = ISNULL(NULLIF(@DiscrMater, N''), DescrMaterial)
    WHERE ID_SVC_MATERIALS = @id_group;
END
GO
-- A group that still holds groups or materials is refused.
IF OBJECT_ID(N'dbo.prsys_admin_material_DellGroupMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_material_DellGroupMaterials
GO
CREATE PROCEDURE dbo.prsys_admin_material_DellGroupMaterials
    @IdGroupMaterial int, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @IdGroupMaterial
                   AND ISNULL(Kind, 1) = 0 AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа материалов не найдена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS_P = @IdGroupMaterial)
    BEGIN
        RAISERROR(N'Группа не пуста: в ней есть материалы или группы', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @IdGroupMaterial;
END
GO
-- A material of the clinic with no links left (and not used by any service) is deleted with its barcodes.
IF OBJECT_ID(N'dbo.pr_repl_DeleteSVC_MATERIALS') IS NOT NULL
    DROP PROCEDURE dbo.pr_repl_DeleteSVC_MATERIALS
GO
CREATE PROCEDURE dbo.pr_repl_DeleteSVC_MATERIALS
    @id_svc_materials int, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @id_svc_materials
                   AND ISNULL(Kind, 1) = 1 AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Материал не найден', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIALS = @id_svc_materials)
    BEGIN
        RAISERROR(N'У материала есть связки с единицами измерения', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.repl_SCodeMaterials WHERE id_svc_materials = @id_svc_materials;
    DELETE FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @id_svc_materials;
END
GO
-- Commands over a selection: the materials by integer key or global key, the links by global key.
IF OBJECT_ID(N'dbo.prsys_stock_materialMarking_Start') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materialMarking_Start
GO
CREATE PROCEDURE dbo.prsys_stock_materialMarking_Start
    @idglobal_Clinic uniqueidentifier, @q_JSON nvarchar(max), @idAvtor int, @isMarking bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIALS SET isMarking = @isMarking
    WHERE idglobal_clinic = @idglobal_Clinic
      AND ID_SVC_MATERIALS IN (SELECT CAST(code AS int) FROM dbo.fnsys_stock_codesOfJSON(@q_JSON));
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_materialRecept_Start') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materialRecept_Start
GO
CREATE PROCEDURE dbo.prsys_stock_materialRecept_Start
    @idglobal_Clinic uniqueidentifier, @q_JSON nvarchar(max), @idAvtor int, @isRecept bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIALS SET isRecept = @isRecept
    WHERE idglobal_clinic = @idglobal_Clinic
      AND ID_SVC_MATERIALS IN (SELECT CAST(code AS int) FROM dbo.fnsys_stock_codesOfJSON(@q_JSON));
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_materials_setMarkGroup') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materials_setMarkGroup
GO
CREATE PROCEDURE dbo.prsys_stock_materials_setMarkGroup
    @idglobal_Clinic uniqueidentifier, @q_JSON nvarchar(max), @idAvtor int, @id_mark_group uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIALS SET id_mark_group = @id_mark_group
    WHERE idglobal_clinic = @idglobal_Clinic
      AND gl_id_svc_materials IN (SELECT CAST(code AS uniqueidentifier) FROM dbo.fnsys_stock_codesOfJSON(@q_JSON));
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_materials_links_setTax') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materials_links_setTax
GO
CREATE PROCEDURE dbo.prsys_stock_materials_links_setTax
    @idglobal_Clinic uniqueidentifier, @q_JSON nvarchar(max), @idAvtor int, @id_LIBFPTR_PARAM_TAX_TYPE int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB
    SET id_LIBFPTR_PARAM_TAX_TYPE = @id_LIBFPTR_PARAM_TAX_TYPE, idAvtor = @idAvtor, DTLastChange = GETDATE()
    WHERE idglobal_Clinic = @idglobal_Clinic
      AND gl_id_svc_materials_comb IN (SELECT CAST(code AS uniqueidentifier) FROM dbo.fnsys_stock_codesOfJSON(@q_JSON));
END
GO
-- @CloseLink 1: the links end on @dt; 0: they are open again (no end).
IF OBJECT_ID(N'dbo.prsys_stock_materialLinks_Stop') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materialLinks_Stop
GO
CREATE PROCEDURE dbo.prsys_stock_materialLinks_Stop
    @idglobal_Clinic uniqueidentifier, @q_JSON nvarchar(max), @dt datetime, @idAvtor int, @CloseLink bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB
    SET DTEND = CASE WHEN @CloseLink = 1 THEN @dt END, idAvtor = @idAvtor, DTLastChange = GETDATE()
    WHERE idglobal_Clinic = @idglobal_Clinic
      AND gl_id_svc_materials_comb IN (SELECT CAST(code AS uniqueidentifier) FROM dbo.fnsys_stock_codesOfJSON(@q_JSON));
END
GO
-- Catalogue-wide: the default price category on links without one; the terminal's flag on every link of
-- a material with a code; a global key for every link without one; a barcode from the code of every
-- material of the clinic that has a link and no barcode in that unit.
IF OBJECT_ID(N'dbo.prsys_SetDefaultMaterialsCategorsOnEmpty') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SetDefaultMaterialsCategorsOnEmpty
GO
CREATE PROCEDURE dbo.prsys_SetDefaultMaterialsCategorsOnEmpty
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB SET idCategor = dbo.fnsys_kvoservice_getDefaultIdCategor()
    WHERE idglobal_Clinic = @idglobal_Clinic AND idCategor IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_DM_AutoLinkTSD') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_DM_AutoLinkTSD
GO
CREATE PROCEDURE dbo.prsys_stock_DM_AutoLinkTSD
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB SET isTSD = 1
    WHERE ISNULL(isTSD, 0) = 0 AND idglobal_Clinic = dbo.getClinicID()
      AND ID_SVC_MATERIALS IN (SELECT ID_SVC_MATERIALS FROM dbo.SVC_MATERIALS WHERE ISNULL(CodeMaterial, N'') <> N'');
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_refreshMaterialsComb') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_refreshMaterialsComb
GO
CREATE PROCEDURE dbo.prsys_stock_refreshMaterialsComb
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_MATERIAL_COMB SET gl_id_svc_materials_comb = NEWID() WHERE gl_id_svc_materials_comb IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_datmob_sett_AutoMakeShCodesOfMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_sett_AutoMakeShCodesOfMaterials
GO
CREATE PROCEDURE dbo.prsys_datmob_sett_AutoMakeShCodesOfMaterials
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code, idCodeUni)
    SELECT NEWID(), @idglobal_clinic, m.ID_SVC_MATERIALS, c.ID_EDISM, m.CodeMaterial, NEWID()
    FROM dbo.SVC_MATERIALS m
    INNER JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS AND c.idglobal_Clinic = @idglobal_clinic
    WHERE m.idglobal_clinic = @idglobal_clinic AND ISNULL(m.CodeMaterial, N'') <> N''
      AND NOT EXISTS (SELECT 1 FROM dbo.repl_SCodeMaterials s WHERE s.id_svc_materials = m.ID_SVC_MATERIALS
                      AND s.idglobal_Clinic = @idglobal_clinic AND s.id_edism = c.ID_EDISM);
END
GO
