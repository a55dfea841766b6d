-- The clinic settings pages: the items of the page menus chosen by a menu key, the organisation's name
-- on price tags and the database's bill footer.
IF OBJECT_ID(N'dbo.cfg_alfa_config_MenuItemsUniversal') IS NULL
    CREATE TABLE dbo.cfg_alfa_config_MenuItemsUniversal (
        idMenuItem uniqueidentifier NOT NULL PRIMARY KEY,
        idMenu uniqueidentifier NOT NULL,
        idMenuItem_p uniqueidentifier NULL,
        nameMenuItem nvarchar(150) NULL,
        idPosition int NULL
    )
GO
IF COL_LENGTH('dbo.repl_listfilials', 'nameOrgOnPrices') IS NULL
    ALTER TABLE dbo.repl_listfilials ADD nameOrgOnPrices nvarchar(150) NULL
GO
IF OBJECT_ID(N'dbo.cfg_bill_podval') IS NULL
    CREATE TABLE dbo.cfg_bill_podval (
        id int NOT NULL PRIMARY KEY,
        podval nvarchar(max) NULL
    )
GO
