-- The menu of the user data editor of the administration: the items of its page menu (a tree by
-- idMenuItem_p), read through dbo.treeFn_alfa_config_MenuItems().
IF OBJECT_ID(N'dbo.cfg_alfa_config_MenuItems') IS NULL
    CREATE TABLE dbo.cfg_alfa_config_MenuItems (
        idMenuItem uniqueidentifier NOT NULL PRIMARY KEY,
        idMenuItem_p uniqueidentifier NULL,
        nameMenuItem nvarchar(150) NULL,
        idPosition int NULL
    )
GO
