-- The items of the user data editor's page menu.
IF OBJECT_ID(N'dbo.treeFn_alfa_config_MenuItems') IS NOT NULL
    DROP FUNCTION dbo.treeFn_alfa_config_MenuItems
GO
CREATE FUNCTION dbo.treeFn_alfa_config_MenuItems ()
RETURNS TABLE
AS
RETURN (SELECT idMenuItem, idMenuItem_p, nameMenuItem, idPosition FROM dbo.cfg_alfa_config_MenuItems)
GO
