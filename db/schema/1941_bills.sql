-- Bills as the bills frames of a document and of a client see them: the daily summary report, the
-- summary-bill link (AA_PAY_LINKS), the quick-payment code, the fast-payment link state, the tax, the doctor; the daily
-- summary reports' key and state; the key of the central copy of a bill.
IF COL_LENGTH('dbo.AA_B_BILL', 'idSvodReport') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD idSvodReport uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'idLink') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD idLink uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'id_sostCode') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD id_sostCode int NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'id_uni_templink_code') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD id_uni_templink_code nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'id_sost_SBP') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD id_sost_SBP int NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'isUDS') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD isUDS bit NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'TaxValue') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD TaxValue int NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'TaxSum') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD TaxSum money NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'IDDOCTOR') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD IDDOCTOR int NULL
GO
IF COL_LENGTH('dbo.repl_AA_B_BILL', 'ID_BILL') IS NULL
    ALTER TABLE dbo.repl_AA_B_BILL ADD ID_BILL int NULL
GO
-- The daily summary report a bill or a payment belongs to (by its key); one not sent yet may still lose a
-- bill.
IF COL_LENGTH('dbo.AA_SVOD_REPORT', 'idSvodReport') IS NULL
    ALTER TABLE dbo.AA_SVOD_REPORT ADD idSvodReport uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_SVOD_REPORT', 'isDontSendReport') IS NULL
    ALTER TABLE dbo.AA_SVOD_REPORT ADD isDontSendReport bit NULL
GO
IF COL_LENGTH('dbo.AA_SVOD_REPORT', 'SUMMA') IS NULL
    ALTER TABLE dbo.AA_SVOD_REPORT ADD SUMMA money NULL
GO
IF COL_LENGTH('dbo.AA_SVOD_REPORT', 'idWhoDo') IS NULL
    ALTER TABLE dbo.AA_SVOD_REPORT ADD idWhoDo int NULL
GO
