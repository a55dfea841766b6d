-- The reception's list of bills: the pharmacy's part of a bill (the rest is the clinic's) and the grants
-- of the report rights (who may see the bills, payments and reports of a period, by kind).
IF COL_LENGTH('dbo.AA_B_BILL', 'SUMMA_APTEKA') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD SUMMA_APTEKA money NULL
GO
-- One grant per clinic, login and kind (1 bills, 2 payments): HaveDo 1 grants, 0 or no row refuses.
IF OBJECT_ID(N'dbo.mkrt_rightsSeeReport') IS NULL
    CREATE TABLE dbo.mkrt_rightsSeeReport (
        idglobal_clinic uniqueidentifier NOT NULL,
        mklog nvarchar(50) NOT NULL,
        kindOper int NOT NULL,
        HaveDo bit NULL,
        PRIMARY KEY (idglobal_clinic, mklog, kindOper)
    )
GO
