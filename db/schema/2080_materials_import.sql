-- The staging table of the materials import from a spreadsheet: one row per sheet row read (group, code,
-- name, unit name, price), shared by all workstations and emptied at each import.
IF OBJECT_ID(N'dbo.tmp_price_mat') IS NULL
    CREATE TABLE dbo.tmp_price_mat (
        id_row int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        groupname nvarchar(250) NULL,
        codematerial nvarchar(100) NULL,
        namematerial nvarchar(250) NULL,
        edism nvarchar(50) NULL,
        pricemat money NULL
    )
GO
