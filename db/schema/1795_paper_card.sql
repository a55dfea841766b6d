-- The paper card's location record and its history, the names of its states, the own organisations of
-- a clinic, the printable document list of the card toolbar and the print form of a document kind.
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'SELF_ID') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD SELF_ID int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'SELF_CLINIK') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD SELF_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'TAG_CLINIK') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD TAG_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'CAB_CLINIK') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD CAB_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'DOC_CLINIK') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD DOC_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'IDDOCTOR') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD IDDOCTOR int NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'COM') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD COM nvarchar(255) NULL
GO
IF COL_LENGTH(N'dbo.HH_KART_SOST', N'DV') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD DV datetime NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'SELF_ID') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD SELF_ID int NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'SELF_CLINIK') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD SELF_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'TAG_CLINIK') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD TAG_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'CAB_CLINIK') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD CAB_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'DOC_CLINIK') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD DOC_CLINIK int NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_PETKARTS', N'IDDOCTOR') IS NULL
    ALTER TABLE dbo.HH_HISTORY_PETKARTS ADD IDDOCTOR int NULL
GO
-- The names of the location states of a paper card.
IF OBJECT_ID(N'dbo.HH_SOST_KINDS') IS NULL
    CREATE TABLE dbo.HH_SOST_KINDS (
        SELF_ID int NOT NULL PRIMARY KEY,
        NAMEKINDS nvarchar(150) NULL
    )
GO
-- The legal entities on whose behalf a clinic makes its contracts.
IF OBJECT_ID(N'dbo.repl_aa_SelfOrgs') IS NULL
    CREATE TABLE dbo.repl_aa_SelfOrgs (
        idSelfOrg uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        ShName nvarchar(150) NULL,
        idPosition int NULL
    )
GO
-- The documents the card toolbar prints for a card (contracts and statements).
IF OBJECT_ID(N'dbo.mkt_listdocs') IS NULL
    CREATE TABLE dbo.mkt_listdocs (
        idotch int NOT NULL PRIMARY KEY,
        namedocs nvarchar(255) NULL
    )
GO
IF COL_LENGTH(N'dbo.HH_DOC_CODES', N'IDOTCHET') IS NULL
    ALTER TABLE dbo.HH_DOC_CODES ADD IDOTCHET int NULL
GO
IF COL_LENGTH(N'dbo.Clients', N'Fax') IS NULL
    ALTER TABLE dbo.Clients ADD Fax nvarchar(50) NULL
GO
