-- Attached files of documents: the author, description, deletion mark and date of a file, and the central
-- database's table of the files of every clinic (keyed by clinic).
IF COL_LENGTH(N'dbo.MK_ATF', N'IDDOCTOR') IS NULL
    ALTER TABLE dbo.MK_ATF ADD IDDOCTOR int NULL
GO
IF COL_LENGTH(N'dbo.MK_ATF', N'Decript') IS NULL
    ALTER TABLE dbo.MK_ATF ADD Decript nvarchar(255) NULL
GO
IF COL_LENGTH(N'dbo.MK_ATF', N'IsDell') IS NULL
    ALTER TABLE dbo.MK_ATF ADD IsDell bit NULL
GO
IF COL_LENGTH(N'dbo.MK_ATF', N'DT') IS NULL
    ALTER TABLE dbo.MK_ATF ADD DT datetime NULL
GO
IF OBJECT_ID(N'dbo.repl_MK_ATF') IS NULL
    CREATE TABLE dbo.repl_MK_ATF (
        IDFL uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        DOCUM_CODE nvarchar(50) NULL,
        IDDOCTOR int NULL,
        RealFN nvarchar(255) NULL,
        FFFL01 varbinary(max) NULL,
        Decript nvarchar(255) NULL,
        IsDell bit NULL,
        DT datetime NULL,
        PRIMARY KEY (IDFL, idglobal_clinic)
    )
GO
