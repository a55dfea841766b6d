-- The card window's side parts: the client's contract, the additional agreements of the animal cards and
-- their informed consents with the reasons of termination; the groups of personal accounts of an owner
-- across clinics; the bonus account; the readings the card's charts show and the vaccinations the
-- immunity state reads.
IF OBJECT_ID(N'dbo.xum_dogovors') IS NULL
    CREATE TABLE dbo.xum_dogovors (
        iddogovora int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        sost int NULL,
        dtwrite datetime NULL,
        ID_CLIENTA varchar(13) NULL,
        idselforg nvarchar(50) NULL,
        whomake int NULL,
        whorastor int NULL,
        id_rastor uniqueidentifier NULL,
        prim_rastor nvarchar(150) NULL,
        dt_rastor datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_dopsoglash') IS NULL
    CREATE TABLE dbo.xum_dopsoglash (
        id_dopsoglash uniqueidentifier NOT NULL PRIMARY KEY,
        iddogovora int NULL,
        sost int NULL,
        dtwrite datetime NULL,
        IDKART varchar(13) NULL,
        dt_rastor datetime NULL,
        idglobal_clinic uniqueidentifier NULL,
        whomake int NULL,
        whorastor int NULL,
        id_rastor uniqueidentifier NULL,
        prim_rastor nvarchar(150) NULL
    )
GO
-- The agreements of every clinic in the central base.
IF OBJECT_ID(N'dbo.repl_xum_dopsoglash') IS NULL
    CREATE TABLE dbo.repl_xum_dopsoglash (
        idglobal_clinic uniqueidentifier NOT NULL,
        id_dopsoglash uniqueidentifier NOT NULL,
        iddogovora int NULL,
        sost int NULL,
        dtwrite datetime NULL,
        IDKART varchar(13) NULL,
        dt_rastor datetime NULL,
        whomake int NULL,
        PRIMARY KEY (idglobal_clinic, id_dopsoglash)
    )
GO
IF OBJECT_ID(N'dbo.xum_listtypesdocuments') IS NULL
    CREATE TABLE dbo.xum_listtypesdocuments (
        iddocumenttype uniqueidentifier NOT NULL PRIMARY KEY,
        namedocument nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_infosoglas') IS NULL
    CREATE TABLE dbo.xum_infosoglas (
        id_infosoglas uniqueidentifier NOT NULL PRIMARY KEY,
        id_dopsoglash uniqueidentifier NULL,
        iddocumenttype uniqueidentifier NULL,
        dt datetime NULL,
        iddoctor int NULL
    )
GO
IF OBJECT_ID(N'dbo.sp_rastor') IS NULL
    CREATE TABLE dbo.sp_rastor (
        id_rastor uniqueidentifier NOT NULL PRIMARY KEY,
        n_rastor nvarchar(150) NULL
    )
GO
IF COL_LENGTH(N'dbo.Pacients', N'id_dopsoglash') IS NULL
    ALTER TABLE dbo.Pacients ADD id_dopsoglash uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Pacients', N'id_dopsoglash') IS NULL
    ALTER TABLE dbo.repl_Pacients ADD id_dopsoglash uniqueidentifier NULL
GO
-- The groups of personal accounts: one owner's discount cards in several clinics.
IF OBJECT_ID(N'dbo.main_grclients') IS NULL
    CREATE TABLE dbo.main_grclients (
        id_grclients uniqueidentifier NOT NULL PRIMARY KEY,
        fio_grclients nvarchar(250) NULL,
        adress_grclients nvarchar(500) NULL
    )
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'id_grclients') IS NULL
    ALTER TABLE dbo.repl_Clients ADD id_grclients uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'CLREST') IS NULL
    ALTER TABLE dbo.repl_Clients ADD CLREST money NULL
GO
IF COL_LENGTH(N'dbo.repl_Clients', N'email') IS NULL
    ALTER TABLE dbo.repl_Clients ADD email nvarchar(250) NULL
GO
-- The bonus account: one row per accrual (positive) or write-off (negative).
IF OBJECT_ID(N'dbo.AA_BONUS') IS NULL
    CREATE TABLE dbo.AA_BONUS (
        idbonus uniqueidentifier NOT NULL PRIMARY KEY,
        id_clienta varchar(13) NULL,
        dt datetime NULL,
        dtinput datetime NULL,
        iddoctor int NULL,
        summa_bonusa money NULL,
        idkindoperation int NULL,
        nomerbk nvarchar(50) NULL,
        prim nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.aa_sp_bonusoperation') IS NULL
    CREATE TABLE dbo.aa_sp_bonusoperation (
        idkindoperation int NOT NULL PRIMARY KEY,
        name_bonusoperation nvarchar(100) NULL
    )
GO
-- Readings of an animal card shown by the card's charts: indicator 1 temperature, 2 pulse, 3 breath,
-- 4 mass (a mass reading may come without a value).
IF OBJECT_ID(N'dbo.HH_CARD_READINGS') IS NULL
    CREATE TABLE dbo.HH_CARD_READINGS (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        idpokasatel int NULL,
        DT datetime NULL,
        PVAL float NULL
    )
GO
-- Vaccinations of the animal cards (entered in visit documents) and the disease group of a vaccine
-- for the immunity state: 1 infections, 2 dermatophytosis, 3 rabies, 4 distemper.
IF OBJECT_ID(N'dbo.HH_VACTIN_NEW') IS NULL
    CREATE TABLE dbo.HH_VACTIN_NEW (
        IDVAC uniqueidentifier NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        IDKART varchar(13) NULL,
        idglobal_clinic uniqueidentifier NULL,
        ID_VACTIN int NULL,
        VACTINNAME nvarchar(250) NULL,
        SN nvarchar(100) NULL,
        DTBEG datetime NULL,
        DTSROK datetime NULL,
        DTEND datetime NULL,
        isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_VACTIN_IMMUN_GROUPS') IS NULL
    CREATE TABLE dbo.HH_VACTIN_IMMUN_GROUPS (
        ID_VACTIN int NOT NULL,
        idgroup int NOT NULL,
        PRIMARY KEY (ID_VACTIN, idgroup)
    )
GO
-- The diets and base feeds recommended for an animal card, by producer.
IF OBJECT_ID(N'dbo.HH_CARD_FEEDING') IS NULL
    CREATE TABLE dbo.HH_CARD_FEEDING (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        ID_SVC_MATERIALS int NULL,
        id_pabul_kompnyes uniqueidentifier NULL,
        isbase bit NULL
    )
GO
-- The material's name as the feeding recommendations read it.
IF COL_LENGTH(N'dbo.SVC_MATERIALS', N'NameMaterial') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD NameMaterial nvarchar(250) NULL
GO
-- The state and prognosis of an animal's case, written by its visit documents.
IF OBJECT_ID(N'dbo.HH_CARD_CASE_STATE') IS NULL
    CREATE TABLE dbo.HH_CARD_CASE_STATE (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        DT datetime NULL,
        sost nvarchar(250) NULL,
        prognos nvarchar(250) NULL
    )
GO
