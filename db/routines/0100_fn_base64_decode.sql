-- Decodes Base64 text (standard alphabet; CR, LF and blanks are skipped, '=' ends the data).
-- Plain T-SQL, so that it runs on SQL Server and on the embedded engine alike.
IF OBJECT_ID('dbo.fn_base64_decode') IS NOT NULL
    DROP FUNCTION dbo.fn_base64_decode
GO
CREATE FUNCTION dbo.fn_base64_decode (@text nvarchar(max))
RETURNS varbinary(max)
AS
BEGIN
    DECLARE @alphabet varchar(64) = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    DECLARE @result varbinary(max) = 0x;
    DECLARE @i int = 1;
    DECLARE @len int;
    DECLARE @c nchar(1);
    DECLARE @v int;
    DECLARE @acc int = 0;
    DECLARE @bits int = 0;
    IF @text IS NULL
        RETURN NULL;
    SET @len = LEN(@text);
    WHILE @i <= @len
    BEGIN
        SET @c = SUBSTRING(@text, @i, 1);
        SET @i = @i + 1;
        IF @c = N'='
            BREAK;
        SET @v = CHARINDEX(@c COLLATE Latin1_General_BIN, @alphabet COLLATE Latin1_General_BIN) - 1;
        IF @v < 0
            CONTINUE;
        SET @acc = (@acc * 64 + @v) % 16777216;
        SET @bits = @bits + 6;
        IF @bits >= 8
        BEGIN
            SET @bits = @bits - 8;
            SET @result = @result + CAST(CAST(@acc / POWER(2, @bits) % 256 AS tinyint) AS binary(1));
        END
    END
    RETURN @result;
END
GO
