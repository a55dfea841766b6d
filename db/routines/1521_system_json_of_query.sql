-- The JSON document of a list statement, as the list frame's JSON export saves it: one row whose first
-- column holds the text. The statement arrives with its quotes doubled; the document carries it as
-- received, in the field "query" (backslash, double quote, CR, LF and tab escaped).
IF OBJECT_ID(N'dbo.prsys_system_makeJsonOfResultQuery') IS NOT NULL
    DROP PROCEDURE dbo.prsys_system_makeJsonOfResultQuery
GO
CREATE PROCEDURE dbo.prsys_system_makeJsonOfResultQuery
    @sqQueryInput nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @text nvarchar(max);
    SET @text = REPLACE(REPLACE(@sqQueryInput, N'\', N'\\'), N'"', N'\"');
    SET @text = REPLACE(REPLACE(REPLACE(@text, NCHAR(13), N'\r'), NCHAR(10), N'\n'), NCHAR(9), N'\t');
    SELECT N'{"query":"' + @text + N'"}' AS json_text;
END
GO
