-- Payments of a client as the card's payments frame and its editor see them: the payment's own key,
-- its links (register receipt, summary-bill link, daily summary report, bonus), the advance flags and
-- the fields of the payment document.
IF COL_LENGTH('dbo.AA_B_PAYS', 'idpays') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idpays uniqueidentifier NULL DEFAULT NEWID()
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idglobal_Clinic') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idglobal_Clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idLink') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idLink uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idSvodReport') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idSvodReport uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'idbonus') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD idbonus uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'isPrepaid') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD isPrepaid bit NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'isReturnPrepaid') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD isReturnPrepaid bit NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'IDKINDPAY') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD IDKINDPAY int NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'DOCNOMBER') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD DOCNOMBER nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'IDKASSA') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD IDKASSA uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'DOCUM_CODE') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD DOCUM_CODE nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'IDDOCTOR') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD IDDOCTOR int NULL
GO
IF COL_LENGTH('dbo.AA_B_PAYS', 'IDClinik') IS NULL
    ALTER TABLE dbo.AA_B_PAYS ADD IDClinik int NULL
GO
-- Types of payment documents.
IF OBJECT_ID(N'dbo.SPK_KINDPAY') IS NULL
    CREATE TABLE dbo.SPK_KINDPAY (
        idkindpay int NOT NULL PRIMARY KEY,
        nkindpay nvarchar(150) NULL
    )
GO
-- The bonus row a bonus payment spent (the table belongs to the card's loyalty part).
IF OBJECT_ID(N'dbo.AA_BONUS') IS NOT NULL AND COL_LENGTH('dbo.AA_BONUS', 'idbonus') IS NULL
    ALTER TABLE dbo.AA_BONUS ADD idbonus uniqueidentifier NULL
GO
