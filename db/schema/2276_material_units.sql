-- The reception's editor of a material's units and prices: what a material-unit combination keeps besides
-- its price and period, the manufacturer's recommended price (filled by the database), the article number
-- and a photo.
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'PRICERECOM') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD PRICERECOM money NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'ARTICUL') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD ARTICUL nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'FOTO') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD FOTO varbinary(max) NULL
GO
