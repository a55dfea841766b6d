-- The template documents of the designer: a new type, a type deleted, the CSS of the document pages and
-- the long scripts stored line by line and run by the server.

-- A new template type: its name; the suffix of its function is made from its key.
IF OBJECT_ID(N'dbo.pr_Ins_New_InformSoglasie') IS NOT NULL
    DROP PROCEDURE dbo.pr_Ins_New_InformSoglasie
GO
CREATE PROCEDURE dbo.pr_Ins_New_InformSoglasie (@namedocument nvarchar(250))
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id uniqueidentifier = newid();
    INSERT INTO dbo.xum_listtypesdocuments (iddocumenttype, namedocument, fnname)
    VALUES (@id, @namedocument, N'D' + REPLACE(CAST(@id AS nvarchar(36)), N'-', N''));
END
GO
IF OBJECT_ID(N'dbo.pr_Delete_InformSoglasie') IS NOT NULL
    DROP PROCEDURE dbo.pr_Delete_InformSoglasie
GO
CREATE PROCEDURE dbo.pr_Delete_InformSoglasie (@iddocumenttype uniqueidentifier)
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_listtypesdocuments WHERE iddocumenttype = @iddocumenttype;
END
GO
-- The CSS of the document pages (the shared CSS table of the prints).
IF OBJECT_ID(N'dbo.fn_HTML_CSS_OfDocuments') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_CSS_OfDocuments
GO
CREATE FUNCTION dbo.fn_HTML_CSS_OfDocuments ()
RETURNS nvarchar(max)
AS
BEGIN
    RETURN ISNULL((SELECT TOP 1 HTML_TEXT FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR = N'STYLE_DOCS'), N'');
END
GO
IF OBJECT_ID(N'dbo.pr_insert_cfgex_detailscript') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_cfgex_detailscript
GO
CREATE PROCEDURE dbo.pr_insert_cfgex_detailscript (@txt nvarchar(max), @nline int, @idscript uniqueidentifier)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfgex_detailscript (idscript, nline, txt) VALUES (@idscript, @nline, @txt);
END
GO
-- Joins the stored lines in their order, restores the quotes (#39 ', #38 ") and runs the script.
IF OBJECT_ID(N'dbo.pr_exec_sql_sript') IS NOT NULL
    DROP PROCEDURE dbo.pr_exec_sql_sript
GO
CREATE PROCEDURE dbo.pr_exec_sql_sript (@idscript uniqueidentifier)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @sql nvarchar(max) = N'';
    DECLARE @n int = 1;
    DECLARE @last int = (SELECT MAX(nline) FROM dbo.cfgex_detailscript WHERE idscript = @idscript);
    WHILE @n <= ISNULL(@last, 0)
    BEGIN
        SELECT @sql = @sql + ISNULL(txt, N'') + NCHAR(13) + NCHAR(10)
        FROM dbo.cfgex_detailscript WHERE idscript = @idscript AND nline = @n;
        SET @n = @n + 1;
    END
    SET @sql = REPLACE(REPLACE(@sql, N'#39', N''''), N'#38', N'"');
    EXEC (@sql);
END
GO
-- The address of the script server that serves the editor's scripts: the "scriptserver" service's
-- address of the installation's service connections.
IF OBJECT_ID(N'dbo.pr_cl_get_scriptserver') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_get_scriptserver
GO
CREATE PROCEDURE dbo.pr_cl_get_scriptserver
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL((SELECT UrlApi FROM dbo.sys_service_connections WHERE service_code = 'scriptserver'), N'') AS scriptserver;
END
GO
