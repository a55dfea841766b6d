-- Bill making from a visit document: the daily summary report of a clinic (a closed report of the day
-- stops bill making), the right of a user to bill without the loyalty service, and the stock invoice a
-- write-off makes for a document.
IF OBJECT_ID(N'dbo.AA_SVOD_REPORT') IS NULL
    CREATE TABLE dbo.AA_SVOD_REPORT (
        idglobal_clinic uniqueidentifier NOT NULL,
        dtReport datetime NOT NULL,
        isClosed bit NULL,
        PRIMARY KEY (idglobal_clinic, dtReport)
    )
GO
IF COL_LENGTH('dbo.repl_mkuser', 'canBillWithoutUDS') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD canBillWithoutUDS bit NULL
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'idSvodBill') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD idSvodBill nvarchar(50) NULL
GO
