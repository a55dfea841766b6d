-- The HTML page of one document as the designer's preview shows it: the kind's name (its markup
-- characters escaped) and the document's date. The third argument (the view) is taken for the callers'
-- sake; every view gives the same page.
IF OBJECT_ID(N'dbo.repl_fn_HTML_Document') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_HTML_Document
GO
CREATE FUNCTION dbo.repl_fn_HTML_Document(@DOCUM_CODE nvarchar(50), @idglobal_clinic uniqueidentifier,
                                          @idView nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @name nvarchar(255), @date datetime;
    SELECT @name = k.HH_DOC_NAME, @date = d.DatDoc
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.cfg_HH_DOC_CODES k ON k.HH_DOC_CODE = d.HH_DOC_CODE
    WHERE d.docum_code = @DOCUM_CODE AND d.idglobal_clinic = @idglobal_clinic;
    RETURN N'<html><head><meta charset="utf-8"></head><body><h3>' + REPLACE(REPLACE(REPLACE(ISNULL(@name, N''), N'&', N'&amp;'), N'<', N'&lt;'), N'>', N'&gt;') + N'</h3><p>' +
           ISNULL(CONVERT(nvarchar(10), @date, 104), N'') + N'</p></body></html>';
END
GO
