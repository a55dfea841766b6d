-- Fiscal registers of the clinic: the registers and their cashiers, register shifts (sessions), the tag
-- 1212/1214 values of each calling module, the register models' tax values, the item-type and
-- payment-mode lists, the kinds of payment, and the bank terminals.
IF OBJECT_ID(N'dbo.cfg_kkm_listModulsSystem') IS NULL
    CREATE TABLE dbo.cfg_kkm_listModulsSystem (
        idModulSystem uniqueidentifier NOT NULL PRIMARY KEY,
        nameModul nvarchar(150) NULL,
        idTypeItem int NULL,
        idPaymentMode int NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_kkm_models') IS NULL
    CREATE TABLE dbo.cfg_kkm_models (
        idglobal_Clinic uniqueidentifier NOT NULL,
        idModul nvarchar(50) NOT NULL,
        TaxValueInt int NULL,
        PRIMARY KEY (idglobal_Clinic, idModul)
    )
GO
IF OBJECT_ID(N'dbo.cfg_kkm_sp_ItemType') IS NULL
    CREATE TABLE dbo.cfg_kkm_sp_ItemType (
        idItemType int NOT NULL PRIMARY KEY,
        NameItemType nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_kkm_sp_PaymentMode') IS NULL
    CREATE TABLE dbo.cfg_kkm_sp_PaymentMode (
        idPaymentMode int NOT NULL PRIMARY KEY,
        NamePaymentMode nvarchar(250) NULL
    )
GO
-- The registers of a clinic; idModul names the module whose default register a row is ('kvo': the card).
IF OBJECT_ID(N'dbo.AA_LISTKASS') IS NULL
    CREATE TABLE dbo.AA_LISTKASS (
        idkkm uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        kkm_discribtion nvarchar(150) NULL,
        SNKKM nvarchar(50) NULL,
        idModul nvarchar(10) NULL,
        isDefault bit NULL,
        isDell bit NULL
    )
GO
-- The cashier that a login signs receipts as on a register.
IF OBJECT_ID(N'dbo.AA_KKM_KASSIRS') IS NULL
    CREATE TABLE dbo.AA_KKM_KASSIRS (
        idkkm uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        mklog nvarchar(50) NOT NULL,
        kkm_user_name nvarchar(150) NULL,
        kkm_user_inn nvarchar(20) NULL,
        PRIMARY KEY (idkkm, idglobal_clinic, mklog)
    )
GO
-- Register shifts opened by the cash register module; an open shift has no dtClose.
IF OBJECT_ID(N'dbo.AA_KKM_SESSIONS') IS NULL
    CREATE TABLE dbo.AA_KKM_SESSIONS (
        idSession uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        SNKKM nvarchar(50) NOT NULL,
        dtOpen datetime NULL,
        dtClose datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.sp_vidr') IS NULL
    CREATE TABLE dbo.sp_vidr (
        idvidr uniqueidentifier NOT NULL PRIMARY KEY,
        namevidr nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_BANK_TERMINALS') IS NULL
    CREATE TABLE dbo.AA_BANK_TERMINALS (
        idkassa uniqueidentifier NOT NULL PRIMARY KEY,
        nkassa nvarchar(150) NULL,
        isDefault bit NULL
    )
GO
-- Register departments by kind ('VK') for cash (1) and card (0) payments.
IF OBJECT_ID(N'dbo.AA_KKM_DEPARTMENTS') IS NULL
    CREATE TABLE dbo.AA_KKM_DEPARTMENTS (
        nb nvarchar(10) NOT NULL,
        isCash int NOT NULL,
        department int NULL,
        PRIMARY KEY (nb, isCash)
    )
GO
