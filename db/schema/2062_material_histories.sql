-- The histories of a material: its names (a row per change of the name or of the marking flag), the
-- receipt positions' price without tax, tax percentage and document code, the supplier of a stock
-- document and the suppliers' list.
IF OBJECT_ID(N'dbo.SVC_MATERIALS_HISTORY') IS NULL
    CREATE TABLE dbo.SVC_MATERIALS_HISTORY (
        id_hist int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        ID_SVC_MATERIALS int NOT NULL,
        DT datetime NULL,
        NameMaterial nvarchar(250) NULL,
        isMarking bit NULL
    )
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'DOCUM_CODE') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD DOCUM_CODE nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'PRICE_INPUT') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD PRICE_INPUT money NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'VALUE_TAX') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD VALUE_TAX float NULL
GO
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'TAG_POSTAV') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD TAG_POSTAV int NULL
GO
IF OBJECT_ID(N'dbo.AA_D_POSTAVLIST') IS NULL
    CREATE TABLE dbo.AA_D_POSTAVLIST (
        ID_POSTAV int NOT NULL PRIMARY KEY,
        N_POSTAV nvarchar(250) NULL
    )
GO
