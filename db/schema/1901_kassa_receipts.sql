-- Fiscal receipts recorded by the clinic (AA_MKASSA, one row per receipt, unique by its check id), the
-- payment links of bills paid without a cashier with their positions and payments, and the columns of
-- bills and payments that receipts and refunds touch.
IF OBJECT_ID(N'dbo.AA_MKASSA') IS NULL
    CREATE TABLE dbo.AA_MKASSA (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idcheck uniqueidentifier NOT NULL UNIQUE,
        idkindoper int NULL,
        idclient nvarchar(50) NULL,
        iddoctor int NULL,
        idbill int NULL,
        docum_code nvarchar(50) NULL,
        idlink uniqueidentifier NULL,
        idpay int NULL,
        sumsale money NULL,
        sumpay money NULL,
        sumback money NULL,
        dtcheck datetime NULL,
        ncheck nvarchar(50) NULL,
        SNKKM nvarchar(50) NULL,
        idSession uniqueidentifier NULL,
        idvidpay int NULL,
        mklog nvarchar(50) NULL,
        idTerminal uniqueidentifier NULL,
        idfilial int NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_PAY_LINKS') IS NULL
    CREATE TABLE dbo.AA_PAY_LINKS (
        idlink uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        ID_CLIENTA nvarchar(50) NULL,
        ID_BILL int NULL,
        isPaid bit NULL,
        DiscountCard nvarchar(50) NULL,
        AmbCard nvarchar(50) NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_PAY_LINK_POSITIONS') IS NULL
    CREATE TABLE dbo.AA_PAY_LINK_POSITIONS (
        idlink uniqueidentifier NOT NULL,
        nrow int NOT NULL,
        NameService nvarchar(250) NULL,
        PriceW_Skidka money NULL,
        CountService int NULL,
        summa money NULL,
        id_LIBFPTR_PARAM_TAX_TYPE int NULL,
        PRIMARY KEY (idlink, nrow)
    )
GO
-- The payments of a link: idOperation 1 those of the sale, 2 those given back by the return.
IF OBJECT_ID(N'dbo.AA_PAY_LINK_PAYS') IS NULL
    CREATE TABLE dbo.AA_PAY_LINK_PAYS (
        idlink uniqueidentifier NOT NULL,
        nrow int NOT NULL,
        idvidr uniqueidentifier NULL,
        VL money NULL,
        isPrepaid bit NULL,
        PRIMARY KEY (idlink, nrow)
    )
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'isDell') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD isDell bit NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idvidr') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idvidr uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idcheck') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idcheck uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'ID_BILL') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD ID_BILL int NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idPayBack') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idPayBack int NULL
GO
