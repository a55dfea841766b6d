-- The receipt and refund frames: the positions a bill was sold with (read back by its refund), and the
-- columns of bills, receipts, users and branches that the frames record or print.
IF OBJECT_ID(N'dbo.AA_B_BILL_POSITIONS') IS NULL
    CREATE TABLE dbo.AA_B_BILL_POSITIONS (
        ID_BILL int NOT NULL,
        nrow int NOT NULL,
        NameServices nvarchar(250) NULL,
        SERVICE_PRICE money NULL,
        PriceW_Skidka money NULL,
        Price_Skidka money NULL,
        SERVICE_COUNT float NULL,
        SERVICE_PROCENT float NULL,
        SUMMA money NULL,
        PRIMARY KEY (ID_BILL, nrow)
    )
GO
IF COL_LENGTH('dbo.AA_B_BILL', 'DOCUM_CODE') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD DOCUM_CODE nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_MKASSA', 'idkkm') IS NULL
    ALTER TABLE dbo.AA_MKASSA ADD idkkm uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_MKASSA', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_MKASSA ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_MKASSA', 'isByKKM') IS NULL
    ALTER TABLE dbo.AA_MKASSA ADD isByKKM bit NULL
GO
IF COL_LENGTH('dbo.mkuser', 'ShotNameDoc') IS NULL
    ALTER TABLE dbo.mkuser ADD ShotNameDoc nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.listfilials', 'rekprint') IS NULL
    ALTER TABLE dbo.listfilials ADD rekprint nvarchar(500) NULL
GO
