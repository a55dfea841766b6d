-- Connection strings of the modules and of the configuration indexes, read by the application
-- server and every program that opens its own connection (dbo.getConnectionString).
IF OBJECT_ID('dbo.xumconf_Users') IS NULL
    CREATE TABLE dbo.xumconf_Users (
        id int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        db_userName nvarchar(50) NULL,
        ConnectString nvarchar(250) NULL,
        mod_name nvarchar(50) NULL
    )
GO
IF OBJECT_ID('dbo.xumconf_listConfigs') IS NULL
    CREATE TABLE dbo.xumconf_listConfigs (
        idConfig int NOT NULL PRIMARY KEY,
        ConString nvarchar(250) NULL
    )
GO
-- Dataset names of the stored forms: the application server makes a provider for each (MakeNewProvider).
IF OBJECT_ID('dbo.fd_dataonform') IS NULL
    CREATE TABLE dbo.fd_dataonform (
        id int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        GUID_FORM nvarchar(50) NULL,
        NameDC nvarchar(100) NULL
    )
GO
