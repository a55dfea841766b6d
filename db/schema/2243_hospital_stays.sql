-- Hospitals of a clinic and their places; a hospital or isolation stay is a document of the journal
-- (HH_DOC_CODE "QSG" or "QSI", its period in PeriodDTBeg and PeriodDTEnd) with the kind of attention it
-- needs (1 to 3).
IF OBJECT_ID(N'dbo.repl_stat_list') IS NULL
    CREATE TABLE dbo.repl_stat_list (
        id_stat uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        name_stat nvarchar(150) NULL,
        isInf bit NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_stat_places') IS NULL
    CREATE TABLE dbo.repl_stat_places (
        id_place uniqueidentifier NOT NULL PRIMARY KEY,
        id_stat uniqueidentifier NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        name_place nvarchar(150) NULL,
        haveCamera bit NULL,
        isDell bit NULL
    )
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'kindAttention') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD kindAttention int NULL
GO
