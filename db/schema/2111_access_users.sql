-- The users and access groups of a clinic as the administration edits them: the columns of the user row
-- its editor's pages show (repl_mkuser), the clinic's access groups (repl_mkgroup), positions, the files
-- of a user, the links of users to categories and specialities, the users' subscribers in Telegram, and
-- the element groups of the private rights (AA_US_GROUPS; the rights themselves are AA_US_RIGHTS).
IF COL_LENGTH('dbo.repl_mkuser', 'ShotNameDoc') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD ShotNameDoc nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'iddol') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD iddol int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'Prim') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD Prim nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'IsCall') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD IsCall bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'login_inn') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD login_inn nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'mobcall') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD mobcall nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'docmail') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD docmail nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'isMobile') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD isMobile bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'isValidEmail') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD isValidEmail bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'isValidPhone') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD isValidPhone bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'SeeDaysBill') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD SeeDaysBill int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'SeeDaysPay') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD SeeDaysPay int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'isUDSoutBill') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD isUDSoutBill bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'minutesOfPriem') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD minutesOfPriem int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'isHaveTelega') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD isHaveTelega bit NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'TelegUserID') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD TelegUserID nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'NameForRecord') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD NameForRecord nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'txtAlgorRecByCall') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD txtAlgorRecByCall nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'WaitMoneyClock') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD WaitMoneyClock money NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'ARMSTOCK') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD ARMSTOCK int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'maxPercent') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD maxPercent int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'dover_dt') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD dover_dt datetime NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'dover_nomer') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD dover_nomer nvarchar(50) NULL
GO
-- The access groups of a clinic; ID is the group number the users' ID names.
IF OBJECT_ID(N'dbo.repl_mkgroup') IS NULL
    CREATE TABLE dbo.repl_mkgroup (
        gl_id uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        ID int NULL,
        NameGroup nvarchar(100) NULL,
        context nvarchar(max) NULL,
        IsDell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.SPR_DOLL') IS NULL
    CREATE TABLE dbo.SPR_DOLL (
        IDDOL int NOT NULL PRIMARY KEY,
        NAMDOL nvarchar(100) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_filesuser') IS NULL
    CREATE TABLE dbo.xum_pabul_filesuser (
        id_pihanie uniqueidentifier NOT NULL PRIMARY KEY,
        ID_Doctor int NULL,
        fn nvarchar(250) NULL,
        rashir nvarchar(50) NULL,
        OpisCaption nvarchar(250) NULL,
        Sfile varbinary(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.SPB_USERKATEGOR') IS NULL
    CREATE TABLE dbo.SPB_USERKATEGOR (
        idun uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        iddoctor int NULL,
        idkategor int NULL
    )
GO
IF OBJECT_ID(N'dbo.xumr_sp_special') IS NULL
    CREATE TABLE dbo.xumr_sp_special (
        iddoctorspecial uniqueidentifier NOT NULL PRIMARY KEY,
        namespecial nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.xumr_doctors_special') IS NULL
    CREATE TABLE dbo.xumr_doctors_special (
        idspec uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        IDDoctor int NULL,
        idglobal_clinic uniqueidentifier NULL,
        iddoctorspecial uniqueidentifier NULL
    )
GO
-- A user (self_idDoctor) receives through the clinic's bot the messages about the users subscribed.
IF OBJECT_ID(N'dbo.mkrt_telegram_user_subscribers') IS NULL
    CREATE TABLE dbo.mkrt_telegram_user_subscribers (
        idsubscribers uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        self_idDoctor int NOT NULL,
        sub_idDoctor int NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_US_GROUPS') IS NULL
    CREATE TABLE dbo.AA_US_GROUPS (
        idgr int NOT NULL PRIMARY KEY,
        ngr nvarchar(150) NULL
    )
GO
