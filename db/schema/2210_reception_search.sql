-- The reception's search: its settings (one row: the search version, the check boxes' start values and
-- the grid's layout), the columns the search view reads of owners and cards, and the columns the
-- laboratory search reads of the laboratory register's documents.
IF OBJECT_ID(N'dbo.cfg_reception_find_settings') IS NULL
    CREATE TABLE dbo.cfg_reception_find_settings (
        id int NOT NULL PRIMARY KEY,
        VersionFind int NULL,
        isSeePetCards bit NULL,
        isSeePredCards bit NULL,
        isSeeLabCards bit NULL,
        isSeeOnlyLive bit NULL,
        isSeeOnlyActive bit NULL,
        isCompactGrid bit NULL
    )
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'NCU') IS NULL
    ALTER TABLE dbo.repl_Clients ADD NCU nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'id_grclients') IS NULL
    ALTER TABLE dbo.repl_Clients ADD id_grclients uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'OldKartID') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD OldKartID nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'idprich') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD idprich int NULL
GO
-- 1 a card of the base, 2 a card of the preliminary base
IF COL_LENGTH(N'dbo.repl_Pacients', N'Basa_vid') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD Basa_vid int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDKart_P') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDKart_P varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txFIODoctor') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txFIODoctor nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txPhone') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txPhone nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txEmail') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txEmail nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txPetVid') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txPetVid nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'txPetPoroda') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD txPetPoroda nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'NameContrAgenta') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD NameContrAgenta nvarchar(250) NULL
GO
