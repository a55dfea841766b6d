-- The materials catalogue: what a material row of a clinic carries besides its name and group (global
-- key, closed, marking and prescription flags, marking group, the online shop's texts), what a
-- material-unit link carries (clinic, price, price category, mark-up, period, online shop, tax type,
-- author and time of the last change, the data-collection terminal's flags), the system flag of a price
-- category, the marking groups, the barcodes of a material by unit and the fixed prices by name.
-- A row of SVC_MATERIALS with Kind 1 is a material, with Kind 0 a group.
IF COL_LENGTH('dbo.SVC_MATERIALS', 'gl_id_svc_materials') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD gl_id_svc_materials uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isClose') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isClose bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isMarking') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isMarking bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isRecept') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isRecept bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'id_mark_group') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD id_mark_group uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'CodeMaterialFull') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD CodeMaterialFull nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'NameMaterialFull') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD NameMaterialFull nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'DecrMaterialFull') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD DecrMaterialFull nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'idglobal_Clinic') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD idglobal_Clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'PRICE_MATERIALS') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD PRICE_MATERIALS money NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'idCategor') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD idCategor uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'isauto') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD isauto bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'pcadd') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD pcadd float NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'DTBEG') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD DTBEG datetime NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'DTEND') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD DTEND datetime NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'isinet') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD isinet bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'id_LIBFPTR_PARAM_TAX_TYPE') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD id_LIBFPTR_PARAM_TAX_TYPE int NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'idAvtor') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD idAvtor int NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'DTLastChange') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD DTLastChange datetime NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'isTSD') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD isTSD bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'isTSDShCode') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD isTSDShCode bit NULL
GO
IF COL_LENGTH('dbo.cfgmat_listCategors', 'isSystem') IS NULL
    ALTER TABLE dbo.cfgmat_listCategors ADD isSystem bit NULL
GO
-- The product groups of goods subject to marking.
IF OBJECT_ID(N'dbo.cfg_mark_groups') IS NULL
    CREATE TABLE dbo.cfg_mark_groups (
        id_mark_group uniqueidentifier NOT NULL PRIMARY KEY,
        name_mark_group nvarchar(150) NULL
    )
GO
-- The barcodes of a material in a unit; idCodeUni is a second key of its own for every barcode.
IF OBJECT_ID(N'dbo.repl_SCodeMaterials') IS NULL
    CREATE TABLE dbo.repl_SCodeMaterials (
        id_SCode uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NULL,
        id_svc_materials int NULL,
        id_edism int NULL,
        S_Code nvarchar(100) NULL,
        idCodeUni uniqueidentifier NULL
    )
GO
-- Prices fixed by the names of a material and a unit.
IF OBJECT_ID(N'dbo.repl_aa_fixed_materials') IS NULL
    CREATE TABLE dbo.repl_aa_fixed_materials (
        idfixed uniqueidentifier NOT NULL PRIMARY KEY,
        NameFixMaterial nvarchar(250) NULL,
        NameFixEdism nvarchar(50) NULL,
        FixPrice money NULL,
        dtput datetime NULL
    )
GO
