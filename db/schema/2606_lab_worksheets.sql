-- The designer's laboratory worksheets: a worksheet lays the fields of a laboratory kind out on a sheet,
-- each parameter at a row and a column with a caption.
IF OBJECT_ID(N'dbo.mklab_workSheets') IS NULL
    CREATE TABLE dbo.mklab_workSheets (
        idWorkSheet uniqueidentifier NOT NULL PRIMARY KEY,
        NameWorkSheet nvarchar(250) NULL,
        DiscrWorkSheet nvarchar(500) NULL,
        isActive bit NULL,
        idTypeRaspolParams int NULL,
        hh_doc_code nvarchar(10) NULL,
        dtCreate datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.mklab_workSheetParams') IS NULL
    CREATE TABLE dbo.mklab_workSheetParams (
        idWorkParam uniqueidentifier NOT NULL PRIMARY KEY,
        idWorkSheet uniqueidentifier NOT NULL,
        hh_doc_code nvarchar(10) NULL,
        nameField nvarchar(128) NULL,
        nRow int NULL,
        nCol int NULL,
        CaptionParam nvarchar(250) NULL
    )
GO
