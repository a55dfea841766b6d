-- The parties of the printed delivery note: the clinic's organisations with their full requisites and the
-- delivery addresses, and the code of a unit of measure the note prints beside its name.
IF OBJECT_ID(N'dbo.cfg_tor12org') IS NULL
    CREATE TABLE dbo.cfg_tor12org (
        idTorgPar uniqueidentifier NOT NULL PRIMARY KEY,
        NameOrg nvarchar(250) NULL,
        NameOrgFull nvarchar(1000) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_tor12Adres') IS NULL
    CREATE TABLE dbo.cfg_tor12Adres (
        idTorgAdres uniqueidentifier NOT NULL PRIMARY KEY,
        nameAdres nvarchar(250) NULL,
        NameAdresFull nvarchar(1000) NULL
    )
GO
IF COL_LENGTH('dbo.AA_D_EDISMLIST', 'CodeEdism') IS NULL
    ALTER TABLE dbo.AA_D_EDISMLIST ADD CodeEdism nvarchar(10) NULL
GO
