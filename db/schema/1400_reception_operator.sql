-- The operator and the filter lists of the reception side: the login of the reception modules (avlog)
-- and the flag of the users who take receptions (inRW) on both user tables, and the categories of
-- working time that the schedule filters list.
IF COL_LENGTH('dbo.mkuser', 'avlog') IS NULL
    ALTER TABLE dbo.mkuser ADD avlog nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.mkuser', 'inRW') IS NULL
    ALTER TABLE dbo.mkuser ADD inRW int NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'avlog') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD avlog nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'inRW') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD inRW int NULL
GO
IF OBJECT_ID(N'dbo.SPB_KATEGOR') IS NULL
    CREATE TABLE dbo.SPB_KATEGOR (
        idkateg int NOT NULL PRIMARY KEY,
        nkateg nvarchar(100) NULL
    )
GO
