-- The statistics screens of the administration: the work tables that the preparing procedures fill
-- (species and breeds of the cards, diagnoses by month), the age groups of the cards, the kinds of
-- action of the documents, and the columns of the documents and their kinds that the screens read.
IF COL_LENGTH(N'dbo.HH_HISTORY_DOCUMENTS', N'IDDoctor') IS NULL
    ALTER TABLE dbo.HH_HISTORY_DOCUMENTS ADD IDDoctor int NULL
GO
-- The kind of action of a document (the reception's "what was done").
IF OBJECT_ID(N'dbo.HH_USER_PRIEM') IS NULL
    CREATE TABLE dbo.HH_USER_PRIEM (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        ID_DO int NULL
    )
GO
-- Age groups of the animals: a group holds the ages from MONTH_FROM to MONTH_TO whole months.
IF OBJECT_ID(N'dbo.SP_SOSTVOSRAST') IS NULL
    CREATE TABLE dbo.SP_SOSTVOSRAST (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        NAMEVOSRAST nvarchar(100) NULL,
        MONTH_FROM int NULL,
        MONTH_TO int NULL
    )
GO
-- Cards per species and per breed (pr_prepear_stat001).
IF OBJECT_ID(N'dbo.TT_TEMP_STVID') IS NULL
    CREATE TABLE dbo.TT_TEMP_STVID (
        id_vid int NULL,
        vid_name nvarchar(100) NULL,
        count_all int NULL,
        count_dye int NULL
    )
GO
IF OBJECT_ID(N'dbo.TT_TEMP_STPOROD') IS NULL
    CREATE TABLE dbo.TT_TEMP_STPOROD (
        id_vid int NULL,
        idp int NULL,
        poroda_name nvarchar(100) NULL,
        count_all int NULL,
        count_dye int NULL
    )
GO
-- Diagnoses per month ("yyyy-mm") and kind: cv0 differential, cv1 main, cv2 concomitant, cv3
-- preliminary (pr_GLOBALSTAT03).
IF OBJECT_ID(N'dbo.TEMP_GLOBALC5') IS NULL
    CREATE TABLE dbo.TEMP_GLOBALC5 (
        pername nvarchar(20) NULL,
        diagnosname nvarchar(255) NULL,
        iddiagnos int NULL,
        cv0 int NULL,
        cv1 int NULL,
        cv2 int NULL,
        cv3 int NULL
    )
GO
-- Visits, their reasons, directions, plans and vaccinations as the statistics of visits read them.
IF COL_LENGTH(N'dbo.Pacients', N'WhoDo') IS NULL
    ALTER TABLE dbo.Pacients ADD WhoDo nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.AA_AA_CLIENT_SERVICE', N'PREAL') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD PREAL money NULL
GO
IF COL_LENGTH(N'dbo.AA_AA_CLIENT_SERVICE', N'IDBILL') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD IDBILL int NULL
GO
IF COL_LENGTH(N'dbo.HH_USER_PRIEM', N'DT') IS NULL
    ALTER TABLE dbo.HH_USER_PRIEM ADD DT datetime NULL
GO
IF OBJECT_ID(N'dbo.SP_REG_KINDDO') IS NULL
    CREATE TABLE dbo.SP_REG_KINDDO (
        ID_REG_KINDDO int NOT NULL PRIMARY KEY,
        NAME_REG_KINDDO nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_ZV_VISIT') IS NULL
    CREATE TABLE dbo.HH_ZV_VISIT (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        IdKindVis int NULL
    )
GO
IF OBJECT_ID(N'dbo.SP_US_KINDVIS') IS NULL
    CREATE TABLE dbo.SP_US_KINDVIS (
        ID_US_KINDVIS int NOT NULL PRIMARY KEY,
        N_US_KINDVIS nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_PL_LIST') IS NULL
    CREATE TABLE dbo.AA_PL_LIST (
        guid_plan uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        plandt datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_VACTIN') IS NULL
    CREATE TABLE dbo.HH_VACTIN (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        DTEND datetime NULL
    )
GO
-- Visits per month: first (PNAM "VIS1") and repeat ("VIS2") visits, and the months of the statistics
-- (pr_GLOBALSTAT02).
IF OBJECT_ID(N'dbo.TEMP_PARGLOBAL2') IS NULL
    CREATE TABLE dbo.TEMP_PARGLOBAL2 (
        Y int NULL,
        M int NULL,
        PNAM nvarchar(20) NULL,
        CVAL numeric(18, 3) NULL
    )
GO
IF OBJECT_ID(N'dbo.TEMP_PARGLOBAL3') IS NULL
    CREATE TABLE dbo.TEMP_PARGLOBAL3 (
        Y int NULL,
        M int NULL
    )
GO
-- Services per month ("yyyymm") and group (pr_prepear_statdat1).
IF OBJECT_ID(N'dbo.TEMP_SERVICESPERIOD1') IS NULL
    CREATE TABLE dbo.TEMP_SERVICESPERIOD1 (
        PER varchar(6) NULL
    )
GO
IF OBJECT_ID(N'dbo.TEMP_PERSERVICES2') IS NULL
    CREATE TABLE dbo.TEMP_PERSERVICES2 (
        PER varchar(6) NULL,
        ID_SVC_SERVICES int NULL,
        COUNTSERVICES float NULL,
        SUMSERVICES money NULL
    )
GO
-- The sum of a bill as the statistics of income read it.
IF COL_LENGTH(N'dbo.AA_B_BILL', N'SUMMA_BILL') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD SUMMA_BILL money NULL
GO
-- Schemas of the working day and their slots by hours (the clinic's load).
IF OBJECT_ID(N'dbo.AAS_SCHEMA') IS NULL
    CREATE TABLE dbo.AAS_SCHEMA (
        ID_SCH int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        Name_SCH nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.AAS_CHART') IS NULL
    CREATE TABLE dbo.AAS_CHART (
        ID_CHART int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_SCH int NULL,
        NameChart nvarchar(150) NULL,
        TimeStart datetime NULL,
        TimeEnd datetime NULL
    )
GO
