-- The tables and fields the shared header of document prints may name: a placeholder
-- "[f#<table's DiscrTable>.<field's DiscrFld>#]" of the header HTML (cfg_AA_HTML_PARS "SHAPKA_DOCS").
IF OBJECT_ID(N'dbo.cfg_AA_HTML_TABLES') IS NULL
    CREATE TABLE dbo.cfg_AA_HTML_TABLES (
        idTable uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        DiscrTable nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_AA_HTML_FIELDS') IS NULL
    CREATE TABLE dbo.cfg_AA_HTML_FIELDS (
        idFld uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        idTable uniqueidentifier NOT NULL,
        DiscrFld nvarchar(150) NULL
    )
GO
