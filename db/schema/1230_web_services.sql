-- Settings and journals of the web services, the mail frame and the SMS gateway: clinic parameters
-- (mail and SMS settings), configuration parameters handed out by GUID, the URLs and keys of outside
-- services, the Telegram bot, the files attached to documents, the SMS operation addresses and journal.
IF OBJECT_ID(N'dbo.mk_params') IS NULL
    CREATE TABLE dbo.mk_params (
        idpar varchar(10) NOT NULL PRIMARY KEY,
        namepar nvarchar(150) NULL,
        valpar nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_menuparametrs_configsettings') IS NULL
    CREATE TABLE dbo.cfg_menuparametrs_configsettings (
        idmenu_parametr uniqueidentifier NOT NULL PRIMARY KEY,
        name_parametr nvarchar(250) NULL,
        value_parametr nvarchar(max) NULL
    )
GO
-- One row per outside service: "whatsapp", "kiosk_sbp", "kiosk_weblink".
IF OBJECT_ID(N'dbo.sys_service_connections') IS NULL
    CREATE TABLE dbo.sys_service_connections (
        service_code varchar(50) NOT NULL PRIMARY KEY,
        UrlApi nvarchar(500) NULL,
        ApiKey nvarchar(500) NULL
    )
GO
-- The clinic's Telegram bot: the Bot API address up to the token, the token, and what getMe told.
IF OBJECT_ID(N'dbo.cf_telegram_bot') IS NULL
    CREATE TABLE dbo.cf_telegram_bot (
        idbot int NOT NULL PRIMARY KEY,
        urla nvarchar(250) NULL,
        apiKey nvarchar(250) NULL,
        bot_id bigint NULL,
        bot_username nvarchar(100) NULL,
        bot_first_name nvarchar(100) NULL,
        dt_checked datetime NULL
    )
GO
-- Files attached to documents; FFFL01 is kept by the application server as the data file <IDFL>.mkn.
IF OBJECT_ID(N'dbo.MK_ATF') IS NULL
    CREATE TABLE dbo.MK_ATF (
        IDFL uniqueidentifier NOT NULL PRIMARY KEY,
        DOCUM_CODE nvarchar(50) NULL,
        RealFN nvarchar(255) NULL,
        FFFL01 varbinary(max) NULL
    )
GO
IF COL_LENGTH(N'dbo.Clients', N'Email') IS NULL
    ALTER TABLE dbo.Clients ADD Email nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.HH_HISTORY_DOCUMENTS', N'IDKart_P') IS NULL
    ALTER TABLE dbo.HH_HISTORY_DOCUMENTS ADD IDKart_P varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.mkuser', N'docmail') IS NULL
    ALTER TABLE dbo.mkuser ADD docmail nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.listfilials', N'rekprint') IS NULL
    ALTER TABLE dbo.listfilials ADD rekprint nvarchar(500) NULL
GO
-- The SMS gateway's operation addresses per clinic: iddo 1 balance, 2 send.
IF OBJECT_ID(N'dbo.repl_mkrt_sms_params') IS NULL
    CREATE TABLE dbo.repl_mkrt_sms_params (
        idglobal_clinic uniqueidentifier NOT NULL,
        iddo int NOT NULL,
        ndo nvarchar(250) NULL,
        PRIMARY KEY (idglobal_clinic, iddo)
    )
GO
-- The SMS journal: one row per message sent (IDRAS 5 to a client, 21 to a doctor).
IF OBJECT_ID(N'dbo.mkrt_sms_all') IS NULL
    CREATE TABLE dbo.mkrt_sms_all (
        idsms uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        id_clienta nvarchar(13) NULL,
        TelNom nvarchar(50) NULL,
        IDRAS int NULL,
        idsms_universal uniqueidentifier NULL,
        smsid varchar(250) NULL,
        errcode int NULL,
        descr_err varchar(150) NULL,
        colsmsOfSending int NULL,
        priceOfSending money NULL,
        textofsms nvarchar(2000) NULL,
        dt_send datetime NULL
    )
GO
