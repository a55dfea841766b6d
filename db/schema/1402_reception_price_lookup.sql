-- The price list as the quick price look-up of the reception reads it: the services' tree columns (name,
-- full code, flags, description and the three prices with the materials' factor) and the materials'
-- tree (parent, name, group flag, code, description, article); the flag of a material-unit combination
-- shown in the price list (SSEE).
IF COL_LENGTH('dbo.SVC_SERVICES', 'NameServices') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD NameServices nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'CodeServicesFull') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD CodeServicesFull nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'GDS') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD GDS bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'IsCommon') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD IsCommon bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'DescrServices') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD DescrServices nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'PriceWork') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD PriceWork money NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'KofMaterials') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD KofMaterials float NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'PriceMaterials') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD PriceMaterials money NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'PriceServices') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD PriceServices money NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'ID_SVC_MATERIALS_P') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD ID_SVC_MATERIALS_P int NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'NameMaterial') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD NameMaterial nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'Kind') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD Kind bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'CodeMaterial') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD CodeMaterial nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'DescrMaterial') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD DescrMaterial nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'ARTICUL') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD ARTICUL nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'SSEE') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD SSEE bit NULL
GO
