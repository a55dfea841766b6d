-- Monitoring readings of visit documents: the indicators, the indicators of a document kind with their
-- order and validity, and the readings of a document (one value per indicator and moment).
IF OBJECT_ID(N'dbo.HH_MONITOR_POKAZ') IS NULL
    CREATE TABLE dbo.HH_MONITOR_POKAZ (
        IdPokazat int NOT NULL PRIMARY KEY,
        nPokazat nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_MONITOR_DOCSPOKAZ') IS NULL
    CREATE TABLE dbo.HH_MONITOR_DOCSPOKAZ (
        IDP_DOC int NOT NULL PRIMARY KEY,
        HH_DOC_CODE nvarchar(10) NOT NULL,
        idPokaz int NOT NULL,
        idp int NULL,
        dtbeg datetime NULL,
        dtend datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_MONITOR_ALL') IS NULL
    CREATE TABLE dbo.HH_MONITOR_ALL (
        DOCUM_CODE nvarchar(50) NOT NULL,
        DT datetime NOT NULL,
        IDP_DOC int NOT NULL,
        VALPAR float NULL,
        PRIMARY KEY (DOCUM_CODE, DT, IDP_DOC)
    )
GO
