-- The HTML of the documents journal's nodes, the visit history of a card and the e-mail addresses of a
-- group of animals: small pages naming what they show, for the card's document view.
IF OBJECT_ID(N'dbo.repl_fn_xum_html_seetree') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_xum_html_seetree
GO
CREATE FUNCTION dbo.repl_fn_xum_html_seetree (@type nvarchar(50), @code nvarchar(50), @idglobal_clinic nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @name nvarchar(255) = (SELECT TOP 1 c.HH_DOC_NAME FROM dbo.HH_HISTORY_DOCUMENTS d
        LEFT JOIN dbo.HH_DOC_CODES c ON c.HH_DOC_CODE = d.HH_DOC_CODE WHERE d.DOCUM_CODE = @code);
    RETURN N'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><h1 id="type">' + ISNULL(@type, N'')
        + N'</h1><p id="code">' + ISNULL(@code, N'') + N'</p><p id="clinic">' + ISNULL(@idglobal_clinic, N'')
        + N'</p><p id="name">' + ISNULL(@name, N'') + N'</p></body></html>';
END
GO
IF OBJECT_ID(N'dbo.fnsys_html_documentPage') IS NOT NULL
    DROP FUNCTION dbo.fnsys_html_documentPage
GO
-- The page of a document-level listing: its title, the document and the clinic.
CREATE FUNCTION dbo.fnsys_html_documentPage (@title nvarchar(100), @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN N'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><h1 id="title">' + @title
        + N'</h1><p id="code">' + ISNULL(@docum_code, N'') + N'</p><p id="clinic">'
        + ISNULL(CAST(@idglobal_clinic AS nvarchar(50)), N'') + N'</p></body></html>';
END
GO
IF OBJECT_ID(N'dbo.pr_xumHTML_ListReferralsInDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumHTML_ListReferralsInDocument
GO
CREATE PROCEDURE dbo.pr_xumHTML_ListReferralsInDocument @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Направления документа', @docum_code, @idglobal_clinic) AS html;
END
GO
IF OBJECT_ID(N'dbo.pr_xumHTML_ListServicesInDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumHTML_ListServicesInDocument
GO
CREATE PROCEDURE dbo.pr_xumHTML_ListServicesInDocument @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Услуги документа', @docum_code, @idglobal_clinic) AS html;
END
GO
IF OBJECT_ID(N'dbo.pr_HTML_StatDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_StatDocument
GO
CREATE PROCEDURE dbo.pr_HTML_StatDocument @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Стационар', @docum_code, @idglobal_clinic) AS html;
END
GO
IF OBJECT_ID(N'dbo.pr_HTML_LabReestrDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_LabReestrDocument
GO
CREATE PROCEDURE dbo.pr_HTML_LabReestrDocument @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Лабораторный реестр', @docum_code, @idglobal_clinic) AS html;
END
GO
IF OBJECT_ID(N'dbo.pr_xumHTML_F2_SeeDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumHTML_F2_SeeDocument
GO
CREATE PROCEDURE dbo.pr_xumHTML_F2_SeeDocument @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Документ (каталог)', @docum_code, @idglobal_clinic) AS html;
END
GO
IF OBJECT_ID(N'dbo.pr_HTML_RecordToPriem') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_RecordToPriem
GO
CREATE PROCEDURE dbo.pr_HTML_RecordToPriem @idrrr uniqueidentifier, @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_html_documentPage(N'Запись на прием', CAST(@idrrr AS nvarchar(50)), @idglobal_clinic) AS html;
END
GO
-- The history of all visits of a card (own base) and of a group of animals (central base).
IF OBJECT_ID(N'dbo.fn_HTML_xum_VYPISKA') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_xum_VYPISKA
GO
CREATE FUNCTION dbo.fn_HTML_xum_VYPISKA (@idkart varchar(13))
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @rows nvarchar(max) = N'';
    SELECT @rows = @rows + N'<tr><td>' + d.DOCUM_CODE + N'</td><td>' + ISNULL(c.HH_DOC_NAME, N'') + N'</td></tr>'
    FROM dbo.HH_HISTORY_DOCUMENTS d LEFT JOIN dbo.HH_DOC_CODES c ON c.HH_DOC_CODE = d.HH_DOC_CODE
    WHERE d.IDKART = @idkart
    ORDER BY d.DatDoc, d.DOCUM_CODE;
    RETURN N'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><h1 id="title">История визитов</h1><p id="card">'
        + ISNULL(@idkart, N'') + N'</p><table>' + @rows + N'</table></body></html>';
END
GO
IF OBJECT_ID(N'dbo.pr_repl_getNew_Vypiska') IS NOT NULL
    DROP PROCEDURE dbo.pr_repl_getNew_Vypiska
GO
CREATE PROCEDURE dbo.pr_repl_getNew_Vypiska @grpet uniqueidentifier, @res nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @res = N'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><h1 id="title">История визитов группы</h1><p id="group">'
        + ISNULL(CAST(@grpet AS nvarchar(50)), N'') + N'</p></body></html>';
END
GO
-- The e-mail addresses of the owners of a group of animals (Pacients.idgr_pets), ";" between them.
IF OBJECT_ID(N'dbo.pr_get_list_emails_by_pets_group') IS NOT NULL
    DROP PROCEDURE dbo.pr_get_list_emails_by_pets_group
GO
CREATE PROCEDURE dbo.pr_get_list_emails_by_pets_group @idgr nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SET @idgr = UPPER(REPLACE(REPLACE(@idgr, N'{', N''), N'}', N''));
    DECLARE @mails nvarchar(max) = N'';
    SELECT @mails = @mails + CASE WHEN @mails = N'' THEN N'' ELSE N';' END + c.Email
    FROM dbo.Pacients p JOIN dbo.Clients c ON c.ID_Client = p.ID_Client
    WHERE CAST(p.idgr_pets AS nvarchar(50)) = @idgr AND c.Email IS NOT NULL AND c.Email <> N'';
    SELECT @mails AS emails;
END
GO
