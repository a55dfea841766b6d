-- The connection string of a module for the database user "dbo"; the empty name (the application
-- server, the card server) means the module "default". NULL when none is stored.
IF OBJECT_ID('dbo.getConnectionString') IS NOT NULL
    DROP FUNCTION dbo.getConnectionString
GO
CREATE FUNCTION dbo.getConnectionString (@mod_name nvarchar(50))
RETURNS nvarchar(250)
AS
BEGIN
    DECLARE @result nvarchar(250);
    IF @mod_name IS NULL OR @mod_name = N''
        SET @mod_name = N'default';
    SELECT TOP 1 @result = ConnectString
    FROM dbo.xumconf_Users
    WHERE db_userName = N'dbo' AND mod_name = @mod_name
    ORDER BY id;
    RETURN @result;
END
GO
