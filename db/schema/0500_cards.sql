-- Cards (animals) and their owners (clients), their history and state rows, the reception journal,
-- documents with their kinds and diagnoses, clinics and tasks.
IF OBJECT_ID(N'dbo.Clients') IS NULL
    CREATE TABLE dbo.Clients (
        ID_Client varchar(13) NOT NULL PRIMARY KEY,
        FAMIL nvarchar(150) NULL,
        ISCALL int NULL,
        DataPrihoda datetime NULL,
        NewPole datetime NULL,
        iddogovora int NULL,
        bnrest money NULL
    )
GO
IF OBJECT_ID(N'dbo.Pacients') IS NULL
    CREATE TABLE dbo.Pacients (
        IDKART varchar(13) NOT NULL PRIMARY KEY,
        ID_Client varchar(13) NULL,
        SHORTNAME nvarchar(100) NULL,
        ID_Vid int NULL,
        IDP int NULL,
        IDDoctor int NULL,
        ExLetal bit NULL,
        DayRozhd datetime NULL,
        DataUmer datetime NULL,
        UNI_COD nvarchar(50) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_HISTORY_CLIENTKARTS') IS NULL
    CREATE TABLE dbo.HH_HISTORY_CLIENTKARTS (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_CLIENT varchar(13) NULL,
        DT datetime NULL,
        PRIM nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_HISTORY_PETKARTS') IS NULL
    CREATE TABLE dbo.HH_HISTORY_PETKARTS (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        DT datetime NULL,
        PRIM nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_KART_SOST') IS NULL
    CREATE TABLE dbo.HH_KART_SOST (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        IDSOST int NULL,
        DT datetime NULL
    )
GO
-- Detail rows of the reception journal.
IF OBJECT_ID(N'dbo.mkj_priemdet') IS NULL
    CREATE TABLE dbo.mkj_priemdet (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idp nvarchar(50) NULL,
        idkindsost int NULL,
        dtnew datetime NULL,
        dtrec datetime NULL,
        idoper int NULL,
        prim nvarchar(1000) NULL,
        kindpr bit NULL,
        idini int NULL,
        idprichins int NULL,
        doccode nvarchar(50) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_HISTORY_DOCUMENTS') IS NULL
    CREATE TABLE dbo.HH_HISTORY_DOCUMENTS (
        DOCUM_CODE nvarchar(50) NOT NULL PRIMARY KEY,
        DOCUM_CODE_P nvarchar(50) NULL,
        HH_DOC_CODE nvarchar(10) NULL,
        IDKART varchar(13) NULL,
        DatDoc datetime NULL,
        IDCLINIK_P int NULL
    )
GO
-- Diagnoses of documents; IDTYPE 0 differential, 1 main, 2 concomitant, 3 preliminary.
IF OBJECT_ID(N'dbo.HH_DIAGNOS_DOCUMS') IS NULL
    CREATE TABLE dbo.HH_DIAGNOS_DOCUMS (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        IDDIAGNOS int NULL,
        IDTYPE int NULL
    )
GO
IF OBJECT_ID(N'dbo.mk_Diagnos') IS NULL
    CREATE TABLE dbo.mk_Diagnos (
        IDDiagnos int NOT NULL PRIMARY KEY,
        iddc int NULL,
        iddc_p int NULL,
        DiagnosName nvarchar(255) NULL,
        IsDirectory bit NULL,
        isClose bit NULL,
        DTEND datetime NULL
    )
GO
-- Clinics (branches).
IF OBJECT_ID(N'dbo.listfilials') IS NULL
    CREATE TABLE dbo.listfilials (
        idfilial int NOT NULL PRIMARY KEY,
        namefilial nvarchar(255) NULL,
        contextfilial nvarchar(255) NULL,
        ShName nvarchar(100) NULL
    )
GO
-- Tasks with their executor and controller; isclosed 1 marks a finished task.
IF OBJECT_ID(N'dbo.mk_tasks') IS NULL
    CREATE TABLE dbo.mk_tasks (
        idtask int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idispol int NULL,
        idcontrol int NULL,
        taskname nvarchar(255) NULL,
        isclosed bit NULL
    )
GO
