-- The page canvas of second-version kinds in the designer: an element's place and editor size saved
-- where the canvas reads them (the page's element rows) and in the field's description.
IF OBJECT_ID(N'dbo.prsys_editor_SetXYOfElementInDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_SetXYOfElementInDocument
GO
CREATE PROCEDURE dbo.prsys_editor_SetXYOfElementInDocument
    @hh_doc_code nvarchar(50),
    @FieldName nvarchar(150),
    @xLeftElement int,
    @xTopElement int,
    @xEditWidth int,
    @xEditHeight int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_doc_page_elements
       SET xLeftElement = @xLeftElement, xTopElement = @xTopElement, xEditWidth = @xEditWidth,
           xEditHeight = @xEditHeight
     WHERE hh_doc_code = @hh_doc_code AND hh_namefield = @FieldName AND isDivCaption = 0;
    UPDATE dbo.cfg_MKUSER_GLOBAL
       SET xLeftElement = @xLeftElement, xTopElement = @xTopElement, xEditWidth = @xEditWidth,
           xEditHeight = @xEditHeight
     WHERE HH_DOC_CODE = @hh_doc_code AND HH_NAMEFIELD = @FieldName;
END
GO
