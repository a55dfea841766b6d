-- The import of clients and animals from a spreadsheet: every row of the sheet as text (cells 1 to 17, whole),
-- keyed by a new GUID; how the rows become clients and cards lies with the database's own processing.
IF OBJECT_ID(N'dbo.tmp_import_dataV1') IS NULL
    CREATE TABLE dbo.tmp_import_dataV1 (
        idrec uniqueidentifier NOT NULL PRIMARY KEY,
        fio nvarchar(max) NULL,
        tel nvarchar(max) NULL,
        petvid nvarchar(max) NULL,
        shortname nvarchar(max) NULL,
        dtr nvarchar(max) NULL,
        v1 nvarchar(max) NULL,
        v2 nvarchar(max) NULL,
        v3 nvarchar(max) NULL,
        v4 nvarchar(max) NULL,
        v5 nvarchar(max) NULL,
        v6 nvarchar(max) NULL,
        v7 nvarchar(max) NULL,
        v8 nvarchar(max) NULL,
        v9 nvarchar(max) NULL,
        v10 nvarchar(max) NULL,
        v11 nvarchar(max) NULL,
        v12 nvarchar(max) NULL
    )
GO
