-- The designer's e-mail templates of mailings and its mandatory-field objects: named objects tied to a
-- table, and per object the fields of that table that must be filled.
IF OBJECT_ID(N'dbo.adkvo_ShablonesEmail') IS NULL
    CREATE TABLE dbo.adkvo_ShablonesEmail (
        id_adkvo uniqueidentifier NOT NULL PRIMARY KEY,
        dt_adkvo datetime NULL,
        name_adkvo nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_CfgObjects') IS NULL
    CREATE TABLE dbo.cfg_CfgObjects (
        idCfgObject uniqueidentifier NOT NULL PRIMARY KEY,
        name_CfgObject nvarchar(250) NULL,
        name_CfgTable nvarchar(128) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_CfgObjectFields') IS NULL
    CREATE TABLE dbo.cfg_CfgObjectFields (
        idCfgField uniqueidentifier NOT NULL PRIMARY KEY,
        idCfgObject uniqueidentifier NOT NULL,
        nameField nvarchar(150) NOT NULL
    )
GO
