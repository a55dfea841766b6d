-- The functions the generated print functions of the document kinds call, and the test the generator
-- makes before it writes CREATE or ALTER.

-- 1: the object must be created; 2: it exists.
IF OBJECT_ID(N'dbo.fn_checkObjInBase') IS NOT NULL
    DROP FUNCTION dbo.fn_checkObjInBase
GO
CREATE FUNCTION dbo.fn_checkObjInBase (@name nvarchar(400))
RETURNS int
AS
BEGIN
    IF OBJECT_ID(@name) IS NULL RETURN 1;
    RETURN 2;
END
GO
-- A date as the prints show it: dd.mm.yyyy; NULL stays NULL.
IF OBJECT_ID(N'dbo.fn_DataToString') IS NOT NULL
    DROP FUNCTION dbo.fn_DataToString
GO
CREATE FUNCTION dbo.fn_DataToString (@value datetime)
RETURNS nvarchar(10)
AS
BEGIN
    IF @value IS NULL RETURN NULL;
    RETURN CONVERT(nvarchar(10), @value, 104);
END
GO
-- A yes/no value as the prints show it.
IF OBJECT_ID(N'dbo.fn_GetBoolToString') IS NOT NULL
    DROP FUNCTION dbo.fn_GetBoolToString
GO
CREATE FUNCTION dbo.fn_GetBoolToString (@value bit)
RETURNS nvarchar(3)
AS
BEGIN
    IF @value IS NULL RETURN NULL;
    IF @value = 1 RETURN N'Да';
    RETURN N'Нет';
END
GO
-- A block of an HTML template kept in its own formatting: the part before, the body and the part after.
IF OBJECT_ID(N'dbo.fn_html_mkrtu') IS NOT NULL
    DROP FUNCTION dbo.fn_html_mkrtu
GO
CREATE FUNCTION dbo.fn_html_mkrtu (@pred nvarchar(max), @telo nvarchar(max), @post nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN ISNULL(@pred, N'') + ISNULL(@telo, N'') + ISNULL(@post, N'');
END
GO
-- The caption of a kind (the dispatchers' text for a document without a function of its own).
IF OBJECT_ID(N'dbo.fn_mkn_getDocumNameByCode') IS NOT NULL
    DROP FUNCTION dbo.fn_mkn_getDocumNameByCode
GO
CREATE FUNCTION dbo.fn_mkn_getDocumNameByCode (@code nvarchar(50))
RETURNS nvarchar(250)
AS
BEGIN
    RETURN (SELECT TOP 1 HH_DOC_NAME FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @code);
END
GO
-- The text the database appends below recommendations, kept as the row "RECOM_BOTTOM" of the prints'
-- settings.
IF OBJECT_ID(N'dbo.prsys_editor_getRecomendBottomText') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_getRecomendBottomText
GO
CREATE PROCEDURE dbo.prsys_editor_getRecomendBottomText (@txtAdd nvarchar(max) OUTPUT)
AS
BEGIN
    SET NOCOUNT ON;
    SET @txtAdd = (SELECT TOP 1 HTML_TEXT FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR = N'RECOM_BOTTOM');
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_EditBottmHtmlRecomendations') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_EditBottmHtmlRecomendations
GO
CREATE PROCEDURE dbo.prsys_editor_EditBottmHtmlRecomendations (@htmlTxt nvarchar(max))
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR = N'RECOM_BOTTOM')
        UPDATE dbo.cfg_AA_HTML_PARS SET HTML_TEXT = @htmlTxt WHERE IDHTML_PAR = N'RECOM_BOTTOM';
    ELSE
        INSERT INTO dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_TEXT) VALUES (N'RECOM_BOTTOM', @htmlTxt);
END
GO
