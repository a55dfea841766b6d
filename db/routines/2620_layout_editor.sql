-- The layout editor of second-version kinds: the field list with its page filter and the hiding of the
-- fixed fields, the lists its field editor looks up (element types, book tables and their columns, the
-- kind's grouping elements, all pages of the kind), a field's norms as one text, the row writers of a
-- field description, the editor width of a field, a field's removal and the kind's format function.

-- A field's norms as one text: "min - max" of each norm, "; " between them.
IF OBJECT_ID(N'dbo.replsysFn_getListNormsOfField') IS NOT NULL
    DROP FUNCTION dbo.replsysFn_getListNormsOfField
GO
CREATE FUNCTION dbo.replsysFn_getListNormsOfField(@hh_doc_code nvarchar(10), @hh_namefield nvarchar(128))
RETURNS nvarchar(4000)
AS
BEGIN
    DECLARE @list nvarchar(4000);
    SELECT @list = ISNULL(@list + N'; ', N'') + ISNULL(CAST(minValue AS nvarchar(30)), N'') + N' - ' +
                   ISNULL(CAST(maxValue AS nvarchar(30)), N'')
    FROM dbo.cfg_lab_normpokas
    WHERE hh_doc_Code = @hh_doc_code AND hh_namefield = @hh_namefield;
    RETURN @list;
END
GO
-- Every field description of a kind, optionally of one page and without the fixed fields (DOCUM_CODE,
-- IDKART, idglobal_Clinic). Called with the kind alone it lists every field as before; a value kept for
-- a field in cfg_editor_fieldsOfDocument (the service documents') goes before the description's own.
IF OBJECT_ID(N'dbo.prsys_cfg_editor_SeeListFieldsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_SeeListFieldsOfDocument
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_SeeListFieldsOfDocument
    @hh_doc_code nvarchar(10),
    @isNotSeeSystemFields bit = 0,
    @idPageDocument nvarchar(150) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N' ' AS SRS, g.iscontrol, g.HH_DOC_CODE, g.HH_NAMEFIELD, g.isHaveNorms, g.idTypeNorms, g.HH_DISCRFIELD,
           t.[name] AS HH_TYPENAME, t.[name] AS FieldType, g.HH_SIZE, g.HH_KIND, g.HH_SPR, s.SS_CAPTION AS HH_N_SPR,
           g.HH_SPR_KEY, g.HH_SPR_LIST, s.SS_NAME AS HH_NT_SPR, g.HH_SPR_DOPPAR, g.HH_GETVALFROM, g.IDOBJ,
           CAST(ISNULL(g.HH_LINK, 0) AS bit) AS HH_LINK, g.IDDDDD, g.HH_TYPE,
           CAST(0 AS bit) AS isSelected, ISNULL(e.idPosition, g.idPosition) AS idPosition,
           ISNULL(e.idTypeElement, g.idTypeElement) AS idTypeElement,
           CAST(ISNULL(g.isHaveEdism, 0) AS bit) AS isHaveEdism, g.NameEdismLab,
           ISNULL(e.namef, p.namef) AS namef, g.idPageDocument, g.id_element, el.tx_caption AS element_caption,
           CAST(ISNULL(g.isNotSeeCaption, 0) AS bit) AS isNotSeeCaption,
           CAST(ISNULL(g.isNotPrint, 0) AS bit) AS isNotPrint, CAST(ISNULL(g.isSeeAlways, 0) AS bit) AS isSeeAlways,
           g.xLeftElement, g.xTopElement, g.xEditWidth, g.xEditHeight,
           dbo.replsysFn_getListNormsOfField(g.HH_DOC_CODE, g.HH_NAMEFIELD) AS ListNorms,
           CAST(NULL AS nvarchar(250)) AS PrimNorms
    FROM dbo.cfg_MKUSER_GLOBAL g
    LEFT JOIN dbo.systypes t ON t.xtype = g.HH_TYPE
    LEFT JOIN dbo.cfg_AA_SS_TABLES s ON s.SPR_CODE = g.HH_SPR
    LEFT JOIN dbo.cfg_editor_fieldsOfDocument e ON e.hh_doc_code = g.HH_DOC_CODE AND e.HH_NAMEFIELD = g.HH_NAMEFIELD
    LEFT JOIN dbo.cfg_mkn_newmodel p ON CAST(p.idf AS nvarchar(150)) = g.idPageDocument
    LEFT JOIN dbo.cfg_MKUSER_GLOBAL_Elements el ON el.id_element = g.id_element
    WHERE g.HH_DOC_CODE = @hh_doc_code
      AND (@idPageDocument IS NULL OR g.idPageDocument = @idPageDocument)
      AND (ISNULL(@isNotSeeSystemFields, 0) = 0
           OR g.HH_NAMEFIELD NOT IN (N'DOCUM_CODE', N'IDKART', N'idglobal_Clinic'))
    ORDER BY g.id;
END
GO
-- The element types of a field description.
IF OBJECT_ID(N'dbo.prsys_ListTYpeElement') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ListTYpeElement
GO
CREATE PROCEDURE dbo.prsys_ListTYpeElement
AS
BEGIN
    SET NOCOUNT ON;
    SELECT 0 AS idTypeElement, N'Простой текст' AS NameTypeElement
    UNION ALL SELECT 1, N'Поле данных'
    UNION ALL SELECT 2, N'Многострочный текст'
    UNION ALL SELECT 3, N'Справочник'
    UNION ALL SELECT 4, N'Флажок'
    ORDER BY idTypeElement;
END
GO
-- The reference-book tables a field can take its values from.
IF OBJECT_ID(N'dbo.prsys_ListSprTables') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ListSprTables
GO
CREATE PROCEDURE dbo.prsys_ListSprTables
AS
BEGIN
    SET NOCOUNT ON;
    SELECT SPR_CODE AS spr_code, SS_CAPTION AS ss_discr, SS_NAME AS ss_name
    FROM dbo.cfg_AA_SS_TABLES
    ORDER BY SS_CAPTION;
END
GO
-- The columns of a reference book's table, by its code.
IF OBJECT_ID(N'dbo.prsys_editor_getListFieldsOfSprTableBySprCode') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_getListFieldsOfSprTableBySprCode
GO
CREATE PROCEDURE dbo.prsys_editor_getListFieldsOfSprTableBySprCode
    @TabCode nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.COLUMN_NAME AS FieldName
    FROM INFORMATION_SCHEMA.COLUMNS c
    JOIN dbo.cfg_AA_SS_TABLES s ON s.SS_NAME = c.TABLE_NAME
    WHERE CAST(s.SPR_CODE AS nvarchar(150)) = @TabCode
    ORDER BY c.ORDINAL_POSITION;
END
GO
-- The grouping elements of a kind.
IF OBJECT_ID(N'dbo.prsys_cfg_editor_Spr_SeeListElementsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_Spr_SeeListElementsOfDocument
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_Spr_SeeListElementsOfDocument
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_element, tx_caption AS element_caption, name_element, idPageDocument, id_element_p
    FROM dbo.cfg_MKUSER_GLOBAL_Elements
    WHERE hh_doc_code = @hh_doc_code
    ORDER BY idPosition, tx_caption;
END
GO
-- The row writers of a field description, as the list frame's generic save calls them.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL
    @IDDDDD uniqueidentifier,
    @HH_DOC_CODE nvarchar(10),
    @HH_NAMEFIELD nvarchar(128),
    @HH_DISCRFIELD nvarchar(255),
    @idPosition int,
    @idPageDocument nvarchar(150),
    @id_element nvarchar(150),
    @isNotSeeCaption bit,
    @NameEdismLab nvarchar(50),
    @isHaveEdism bit,
    @isHaveNorms bit,
    @idTypeNorms int,
    @isNotPrint bit,
    @isSeeAlways bit,
    @xLeftElement int,
    @xTopElement int,
    @xEditWidth int,
    @xEditHeight int,
    @idTypeElement int,
    @HH_SPR int,
    @HH_SPR_KEY nvarchar(128),
    @HH_SPR_LIST nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_MKUSER_GLOBAL (IDDDDD, HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, idPosition, idPageDocument,
        id_element, isNotSeeCaption, NameEdismLab, isHaveEdism, isHaveNorms, idTypeNorms, isNotPrint, isSeeAlways,
        xLeftElement, xTopElement, xEditWidth, xEditHeight, idTypeElement, HH_SPR, HH_SPR_KEY, HH_SPR_LIST)
    VALUES (@IDDDDD, @HH_DOC_CODE, @HH_NAMEFIELD, @HH_DISCRFIELD, @idPosition, @idPageDocument, @id_element,
        @isNotSeeCaption, @NameEdismLab, @isHaveEdism, @isHaveNorms, @idTypeNorms, @isNotPrint, @isSeeAlways,
        @xLeftElement, @xTopElement, @xEditWidth, @xEditHeight, @idTypeElement, @HH_SPR, @HH_SPR_KEY, @HH_SPR_LIST);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL
    @IDDDDD uniqueidentifier,
    @HH_DISCRFIELD nvarchar(255),
    @idPosition int,
    @idPageDocument nvarchar(150),
    @id_element nvarchar(150),
    @isNotSeeCaption bit,
    @NameEdismLab nvarchar(50),
    @isHaveEdism bit,
    @isHaveNorms bit,
    @idTypeNorms int,
    @isNotPrint bit,
    @isSeeAlways bit,
    @xLeftElement int,
    @xTopElement int,
    @xEditWidth int,
    @xEditHeight int,
    @idTypeElement int,
    @HH_SPR int,
    @HH_SPR_KEY nvarchar(128),
    @HH_SPR_LIST nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_MKUSER_GLOBAL
       SET HH_DISCRFIELD = @HH_DISCRFIELD, idPosition = @idPosition, idPageDocument = @idPageDocument,
           id_element = @id_element, isNotSeeCaption = @isNotSeeCaption, NameEdismLab = @NameEdismLab,
           isHaveEdism = @isHaveEdism, isHaveNorms = @isHaveNorms, idTypeNorms = @idTypeNorms,
           isNotPrint = @isNotPrint, isSeeAlways = @isSeeAlways, xLeftElement = @xLeftElement,
           xTopElement = @xTopElement, xEditWidth = @xEditWidth, xEditHeight = @xEditHeight,
           idTypeElement = @idTypeElement, HH_SPR = @HH_SPR, HH_SPR_KEY = @HH_SPR_KEY, HH_SPR_LIST = @HH_SPR_LIST
     WHERE IDDDDD = @IDDDDD;
END
GO
-- One editor width for a field, in its description and on its pages.
IF OBJECT_ID(N'dbo.prsys_editor_set_with_element') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_set_with_element
GO
CREATE PROCEDURE dbo.prsys_editor_set_with_element
    @iddddd uniqueidentifier,
    @new_Width int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_doc_page_elements SET xEditWidth = @new_Width
     WHERE isDivCaption = 0 AND EXISTS (SELECT 1 FROM dbo.cfg_MKUSER_GLOBAL g WHERE g.IDDDDD = @iddddd
                                        AND g.HH_DOC_CODE = cfg_doc_page_elements.hh_doc_code
                                        AND g.HH_NAMEFIELD = cfg_doc_page_elements.hh_namefield);
    UPDATE dbo.cfg_MKUSER_GLOBAL SET xEditWidth = @new_Width WHERE IDDDDD = @iddddd;
END
GO
-- A field leaves the kind's layout: its description and its places on the pages (its column stays).
IF OBJECT_ID(N'dbo.prsys_editor_dellFieldFromLab2Document') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_dellFieldFromLab2Document
GO
CREATE PROCEDURE dbo.prsys_editor_dellFieldFromLab2Document
    @FieldName nvarchar(150),
    @hh_doc_Code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    IF @FieldName IN (N'DOCUM_CODE', N'IDKART', N'idglobal_Clinic') RETURN;
    DELETE FROM dbo.cfg_doc_page_elements WHERE hh_doc_code = @hh_doc_Code AND hh_namefield = @FieldName
                                            AND isDivCaption = 0;
    DELETE FROM dbo.cfg_MKUSER_GLOBAL WHERE HH_DOC_CODE = @hh_doc_Code AND HH_NAMEFIELD = @FieldName;
END
GO
-- The kind's format function: the visit documents build their JSON from the descriptions when they
-- read them; nothing is kept for a kind here.
IF OBJECT_ID(N'dbo.prsys_editor_create_Format2Function_JSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_create_Format2Function_JSON
GO
CREATE PROCEDURE dbo.prsys_editor_create_Format2Function_JSON
    @hh_doc_code nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code)
        RAISERROR(N'Документ не найден', 16, 1);
END
GO
