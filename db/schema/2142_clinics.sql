-- The clinics' requisites for documents and bills, extended on both clinic tables (the chain's
-- repl_listfilials and a clinic base's listfilials; the representative clause, the state registration
-- number and the row's own key only in the chain's), their tax rates, the pictures for documents, the
-- own organisations of the chain with their links to clinics, and the clinics' bank terminals.
IF COL_LENGTH('dbo.listfilials', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.listfilials ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'gcl') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD gcl nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'gcl') IS NULL
    ALTER TABLE dbo.listfilials ADD gcl nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'INN') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD INN nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'INN') IS NULL
    ALTER TABLE dbo.listfilials ADD INN nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'KPP') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD KPP nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'KPP') IS NULL
    ALTER TABLE dbo.listfilials ADD KPP nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'BIK') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD BIK nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'BIK') IS NULL
    ALTER TABLE dbo.listfilials ADD BIK nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'BankName') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD BankName nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'BankName') IS NULL
    ALTER TABLE dbo.listfilials ADD BankName nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'RS') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD RS nvarchar(30) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'RS') IS NULL
    ALTER TABLE dbo.listfilials ADD RS nvarchar(30) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'KS') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD KS nvarchar(30) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'KS') IS NULL
    ALTER TABLE dbo.listfilials ADD KS nvarchar(30) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'UrAdress') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD UrAdress nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'UrAdress') IS NULL
    ALTER TABLE dbo.listfilials ADD UrAdress nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'FactAdress') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD FactAdress nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'FactAdress') IS NULL
    ALTER TABLE dbo.listfilials ADD FactAdress nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'LnName') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD LnName nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'LnName') IS NULL
    ALTER TABLE dbo.listfilials ADD LnName nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'idglobal_clinik') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD idglobal_clinik nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'idglobal_clinik') IS NULL
    ALTER TABLE dbo.listfilials ADD idglobal_clinik nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'TownName') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD TownName nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'TownName') IS NULL
    ALTER TABLE dbo.listfilials ADD TownName nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'ruk_dolzhnost') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD ruk_dolzhnost nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'ruk_dolzhnost') IS NULL
    ALTER TABLE dbo.listfilials ADD ruk_dolzhnost nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'ruk_fio') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD ruk_fio nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'ruk_fio') IS NULL
    ALTER TABLE dbo.listfilials ADD ruk_fio nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'dont_use') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD dont_use bit NULL
GO
IF COL_LENGTH('dbo.listfilials', 'dont_use') IS NULL
    ALTER TABLE dbo.listfilials ADD dont_use bit NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'idglobal_code') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD idglobal_code nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'idglobal_code') IS NULL
    ALTER TABLE dbo.listfilials ADD idglobal_code nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'dtlch') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD dtlch datetime NULL
GO
IF COL_LENGTH('dbo.listfilials', 'dtlch') IS NULL
    ALTER TABLE dbo.listfilials ADD dtlch datetime NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'idcode_ch') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD idcode_ch int NULL
GO
IF COL_LENGTH('dbo.listfilials', 'idcode_ch') IS NULL
    ALTER TABLE dbo.listfilials ADD idcode_ch int NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'isCurrentClinic') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD isCurrentClinic bit NULL
GO
IF COL_LENGTH('dbo.listfilials', 'isCurrentClinic') IS NULL
    ALTER TABLE dbo.listfilials ADD isCurrentClinic bit NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'gl_id_filial') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD gl_id_filial uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'v_lice') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD v_lice nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_listfilials', 'ogrn') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD ogrn nvarchar(20) NULL
GO
-- Tax rates of a clinic by period (the chain's table carries the clinic's identity).
IF OBJECT_ID(N'dbo.repl_xum_tax') IS NULL
    CREATE TABLE dbo.repl_xum_tax (
        idtax uniqueidentifier NOT NULL PRIMARY KEY,
        idfilial int NULL,
        dtbeg datetime NULL,
        dtend datetime NULL,
        nametax nvarchar(150) NULL,
        valtax decimal(10, 2) NULL,
        idglobal_clinic uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_tax') IS NULL
    CREATE TABLE dbo.xum_tax (
        idtax uniqueidentifier NOT NULL PRIMARY KEY,
        idfilial int NULL,
        dtbeg datetime NULL,
        dtend datetime NULL,
        nametax nvarchar(150) NULL,
        valtax decimal(10, 2) NULL
    )
GO
-- Pictures for documents by key ("IMG_LOGO", "IMG_LOGO2", "img_sign1"): the JPEG bytes in HTML_VAL.
IF OBJECT_ID(N'dbo.cfg_AA_HTML_PARS') IS NULL
    CREATE TABLE dbo.cfg_AA_HTML_PARS (
        IDHTML_PAR nvarchar(50) NOT NULL PRIMARY KEY,
        HTML_VAL varbinary(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_HTML_PARS') IS NULL
    CREATE TABLE dbo.AA_HTML_PARS (
        IDHTML_PAR nvarchar(50) NOT NULL PRIMARY KEY,
        HTML_VAL varbinary(max) NULL
    )
GO
-- The chain's own organisations (legal entities) with the requisites of a clinic row.
IF OBJECT_ID(N'dbo.cfg_listSelfOrg') IS NULL
    CREATE TABLE dbo.cfg_listSelfOrg (
        idSelfOrg uniqueidentifier NOT NULL PRIMARY KEY,
        namefilial nvarchar(255) NULL,
        contextfilial nvarchar(500) NULL,
        rekprint nvarchar(500) NULL,
        INN nvarchar(20) NULL,
        KPP nvarchar(20) NULL,
        UrAdress nvarchar(500) NULL,
        FactAdress nvarchar(500) NULL,
        BIK nvarchar(20) NULL,
        BankName nvarchar(250) NULL,
        RS nvarchar(30) NULL,
        KS nvarchar(30) NULL,
        ShName nvarchar(150) NULL,
        LnName nvarchar(500) NULL,
        dont_use bit NULL,
        ogrn nvarchar(20) NULL,
        sms_podpis nvarchar(150) NULL,
        TownName nvarchar(150) NULL,
        ruk_dolzhnost nvarchar(150) NULL,
        ruk_fio nvarchar(150) NULL,
        v_lice nvarchar(500) NULL
    )
GO
-- An own organisation working in a clinic: one row per link.
IF OBJECT_ID(N'dbo.repl_cfg_ClinicSelfOrgs') IS NULL
    CREATE TABLE dbo.repl_cfg_ClinicSelfOrgs (
        idrec uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        idSelfOrg uniqueidentifier NOT NULL
    )
GO
-- The bank terminals of a clinic (isDell: closed; isDefault: the clinic's default terminal).
IF OBJECT_ID(N'dbo.repl_AA_LISTKASS') IS NULL
    CREATE TABLE dbo.repl_AA_LISTKASS (
        idkassa uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        nkassa nvarchar(150) NULL,
        regnom nvarchar(50) NULL,
        comments nvarchar(250) NULL,
        isDell bit NULL,
        isDefault bit NULL
    )
GO
