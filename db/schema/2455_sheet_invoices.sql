-- Invoices read from suppliers' spreadsheets: the header's own texts (number, supplier with its taxpayer
-- number, basis), the supplier registered from it and the receipt made from it; the lines as the
-- spreadsheet gives them, with the link to a material, a unit and a factor applied to each; the links
-- kept by the invoice's names of a material and a unit.
IF COL_LENGTH('dbo.AA_TT_NAKLIST', 'txNomberN') IS NULL
    ALTER TABLE dbo.AA_TT_NAKLIST ADD txNomberN nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKLIST', 'txPostav') IS NULL
    ALTER TABLE dbo.AA_TT_NAKLIST ADD txPostav nvarchar(1000) NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKLIST', 'txOsnovanie') IS NULL
    ALTER TABLE dbo.AA_TT_NAKLIST ADD txOsnovanie nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKLIST', 'ID_POSTAV') IS NULL
    ALTER TABLE dbo.AA_TT_NAKLIST ADD ID_POSTAV int NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKLIST', 'ID_DOCUM') IS NULL
    ALTER TABLE dbo.AA_TT_NAKLIST ADD ID_DOCUM int NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'iddet') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD iddet uniqueidentifier NULL DEFAULT (newid())
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vNPP') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vNPP int NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vNameMat') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vNameMat nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vED') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vED nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vbesNDS') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vbesNDS money NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vNDSst') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vNDSst float NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vNDSsumm') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vNDSsumm money NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'vSumsNDS') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD vSumsNDS money NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'ID_SVC_MATERIALS') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD ID_SVC_MATERIALS int NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'ID_EDISM') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD ID_EDISM int NULL
GO
IF COL_LENGTH('dbo.AA_TT_NAKDET', 'KOF') IS NULL
    ALTER TABLE dbo.AA_TT_NAKDET ADD KOF float NULL
GO
IF OBJECT_ID(N'dbo.AA_TT_NAKLLINKS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_TT_NAKLLINKS (
        idLink int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        MaterialNKLname nvarchar(500) NULL,
        EdNKLName nvarchar(50) NULL,
        ID_SVC_MATERIALS int NULL,
        ID_EDISM int NULL,
        KOF float NULL
    );
    CREATE INDEX IX_AA_TT_NAKLLINKS_names ON dbo.AA_TT_NAKLLINKS (MaterialNKLname, EdNKLName);
END
GO
