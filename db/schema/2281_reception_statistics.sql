-- The reception's statistics menu (a tree by idMenuItem_p) with its two built-in lists.
IF OBJECT_ID(N'dbo.cfg_alfa_config_MenuItems_statistica') IS NULL
    CREATE TABLE dbo.cfg_alfa_config_MenuItems_statistica (
        idMenuItem uniqueidentifier NOT NULL PRIMARY KEY,
        idMenuItem_p uniqueidentifier NULL,
        nameMenuItem nvarchar(150) NULL,
        idPosition int NULL
    )
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_alfa_config_MenuItems_statistica WHERE idMenuItem = '52C78DC0-539D-4E51-A691-761BE3B89F5E')
    INSERT INTO dbo.cfg_alfa_config_MenuItems_statistica (idMenuItem, idMenuItem_p, nameMenuItem, idPosition)
    VALUES ('52C78DC0-539D-4E51-A691-761BE3B89F5E', NULL, N'Услуги с врачами', 1)
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_alfa_config_MenuItems_statistica WHERE idMenuItem = '04411AB7-5D24-4DBA-B978-C7F2E4F21D13')
    INSERT INTO dbo.cfg_alfa_config_MenuItems_statistica (idMenuItem, idMenuItem_p, nameMenuItem, idPosition)
    VALUES ('04411AB7-5D24-4DBA-B978-C7F2E4F21D13', NULL, N'Счета и услуги', 2)
GO
