-- The answers' counts of a question for its pie chart; the layout editor's side lists: the notes of a
-- field by species, the ages of the species, the configuration reference books and their columns, the
-- norms of a field with their age; the grouping elements of a kind with their positions.
IF OBJECT_ID(N'dbo.fn_tab_Data_for_Char_AnketaVopros') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_Data_for_Char_AnketaVopros
GO
-- One row per answer of the question in its order; CNT is NULL for an answer nobody gave.
CREATE FUNCTION dbo.fn_tab_Data_for_Char_AnketaVopros (@id_vopros uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT TOP (2147483647) o.text_otvet, c.CNT
    FROM dbo.xum_anketa_otvet o
    LEFT JOIN (SELECT id_otvet, COUNT(*) AS CNT FROM dbo.xum_anketa_otvet_client GROUP BY id_otvet) c
        ON c.id_otvet = o.id_otvet
    WHERE o.id_vopros = @id_vopros
    ORDER BY o.pn, o.text_otvet
)
GO
-- ---- species and their ages
IF OBJECT_ID(N'dbo.prsys_seeListVids') IS NOT NULL
    DROP PROCEDURE dbo.prsys_seeListVids
GO
CREATE PROCEDURE dbo.prsys_seeListVids
AS
BEGIN
    SET NOCOUNT ON;
    SELECT Id_vid AS id_vid, Vid_name FROM dbo.xum_sp_Pets_vid WHERE ISNULL(gl_isdell, 0) = 0 ORDER BY Vid_name;
END
GO
IF OBJECT_ID(N'dbo.prsys_petsageSpr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_petsageSpr
GO
CREATE PROCEDURE dbo.prsys_petsageSpr
AS
BEGIN
    SET NOCOUNT ON;
    SELECT nAge AS idAge, NameAge, id_vid FROM dbo.xum_sp_petsages ORDER BY NameAge;
END
GO
IF OBJECT_ID(N'dbo.prsys_listSprAgesOfVids') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listSprAgesOfVids
GO
CREATE PROCEDURE dbo.prsys_listSprAgesOfVids
AS
BEGIN
    SET NOCOUNT ON;
    SELECT a.idage, a.id_vid, v.Vid_name, a.NameAge, a.StartDays AS startDays, a.StopDays AS stopDays
    FROM dbo.xum_sp_petsages a LEFT JOIN dbo.xum_sp_Pets_vid v ON v.Id_vid = a.id_vid
    ORDER BY v.Vid_name, a.StartDays;
END
GO
IF OBJECT_ID(N'dbo.prsys_sel_xum_sp_petsages') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sel_xum_sp_petsages
GO
CREATE PROCEDURE dbo.prsys_sel_xum_sp_petsages
    @idage uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idage, id_vid, NameAge, StartDays, StopDays FROM dbo.xum_sp_petsages WHERE idage = @idage;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_xum_sp_petsages') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_xum_sp_petsages
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_xum_sp_petsages
    @idage uniqueidentifier,
    @id_vid int,
    @NameAge nvarchar(150),
    @StartDays int,
    @StopDays int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.xum_sp_petsages (idage, id_vid, NameAge, StartDays, StopDays)
    VALUES (@idage, @id_vid, @NameAge, @StartDays, @StopDays);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_xum_sp_petsages') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_xum_sp_petsages
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_xum_sp_petsages
    @idage uniqueidentifier,
    @id_vid int,
    @NameAge nvarchar(150),
    @StartDays int,
    @StopDays int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.xum_sp_petsages SET id_vid = @id_vid, NameAge = @NameAge, StartDays = @StartDays, StopDays = @StopDays
    WHERE idage = @idage;
END
GO
-- ---- the notes of a field by species
IF OBJECT_ID(N'dbo.prsys_listSpr_lab_normpokprim') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listSpr_lab_normpokprim
GO
CREATE PROCEDURE dbo.prsys_listSpr_lab_normpokprim
    @hh_doc_code nvarchar(10),
    @hh_namefield nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idnormpokprim, p.hh_doc_Code, p.hh_namefield, p.gl_id_vid, v.Vid_name, p.textprim
    FROM dbo.cfg_lab_normpokprim p LEFT JOIN dbo.xum_sp_Pets_vid v ON v.Id_vid = p.gl_id_vid
    WHERE p.hh_doc_Code = @hh_doc_code AND p.hh_namefield = @hh_namefield
    ORDER BY v.Vid_name;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_cfg_lab_normpokprim') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_cfg_lab_normpokprim
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_cfg_lab_normpokprim
    @idnormpokprim uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idnormpokprim, hh_doc_Code, hh_namefield, gl_id_vid, textprim FROM dbo.cfg_lab_normpokprim
    WHERE idnormpokprim = @idnormpokprim;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_lab_normpokprim') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_lab_normpokprim
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_lab_normpokprim
    @idnormpokprim uniqueidentifier,
    @hh_doc_Code nvarchar(10),
    @hh_namefield nvarchar(128),
    @gl_id_vid int,
    @textprim nvarchar(2000)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_lab_normpokprim (idnormpokprim, hh_doc_Code, hh_namefield, gl_id_vid, textprim)
    VALUES (@idnormpokprim, @hh_doc_Code, @hh_namefield, @gl_id_vid, @textprim);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_lab_normpokprim') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_lab_normpokprim
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_lab_normpokprim
    @idnormpokprim uniqueidentifier,
    @hh_doc_Code nvarchar(10),
    @hh_namefield nvarchar(128),
    @gl_id_vid int,
    @textprim nvarchar(2000)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_lab_normpokprim SET gl_id_vid = @gl_id_vid, textprim = @textprim WHERE idnormpokprim = @idnormpokprim;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_lab_normpokprim') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_lab_normpokprim
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_lab_normpokprim
    @idnormpokprim uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_lab_normpokprim WHERE idnormpokprim = @idnormpokprim;
END
GO
-- ---- the norms of a field, with the name of their age
IF OBJECT_ID(N'dbo.prsys_lab_seeListRefsDataNorms') IS NOT NULL
    DROP PROCEDURE dbo.prsys_lab_seeListRefsDataNorms
GO
CREATE PROCEDURE dbo.prsys_lab_seeListRefsDataNorms
    @hh_doc_code nvarchar(10),
    @hh_namefield nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT n.*, v.Vid_name, a.NameAge
    FROM dbo.cfg_lab_normpokas n
    LEFT JOIN dbo.xum_sp_Pets_vid v ON v.Id_vid = n.gl_id_vid
    LEFT JOIN dbo.xum_sp_petsages a ON a.nAge = n.idAge
    WHERE n.hh_doc_Code = @hh_doc_code AND n.hh_namefield = @hh_namefield ORDER BY v.Vid_name, a.StartDays;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_lab_normpokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_lab_normpokas
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_lab_normpokas
    @idnormpok uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_lab_normpokas WHERE idnormpok = @idnormpok;
END
GO
-- ---- the configuration reference books
IF OBJECT_ID(N'dbo.prsys_editor_SeeListUsercfgSprav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_SeeListUsercfgSprav
GO
CREATE PROCEDURE dbo.prsys_editor_SeeListUsercfgSprav
AS
BEGIN
    SET NOCOUNT ON;
    SELECT SS_DISCR, SS_NAME, SPR_CODE, IDPR FROM dbo.cfg_AA_SS_TABLES ORDER BY SS_DISCR, SS_NAME;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_AA_SS_TABLES') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_AA_SS_TABLES
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_AA_SS_TABLES
    @SS_NAME nvarchar(128),
    @SS_DISCR nvarchar(255)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_AA_SS_TABLES SET SS_DISCR = @SS_DISCR WHERE SS_NAME = @SS_NAME;
END
GO
-- A new book: its table cfg_usr_spr_<code> with ID_<table> (key) and N_<table> (the text), registered
-- under the caption.
IF OBJECT_ID(N'dbo.prsys_editor_addNewUserSpravochnik') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_addNewUserSpravochnik
GO
CREATE PROCEDURE dbo.prsys_editor_addNewUserSpravochnik
    @newCaptionSprav nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code int = (SELECT ISNULL(MAX(SPR_CODE), 0) + 1 FROM dbo.cfg_AA_SS_TABLES);
    DECLARE @tableName nvarchar(128) = N'cfg_usr_spr_' + CAST(@code AS nvarchar(20));
    DECLARE @sql nvarchar(max) = N'CREATE TABLE [dbo].' + QUOTENAME(@tableName) + N' (' + QUOTENAME(N'ID_' + @tableName)
        + N' int NOT NULL PRIMARY KEY, ' + QUOTENAME(N'N_' + @tableName) + N' nvarchar(255) NULL)';
    EXEC (@sql);
    INSERT INTO dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_CAPTION, SS_DISCR, IDPR)
    VALUES (@code, @tableName, @newCaptionSprav, @newCaptionSprav, 1);
END
GO
-- Drops a book the editor made, with its table; any other book is refused.
IF OBJECT_ID(N'dbo.prsys_dropUserSpr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dropUserSpr
GO
CREATE PROCEDURE dbo.prsys_dropUserSpr
    @spr_code int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @tableName nvarchar(128) = (SELECT SS_NAME FROM dbo.cfg_AA_SS_TABLES WHERE SPR_CODE = @spr_code AND IDPR = 1);
    IF @tableName IS NULL OR dbo.fn_editor_IsIdentifier(@tableName) = 0
    BEGIN
        RAISERROR(N'Справочник %d не создан редактором и не удаляется', 16, 1, @spr_code);
        RETURN;
    END
    IF OBJECT_ID(N'dbo.' + @tableName) IS NOT NULL
    BEGIN
        DECLARE @sql nvarchar(max) = N'DROP TABLE [dbo].' + QUOTENAME(@tableName);
        EXEC (@sql);
    END
    DELETE FROM dbo.cfg_AA_SS_TABLES WHERE SPR_CODE = @spr_code;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_SeeListUsercfgSpravFields') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_SeeListUsercfgSpravFields
GO
CREATE PROCEDURE dbo.prsys_editor_SeeListUsercfgSpravFields
    @ss_name nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT COLUMN_NAME AS SS_FIELD, CAST(NULL AS nvarchar(150)) AS SS_RUS, CAST(1 AS bit) AS Visible, 100 AS WIDTH,
           ORDINAL_POSITION AS Track
    FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @ss_name ORDER BY ORDINAL_POSITION;
END
GO
-- ---- the grouping elements of a kind
IF OBJECT_ID(N'dbo.prsys_cfg_editor_SeeListElementsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_SeeListElementsOfDocument
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_SeeListElementsOfDocument
    @hh_doc_code nvarchar(10),
    @idPageDocument uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT e.id_element, e.hh_doc_code, e.name_element, e.tx_caption, e.idPageDocument, e.idPosition, e.xLeftElement,
           e.xTopElement, e.xWidthElement, e.xHeightElement, e.id_element_p, p.namef,
           (SELECT COUNT(*) FROM dbo.cfg_MKUSER_GLOBAL g WHERE g.id_element = e.id_element) AS count_details,
           (SELECT COUNT(*) FROM dbo.cfg_MKUSER_GLOBAL_Elements c WHERE c.id_element_p = e.id_element) AS count_childs,
           CAST(CASE WHEN e.id_element_p IS NULL THEN 0 ELSE 1 END AS bit) AS is_have_parent
    FROM dbo.cfg_MKUSER_GLOBAL_Elements e
    LEFT JOIN dbo.cfg_MKN_NEWMODEL p ON CAST(p.idf AS nvarchar(150)) = e.idPageDocument
    WHERE e.hh_doc_code = @hh_doc_code
      AND (@idPageDocument IS NULL OR e.idPageDocument = CAST(@idPageDocument AS nvarchar(150)))
    ORDER BY e.idPosition, e.name_element;
END
GO
IF OBJECT_ID(N'dbo.prsys_SeeAllElementsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeAllElementsOfDocument
GO
CREATE PROCEDURE dbo.prsys_SeeAllElementsOfDocument
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_element, name_element AS name_f_element FROM dbo.cfg_MKUSER_GLOBAL_Elements
    WHERE hh_doc_code = @hh_doc_code ORDER BY idPosition, name_element;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_cfg_MKUSER_GLOBAL_Elements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_cfg_MKUSER_GLOBAL_Elements
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_cfg_MKUSER_GLOBAL_Elements
    @id_element uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_element, hh_doc_code, name_element, tx_caption, idPageDocument, idPosition, xLeftElement, xTopElement,
           xWidthElement, xHeightElement, CAST(StyleElement AS nvarchar(max)) AS StyleElement, id_element_p
    FROM dbo.cfg_MKUSER_GLOBAL_Elements WHERE id_element = CAST(@id_element AS nvarchar(150));
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL_Elements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL_Elements
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_MKUSER_GLOBAL_Elements
    @id_element nvarchar(150),
    @hh_doc_code nvarchar(10),
    @name_element nvarchar(50),
    @tx_caption nvarchar(150),
    @idPageDocument nvarchar(150),
    @idPosition int,
    @xLeftElement int,
    @xTopElement int,
    @xWidthElement int,
    @xHeightElement int,
    @StyleElement nvarchar(max),
    @id_element_p nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_MKUSER_GLOBAL_Elements (id_element, hh_doc_code, name_element, tx_caption, idPageDocument,
        idPosition, xLeftElement, xTopElement, xWidthElement, xHeightElement, StyleElement, id_element_p)
    VALUES (@id_element, @hh_doc_code, @name_element, @tx_caption, @idPageDocument, @idPosition, @xLeftElement,
        @xTopElement, @xWidthElement, @xHeightElement, CAST(@StyleElement AS varbinary(max)), @id_element_p);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL_Elements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL_Elements
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_MKUSER_GLOBAL_Elements
    @id_element nvarchar(150),
    @hh_doc_code nvarchar(10),
    @name_element nvarchar(50),
    @tx_caption nvarchar(150),
    @idPageDocument nvarchar(150),
    @idPosition int,
    @xLeftElement int,
    @xTopElement int,
    @xWidthElement int,
    @xHeightElement int,
    @StyleElement nvarchar(max),
    @id_element_p nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_MKUSER_GLOBAL_Elements
       SET name_element = @name_element, tx_caption = @tx_caption, idPageDocument = @idPageDocument,
           idPosition = @idPosition, xLeftElement = @xLeftElement, xTopElement = @xTopElement,
           xWidthElement = @xWidthElement, xHeightElement = @xHeightElement,
           StyleElement = CAST(@StyleElement AS varbinary(max)), id_element_p = @id_element_p
     WHERE id_element = @id_element;
END
GO
-- An element's children point at no element any more once it is gone; its fields leave it too.
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_MKUSER_GLOBAL_Elements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_MKUSER_GLOBAL_Elements
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_MKUSER_GLOBAL_Elements
    @id_element uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id nvarchar(150) = CAST(@id_element AS nvarchar(150));
    UPDATE dbo.cfg_MKUSER_GLOBAL_Elements SET id_element_p = NULL WHERE id_element_p = @id;
    UPDATE dbo.cfg_MKUSER_GLOBAL SET id_element = NULL WHERE id_element = @id;
    DELETE FROM dbo.cfg_MKUSER_GLOBAL_Elements WHERE id_element = @id;
END
GO
-- The children of an element placed inside it, one under another in their order: left by delta_x, each
-- below the previous by delta_y.
IF OBJECT_ID(N'dbo.prsys_editor_calc_XY_editByDivGroup') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_calc_XY_editByDivGroup
GO
CREATE PROCEDURE dbo.prsys_editor_calc_XY_editByDivGroup
    @idPageDocument uniqueidentifier,
    @id_element uniqueidentifier,
    @delta_x int,
    @delta_y int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id nvarchar(150) = CAST(@id_element AS nvarchar(150));
    DECLARE @x int, @y int;
    SELECT @x = ISNULL(xLeftElement, 0) + @delta_x, @y = ISNULL(xTopElement, 0) + ISNULL(xHeightElement, 0) + @delta_y
    FROM dbo.cfg_MKUSER_GLOBAL_Elements WHERE id_element = @id;
    IF @x IS NULL RETURN;
    UPDATE c SET xLeftElement = @x,
        xTopElement = @y + ISNULL((SELECT SUM(ISNULL(b.xHeightElement, 0) + @delta_y) FROM dbo.cfg_MKUSER_GLOBAL_Elements b
                                   WHERE b.id_element_p = @id AND ISNULL(b.idPosition, 0) < ISNULL(c.idPosition, 0)), 0)
    FROM dbo.cfg_MKUSER_GLOBAL_Elements c WHERE c.id_element_p = @id;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_calc_XY_editByDivGroup_forPage') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_calc_XY_editByDivGroup_forPage
GO
CREATE PROCEDURE dbo.prsys_editor_calc_XY_editByDivGroup_forPage
    @idPageDocument uniqueidentifier,
    @delta_x int,
    @delta_y int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @page nvarchar(150) = CAST(@idPageDocument AS nvarchar(150));
    DECLARE @id nvarchar(150) = (SELECT TOP 1 id_element FROM dbo.cfg_MKUSER_GLOBAL_Elements
                                 WHERE idPageDocument = @page ORDER BY id_element);
    WHILE @id IS NOT NULL
    BEGIN
        DECLARE @element uniqueidentifier = CAST(@id AS uniqueidentifier);
        EXEC dbo.prsys_editor_calc_XY_editByDivGroup @idPageDocument, @element, @delta_x, @delta_y;
        SET @id = (SELECT TOP 1 id_element FROM dbo.cfg_MKUSER_GLOBAL_Elements
                   WHERE idPageDocument = @page AND id_element > @id ORDER BY id_element);
    END
END
GO
