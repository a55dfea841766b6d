-- The reception's quick bill: the lines of a scratch bill stored under the key of each print, read back by
-- the bill's HTML page. Nothing of it is a bill of a client.
IF OBJECT_ID(N'dbo.tmp_my_billdata') IS NULL
    CREATE TABLE dbo.tmp_my_billdata (
        id_line int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        id_bill uniqueidentifier NOT NULL,
        NamePosition nvarchar(250) NULL,
        NameEdism nvarchar(150) NULL,
        CountPosition numeric(18, 3) NULL,
        PricePosition money NULL,
        Procent float NULL,
        dtMake datetime NULL DEFAULT GETDATE()
    )
GO
