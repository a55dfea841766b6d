-- The catalogue pages of second-version document kinds: the kind's page groups (rows of cfg_mkn_newmodel
-- under the kind's IDGUID), the pages of a group (rows under the group's idf) and the elements of one page
-- (cfg_doc_page_elements), the DIV headers first, then in the designer's order. The document's global code
-- is taken for the future values of a document and does not change the rows.
IF OBJECT_ID(N'dbo.prsys_SeelistPagesOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeelistPagesOfDocument
GO
CREATE PROCEDURE dbo.prsys_SeelistPagesOfDocument
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.namef, CAST(m.idf AS nvarchar(50)) AS idf, ISNULL(m.isdefault, 0) AS isdefault
    FROM dbo.cfg_mkn_newmodel m
    JOIN dbo.cfg_HH_DOC_CODES k ON k.IDGUID = m.idf_p
    WHERE k.HH_DOC_CODE = @hh_doc_code
    ORDER BY m.id;
END
GO
IF OBJECT_ID(N'dbo.prsys_SeelistPagesDetailsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeelistPagesDetailsOfDocument
GO
CREATE PROCEDURE dbo.prsys_SeelistPagesDetailsOfDocument
    @myIDGUID uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.namef, CAST(m.idf AS nvarchar(50)) AS idf, ISNULL(m.isdefault, 0) AS isdefault
    FROM dbo.cfg_mkn_newmodel m
    WHERE m.idf_p = @myIDGUID
    ORDER BY m.id;
END
GO
IF OBJECT_ID(N'dbo.prsys_cfg_getListComponentsOfDocumentOnPage') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_getListComponentsOfDocumentOnPage
GO
CREATE PROCEDURE dbo.prsys_cfg_getListComponentsOfDocumentOnPage
    @hh_doc_code nvarchar(10),
    @idPageDocument uniqueidentifier,
    @gl_docum_code uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT e.isDivCaption, ISNULL(e.id_element, N'') AS id_element, e.idTypeElement, e.hh_discrfield,
           ISNULL(e.is_not_see_caption, 0) AS is_not_see_caption, ISNULL(e.ishaveEdism, 0) AS ishaveEdism,
           e.NameEdismLab, e.idPosition, e.hh_namefield, ISNULL(e.isHaveNorms, 0) AS isHaveNorms, e.minValue,
           e.maxValue, e.hh_spr, e.hh_spr_key, e.hh_spr_list, e.xLeftElement, e.xTopElement, e.xEditWidth,
           e.xEditHeight
    FROM dbo.cfg_doc_page_elements e
    WHERE e.hh_doc_code = @hh_doc_code AND e.idPageDocument = @idPageDocument
    ORDER BY e.isDivCaption DESC, e.idPosition;
END
GO
