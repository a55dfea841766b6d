-- Services and materials of the price list, the services of clients' documents, bills, payments,
-- stocks, stock documents and their material positions, rests and totals.
-- Price list: services, materials, and the materials that a service consumes (by material group).
IF OBJECT_ID(N'dbo.SVC_SERVICES') IS NULL
    CREATE TABLE dbo.SVC_SERVICES (
        ID_SVC_SERVICES int NOT NULL PRIMARY KEY,
        NAME_SERVICE nvarchar(250) NULL,
        PRICE money NULL,
        PRICE_MAT money NULL
    )
GO
IF OBJECT_ID(N'dbo.SVC_MATERIALS') IS NULL
    CREATE TABLE dbo.SVC_MATERIALS (
        ID_SVC_MATERIALS int NOT NULL PRIMARY KEY,
        NAME_MATERIAL nvarchar(250) NULL,
        ID_EDISM int NULL,
        PRICE money NULL
    )
GO
-- A material group (combination) of the price list names one material.
IF OBJECT_ID(N'dbo.SVC_MATERIAL_COMB') IS NULL
    CREATE TABLE dbo.SVC_MATERIAL_COMB (
        ID_SVC_MATERIAL_COMB int NOT NULL PRIMARY KEY,
        ID_SVC_MATERIALS int NOT NULL,
        NAME_COMB nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.SVC_MaterialConsumptionRate') IS NULL
    CREATE TABLE dbo.SVC_MaterialConsumptionRate (
        ID_RATE int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_SVC_SERVICES int NOT NULL,
        ID_SVC_MATERIAL_COMB int NOT NULL,
        MCOUNT float NULL,
        TER_COUNT float NULL,
        TER_ENABLE int NULL,
        TER_EDISM int NULL
    )
GO
-- Every price recalculation of a service leaves a row here.
IF OBJECT_ID(N'dbo.SVC_ServicePriceHistory') IS NULL
    CREATE TABLE dbo.SVC_ServicePriceHistory (
        ID_HIST int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_SVC_SERVICES int NOT NULL,
        PRICE_MAT money NULL,
        DT datetime NULL
    )
GO
-- Services of clients' documents and the materials they consume.
IF OBJECT_ID(N'dbo.AA_AA_CLIENT_SERVICE') IS NULL
    CREATE TABLE dbo.AA_AA_CLIENT_SERVICE (
        IND_SERVICES int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_CLIENTA nvarchar(50) NULL,
        DOCCODE nvarchar(50) NULL,
        ID_VISITA int NULL,
        ID_SVC_SERVICES int NULL,
        SERVICE_COUNT float NULL,
        SERVICE_PROCENT float NULL,
        PRICE money NULL,
        IDZ_WIDTH nvarchar(500) NULL,
        IDZ_WSS nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_AA_CLIENT_MATERIALS') IS NULL
    CREATE TABLE dbo.AA_AA_CLIENT_MATERIALS (
        IND_MATERIALS int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IND_SERVICES int NULL,
        ID_CLIENTA nvarchar(50) NULL,
        ID_VISITA int NULL,
        ID_SVC_SERVICES int NULL,
        IDZ nvarchar(500) NULL,
        ID_SVC_MATERIALS int NULL,
        COUNTS float NULL,
        PRICE money NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_NN_REPORTSERVICE') IS NULL
    CREATE TABLE dbo.AA_NN_REPORTSERVICE (
        ID int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDREP nvarchar(50) NULL,
        ID_SVC_SERVICE int NULL
    )
GO
-- Bills, payments and the balance of a client.
IF OBJECT_ID(N'dbo.AA_B_BILL') IS NULL
    CREATE TABLE dbo.AA_B_BILL (
        ID_BILL int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_CLIENTA nvarchar(50) NULL,
        ID_VISITA int NULL,
        IsNew int NULL DEFAULT 1,
        NOMBER_BILL nvarchar(50) NULL,
        DATE_BILL datetime NULL,
        SELFPAY int NULL,
        SUMMA money NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_B_PAYS') IS NULL
    CREATE TABLE dbo.AA_B_PAYS (
        ID_PAY int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_CLIENTA nvarchar(50) NULL,
        DTP datetime NULL,
        TYPEPAY int NULL,
        VL money NULL,
        Userlog nvarchar(50) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_B_CLIENTREST') IS NULL
    CREATE TABLE dbo.AA_B_CLIENTREST (
        ID_CLIENTA nvarchar(50) NOT NULL PRIMARY KEY,
        REST money NULL,
        DT datetime NULL
    )
GO
-- Users (the rights area keeps the full definition).
IF OBJECT_ID(N'dbo.mkuser') IS NULL
    CREATE TABLE dbo.mkuser (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        mklog nvarchar(50) NULL,
        mkpas nvarchar(50) NULL,
        IDDOCTOR int NULL,
        NameDoc nvarchar(150) NULL
    )
GO
-- Stocks, units of measure, stock documents and their material positions.
IF OBJECT_ID(N'dbo.AA_D_SCLADTREE') IS NULL
    CREATE TABLE dbo.AA_D_SCLADTREE (
        ID_SCLAD int NULL,
        ID_PARENT int NULL,
        N_SCLAD nvarchar(150) NULL,
        IDDOCTOR int NULL,
        isClose int NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_D_EDISMLIST') IS NULL
    CREATE TABLE dbo.AA_D_EDISMLIST (
        ID_E int NOT NULL PRIMARY KEY,
        N_EDISM nvarchar(50) NULL,
        ID_PARENTE int NULL,
        KT float NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_D_STOCKDOCUMS') IS NULL
    CREATE TABLE dbo.AA_D_STOCKDOCUMS (
        ID_DOCUM int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_DOCUM_P int NULL,
        DOCUM_CODE nvarchar(50) NULL,
        idglobal_clinic uniqueidentifier NULL,
        DT datetime NULL,
        NB nvarchar(50) NULL,
        TYPE_DOC int NULL,
        SUBTYPE_DOC int NULL,
        ID_PSTOCK int NULL,
        OSNOVANIE nvarchar(250) NULL,
        TAG_STOCK int NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_D_MATERDOCUMS') IS NULL
    CREATE TABLE dbo.AA_D_MATERDOCUMS (
        ID_POSITION int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_POSITION_P int NOT NULL DEFAULT 0,
        ID_DOCUM int NULL,
        ID_SVC_MATERIALS int NULL,
        ID_EDISM int NULL,
        COUNTS float NULL,
        ID_PPP int NULL,
        ID_PSTOCK int NULL,
        REST float NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_F_REALOST') IS NULL
    CREATE TABLE dbo.AA_F_REALOST (
        ID_REALOST int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_PSTOCK int NULL,
        ID_SVC_MATERIALS int NULL,
        ID_E_P int NULL,
        OST_MIN float NULL,
        KOF float NULL,
        IDP_PARENT int NULL
    )
GO
-- Totals of a stock and material from a date (rebuilt by the totals recalculation).
IF OBJECT_ID(N'dbo.AA_F_STOCKITOGS') IS NULL
    CREATE TABLE dbo.AA_F_STOCKITOGS (
        ID_PSTOCK int NOT NULL,
        ID_SVC_MATERIALS int NOT NULL,
        DTBEG datetime NOT NULL,
        COUNTS float NULL
    )
GO
-- The statistics tables: one row per client with the count and sum of bills, and the time of each
-- preparation.
IF OBJECT_ID(N'dbo.AA_STAT001') IS NULL
    CREATE TABLE dbo.AA_STAT001 (
        ID_CLIENTA nvarchar(50) NULL,
        BILLS int NULL,
        SUMMA money NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_STAT001_RUNS') IS NULL
    CREATE TABLE dbo.AA_STAT001_RUNS (
        ID_RUN int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        DT datetime NULL
    )
GO
