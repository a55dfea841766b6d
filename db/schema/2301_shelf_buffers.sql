-- The scan buffers of the shelves' screen: a buffer per id with its creation time, and the codes scanned
-- into it with the result of their recognition (the material found, its code and name).
IF OBJECT_ID(N'dbo.tmp_stock_BufferTables') IS NULL
    CREATE TABLE dbo.tmp_stock_BufferTables (
        idTempTable uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NULL,
        dtCreateTable datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_stock_BufferTablesData') IS NULL
BEGIN
    CREATE TABLE dbo.tmp_stock_BufferTablesData (
        idRecord uniqueidentifier NOT NULL PRIMARY KEY,
        idTempTable uniqueidentifier NOT NULL,
        idglobal_Clinic uniqueidentifier NULL,
        dtPutData datetime NULL,
        SCode nvarchar(150) NULL,
        idSostFind int NULL,
        gl_id_svc_materials uniqueidentifier NULL,
        CodeMaterial nvarchar(150) NULL,
        NameMaterial nvarchar(250) NULL
    );
    CREATE INDEX IX_tmp_stock_BufferTablesData_table ON dbo.tmp_stock_BufferTablesData (idTempTable, dtPutData);
END
GO
