-- The stock documents' prints and exports: the label rows of a print, the daily movement summary of the
-- stocks and the field list of the receipts' export for the accounting program.

-- The label rows of one print: the position, its number of labels, the label text and the picture
-- filled on the client; each print keys its rows (IDPRINT), so two prints never mix their rows.
IF OBJECT_ID(N'dbo._TEMP_NAKL') IS NULL
    CREATE TABLE dbo._TEMP_NAKL (
        IDCOD int NULL,
        COUNTLABELS int NULL,
        NMAT nvarchar(600) NULL,
        IM varbinary(max) NULL,
        IDPRINT uniqueidentifier NULL
    )
GO
IF COL_LENGTH('dbo._TEMP_NAKL', 'IDPRINT') IS NULL
    ALTER TABLE dbo._TEMP_NAKL ADD IDPRINT uniqueidentifier NULL
GO
-- The movement of a material in a unit on a stock per day: what came in and what went out.
IF OBJECT_ID(N'dbo.AA_F_STOCKMOOVE_DAYS') IS NULL
    CREATE TABLE dbo.AA_F_STOCKMOOVE_DAYS (
        DT datetime NOT NULL,
        idglobal_clinic uniqueidentifier NULL,
        ID_PSTOCK int NULL,
        ID_SVC_MATERIALS int NULL,
        ID_EDISM int NULL,
        COUNT_IN float NULL,
        COUNT_OUT float NULL
    )
GO
-- The columns of the receipts' export, in their order: the title and the field of the export's rows (an
-- empty field leaves its column empty).
IF OBJECT_ID(N'dbo.cfg_ExportFor1c_StockNakald') IS NULL
    CREATE TABLE dbo.cfg_ExportFor1c_StockNakald (
        npp int NOT NULL PRIMARY KEY,
        namePos nvarchar(100) NOT NULL,
        NameField nvarchar(100) NULL
    )
GO
