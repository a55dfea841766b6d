-- Vaccinations entered in visit documents: the columns of the vaccination row the document's page edits,
-- the header fields of a vaccination document, the reference books of vaccines and of repeat intervals;
-- the header fields of the diagnostics plan and of the feeding recommendation.
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'DTMade') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD DTMade datetime NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'idsprv') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD idsprv uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'issms') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD issms bit NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'do1') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD do1 bit NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'do3') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD do3 bit NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN_NEW', N'do7') IS NULL
    ALTER TABLE dbo.HH_VACTIN_NEW ADD do7 bit NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'DTBEG') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD DTBEG datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'isleft') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD isleft bit NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'whomakeleft') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD whomakeleft nvarchar(255) NULL
GO
IF OBJECT_ID(N'dbo.SP_VACTIN') IS NULL
    CREATE TABLE dbo.SP_VACTIN (
        ID_VACTIN int NOT NULL PRIMARY KEY,
        VACTINNAME nvarchar(250) NULL,
        isdell bit NULL
    )
GO
-- Repeat intervals: cnt days from the vaccination date, or with CalcFromDTR from the date that
-- fn_get_DTR_byDOCUM_CODE gives for the document.
IF OBJECT_ID(N'dbo.sprv_sprv') IS NULL
    CREATE TABLE dbo.sprv_sprv (
        idsprv uniqueidentifier NOT NULL PRIMARY KEY,
        nsprv nvarchar(100) NULL,
        cnt int NULL,
        CalcFromDTR bit NULL
    )
GO
-- The header fields of the diagnostics plan and of the feeding recommendation.
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txt_plandiagnost') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txt_plandiagnost nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txt_vypprocedures') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txt_vypprocedures nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'recom_korm') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD recom_korm nvarchar(max) NULL
GO
