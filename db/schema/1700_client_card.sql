-- The client card: the owners (Clients) and animal cards (Pacients) of the own clinic gain the columns
-- the card shows and edits; repl_Clients and repl_Pacients hold the owners and cards of every clinic of
-- the chain (the central base), keyed by clinic. sys_db_identity.IsGlobal marks a central base
-- (dbo.aaa_fn_isglobal).
IF COL_LENGTH('dbo.sys_db_identity', 'IsGlobal') IS NULL
    ALTER TABLE dbo.sys_db_identity ADD IsGlobal bit NULL
GO
IF COL_LENGTH('dbo.Clients', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.Clients ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.Clients', 'Adress') IS NULL
    ALTER TABLE dbo.Clients ADD Adress nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.Clients', 'adress_full') IS NULL
    ALTER TABLE dbo.Clients ADD adress_full nvarchar(1000) NULL
GO
IF COL_LENGTH('dbo.Clients', 'tel_sot') IS NULL
    ALTER TABLE dbo.Clients ADD tel_sot nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.Clients', 'smssend') IS NULL
    ALTER TABLE dbo.Clients ADD smssend bit NULL
GO
IF COL_LENGTH('dbo.Clients', 'Urist') IS NULL
    ALTER TABLE dbo.Clients ADD Urist bit NULL
GO
IF COL_LENGTH('dbo.Clients', 'ixColor') IS NULL
    ALTER TABLE dbo.Clients ADD ixColor nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.Clients', 'Discont') IS NULL
    ALTER TABLE dbo.Clients ADD Discont nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.Clients', 'NameTypeClients') IS NULL
    ALTER TABLE dbo.Clients ADD NameTypeClients nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.Clients', 'isAten') IS NULL
    ALTER TABLE dbo.Clients ADD isAten bit NULL
GO
IF COL_LENGTH('dbo.Clients', 'WhoDo') IS NULL
    ALTER TABLE dbo.Clients ADD WhoDo nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.Clients', 'IDWhoDo') IS NULL
    ALTER TABLE dbo.Clients ADD IDWhoDo int NULL
GO
IF COL_LENGTH('dbo.Pacients', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.Pacients ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.Pacients', 'id_pol') IS NULL
    ALTER TABLE dbo.Pacients ADD id_pol int NULL
GO
IF COL_LENGTH('dbo.Pacients', 'idClinik') IS NULL
    ALTER TABLE dbo.Pacients ADD idClinik int NULL
GO
IF COL_LENGTH('dbo.Pacients', 'IDWhoDo') IS NULL
    ALTER TABLE dbo.Pacients ADD IDWhoDo int NULL
GO
IF COL_LENGTH('dbo.Pacients', 'NewPole') IS NULL
    ALTER TABLE dbo.Pacients ADD NewPole datetime NULL
GO
IF COL_LENGTH('dbo.Pacients', 'idTypeCodeKart') IS NULL
    ALTER TABLE dbo.Pacients ADD idTypeCodeKart int NULL
GO
IF COL_LENGTH('dbo.Pacients', 'idgr_pets') IS NULL
    ALTER TABLE dbo.Pacients ADD idgr_pets uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.Pacients', 'isAten') IS NULL
    ALTER TABLE dbo.Pacients ADD isAten bit NULL
GO
-- The owners of every clinic.
IF OBJECT_ID(N'dbo.repl_Clients') IS NULL
    CREATE TABLE dbo.repl_Clients (
        idglobal_clinic uniqueidentifier NOT NULL,
        ID_CLIENT varchar(13) NOT NULL,
        FAMIL nvarchar(150) NULL,
        ISCALL int NULL,
        DataPrihoda datetime NULL,
        NewPole datetime NULL,
        iddogovora int NULL,
        bnrest money NULL,
        Adress nvarchar(500) NULL,
        adress_full nvarchar(1000) NULL,
        tel_sot nvarchar(50) NULL,
        smssend bit NULL,
        Urist bit NULL,
        ixColor nvarchar(50) NULL,
        Discont nvarchar(50) NULL,
        NameTypeClients nvarchar(100) NULL,
        isAten bit NULL,
        WhoDo nvarchar(50) NULL,
        IDWhoDo int NULL,
        PRIMARY KEY (idglobal_clinic, ID_CLIENT)
    )
GO
-- The animal cards of every clinic.
IF OBJECT_ID(N'dbo.repl_Pacients') IS NULL
    CREATE TABLE dbo.repl_Pacients (
        idglobal_clinic uniqueidentifier NOT NULL,
        IDKART varchar(13) NOT NULL,
        ID_CLIENT varchar(13) NULL,
        SHORTNAME nvarchar(100) NULL,
        ID_Vid int NULL,
        IDP int NULL,
        IDDoctor int NULL,
        ExLetal bit NULL,
        DayRozhd datetime NULL,
        DataUmer datetime NULL,
        UNI_COD nvarchar(50) NULL,
        id_pol int NULL,
        idClinik int NULL,
        IDWhoDo int NULL,
        NewPole datetime NULL,
        idTypeCodeKart int NULL,
        idgr_pets uniqueidentifier NULL,
        isAten bit NULL,
        PRIMARY KEY (idglobal_clinic, IDKART)
    )
GO
-- The cards the reception keeps at hand, per login.
IF OBJECT_ID(N'dbo.AA_HOTCARDS') IS NULL
    CREATE TABLE dbo.AA_HOTCARDS (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        mklog nvarchar(50) NULL,
        IDKART varchar(13) NULL,
        dt datetime NULL
    )
GO
-- Sexes of animals.
IF OBJECT_ID(N'dbo.SP_POL') IS NULL
    CREATE TABLE dbo.SP_POL (
        id_pol int NOT NULL PRIMARY KEY,
        NamePol nvarchar(50) NULL
    )
GO
