-- The reception's information page about the system's use: the clinic's counts of the day as HTML in
-- one field.
IF OBJECT_ID(N'dbo.pr_HTML_InfoSystemUse') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_InfoSystemUse
GO
CREATE PROCEDURE dbo.pr_HTML_InfoSystemUse
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @users int = (SELECT COUNT(*) FROM dbo.mkuser);
    DECLARE @cards int = (SELECT COUNT(*) FROM dbo.Pacients);
    DECLARE @clients int = (SELECT COUNT(*) FROM dbo.Clients);
    SELECT N'<html><body><h3>Информация о системе</h3><table>'
           + N'<tr><td>Пользователей</td><td>' + CAST(@users AS nvarchar(20)) + N'</td></tr>'
           + N'<tr><td>Клиентов</td><td>' + CAST(@clients AS nvarchar(20)) + N'</td></tr>'
           + N'<tr><td>Карт животных</td><td>' + CAST(@cards AS nvarchar(20)) + N'</td></tr>'
           + N'</table></body></html>' AS html_code;
END
GO
