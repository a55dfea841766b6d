-- The personal templates of document kinds: one row per template (HH_SHA); the field values of a
-- template lie in the kind's template table repl_sh_<TNN> (made by repl_pr_Create_Shablone_table) in
-- the row of the template's key and the clinic. The data table of a kind is repl_<mTableName>.
IF OBJECT_ID(N'dbo.HH_SHA') IS NULL
    CREATE TABLE dbo.HH_SHA (
        ids uniqueidentifier NOT NULL PRIMARY KEY,
        nams nvarchar(150) NULL,
        isself bit NULL,
        dt datetime NULL,
        idavtor int NULL,
        HH_DOCCODE nvarchar(10) NULL
    )
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'mTableName') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD mTableName nvarchar(100) NULL
GO
