-- The document type designer's procedures: creating a kind with its page root, the hot list, the field
-- descriptions and the kind's data table (new columns and reference fields with their names checked, the
-- generated row procedures of the table), the service information and the reference values of a kind as
-- JSON texts (built by hand: FOR JSON is not used), the monitoring indicators, the reference books of the
-- element properties and the norms of a field.
--
-- Names that go into DDL are checked by dbo.fn_editor_IsIdentifier: Latin letters, digits and "_", not
-- starting with a digit, 1 to 128 characters; they are written in brackets with "]" doubled (QUOTENAME).

IF OBJECT_ID(N'dbo.fn_editor_IsIdentifier') IS NOT NULL
    DROP FUNCTION dbo.fn_editor_IsIdentifier
GO
CREATE FUNCTION dbo.fn_editor_IsIdentifier (@name nvarchar(4000))
RETURNS bit
AS
BEGIN
    IF @name IS NULL OR LEN(@name) = 0 OR LEN(@name) > 128 OR DATALENGTH(@name) <> 2 * LEN(@name) RETURN 0;
    IF PATINDEX(N'%[^ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_]%', @name) > 0 RETURN 0;
    IF PATINDEX(N'[0123456789]%', @name) > 0 RETURN 0;
    RETURN 1;
END
GO
-- A text as a JSON string (quotes included); NULL as null.
IF OBJECT_ID(N'dbo.fn_editor_JsonText') IS NOT NULL
    DROP FUNCTION dbo.fn_editor_JsonText
GO
CREATE FUNCTION dbo.fn_editor_JsonText (@text nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    IF @text IS NULL RETURN N'null';
    RETURN N'"' + REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(@text, N'\', N'\\'), N'"', N'\"'), NCHAR(13), N'\r'),
                                  NCHAR(10), N'\n'), NCHAR(9), N'\t') + N'"';
END
GO
-- The type of a column as it is declared: "varchar(19)", "numeric(12,3)", "nvarchar(max)", "int".
IF OBJECT_ID(N'dbo.fn_getfieldTypeSize') IS NOT NULL
    DROP FUNCTION dbo.fn_getfieldTypeSize
GO
CREATE FUNCTION dbo.fn_getfieldTypeSize (@table nvarchar(128), @column nvarchar(128))
RETURNS nvarchar(150)
AS
BEGIN
    DECLARE @t nvarchar(150);
    SELECT @t = DATA_TYPE + CASE
        WHEN DATA_TYPE IN (N'char', N'varchar', N'nchar', N'nvarchar', N'binary', N'varbinary')
            THEN N'(' + CASE WHEN CHARACTER_MAXIMUM_LENGTH = -1 THEN N'max'
                             ELSE CAST(CHARACTER_MAXIMUM_LENGTH AS nvarchar(20)) END + N')'
        WHEN DATA_TYPE IN (N'numeric', N'decimal')
            THEN N'(' + CAST(NUMERIC_PRECISION AS nvarchar(20)) + N',' + CAST(NUMERIC_SCALE AS nvarchar(20)) + N')'
        ELSE N'' END
    FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @table AND COLUMN_NAME = @column;
    RETURN @t;
END
GO

-- A new kind: its row (a user kind in use, with its data table's name and a page tree) and the page root.
IF OBJECT_ID(N'dbo.prcfg_pr_MakeNewDocument') IS NOT NULL
    DROP PROCEDURE dbo.prcfg_pr_MakeNewDocument
GO
CREATE PROCEDURE dbo.prcfg_pr_MakeNewDocument
    @groupid int,
    @hh_doc_code nvarchar(10),
    @captionDocument nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF dbo.fn_editor_IsIdentifier(@hh_doc_code) = 0
    BEGIN
        RAISERROR(N'Код документа "%s": допустимы латинские буквы, цифры и "_", не с цифры', 16, 1, @hh_doc_code);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code)
    BEGIN
        RAISERROR(N'Документ с кодом %s уже существует', 16, 1, @hh_doc_code);
        RETURN;
    END
    DECLARE @root uniqueidentifier = newid();
    DECLARE @table nvarchar(128) = N'doc_' + @hh_doc_code;
    BEGIN TRANSACTION;
    INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, IDGR_DOC, isus, IsUser, EnableDo, TNN, mTableName,
                                      IDGR, IDGUID, CNTFIELDS, idFormVersion)
    VALUES (@hh_doc_code, @captionDocument, @groupid, 1, 1, 1, @table, @table, 1, @root, 0, 1);
    INSERT INTO dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault)
    VALUES (@root, NULL, @captionDocument, 1, 1, 0, 0);
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prcfg_pr_Insert_HH_DOC_CODES_HOTLIST') IS NOT NULL
    DROP PROCEDURE dbo.prcfg_pr_Insert_HH_DOC_CODES_HOTLIST
GO
CREATE PROCEDURE dbo.prcfg_pr_Insert_HH_DOC_CODES_HOTLIST
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES_HOTLIST WHERE HH_DOC_CODE = @hh_doc_code)
       AND EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code)
        INSERT INTO dbo.cfg_HH_DOC_CODES_HOTLIST (HH_DOC_CODE) VALUES (@hh_doc_code);
END
GO

-- The service information of a kind: its switches as one JSON object, and the upload that writes them back.
IF OBJECT_ID(N'dbo.prsys_editor_getDocumentBaseData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_getDocumentBaseData
GO
CREATE PROCEDURE dbo.prsys_editor_getDocumentBaseData
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'{"HH_DOC_CODE":' + dbo.fn_editor_JsonText(HH_DOC_CODE)
        + N',"HH_DOC_NAME":' + dbo.fn_editor_JsonText(HH_DOC_NAME)
        + N',"HH_DOC_CONTEXT":' + dbo.fn_editor_JsonText(HH_DOC_CONTEXT)
        + N',"EnableDo":' + ISNULL(CAST(CAST(EnableDo AS int) AS nvarchar(10)), N'null')
        + N',"H_DIAGNOS":' + ISNULL(CAST(CAST(H_DIAGNOS AS int) AS nvarchar(10)), N'null')
        + N',"H_PRINT":' + ISNULL(CAST(CAST(H_PRINT AS int) AS nvarchar(10)), N'null')
        + N',"H_NAPRAV":' + ISNULL(CAST(CAST(H_NAPRAV AS int) AS nvarchar(10)), N'null')
        + N',"H_USLUG":' + ISNULL(CAST(CAST(H_USLUG AS int) AS nvarchar(10)), N'null')
        + N',"H_BILLS":' + ISNULL(CAST(CAST(H_BILLS AS int) AS nvarchar(10)), N'null')
        + N',"H_RECOMEND":' + ISNULL(CAST(CAST(H_RECOMEND AS int) AS nvarchar(10)), N'null')
        + N',"H_VACTIN":' + ISNULL(CAST(CAST(H_VACTIN AS int) AS nvarchar(10)), N'null')
        + N',"IDOTCHET":' + ISNULL(CAST(IDOTCHET AS nvarchar(20)), N'null')
        + N'}' AS DocumentBaseData
    FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_setDocumentBaseData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_setDocumentBaseData
GO
CREATE PROCEDURE dbo.prsys_editor_setDocumentBaseData
    @idquery uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @text nvarchar(max);
    SELECT @text = CAST(CAST(sq_query AS varchar(max)) AS nvarchar(max)) FROM dbo.tmp_query_results WHERE idquery = @idquery;
    IF @text IS NULL OR ISJSON(@text) = 0
    BEGIN
        RAISERROR(N'Служебная информация документа не прочитана', 16, 1);
        RETURN;
    END
    DECLARE @code nvarchar(10) = JSON_VALUE(@text, N'$.HH_DOC_CODE');
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @code)
    BEGIN
        RAISERROR(N'Документ %s не найден', 16, 1, @code);
        RETURN;
    END
    UPDATE dbo.cfg_HH_DOC_CODES SET
        HH_DOC_NAME = JSON_VALUE(@text, N'$.HH_DOC_NAME'),
        HH_DOC_CONTEXT = JSON_VALUE(@text, N'$.HH_DOC_CONTEXT'),
        EnableDo = CAST(JSON_VALUE(@text, N'$.EnableDo') AS int),
        H_DIAGNOS = CAST(JSON_VALUE(@text, N'$.H_DIAGNOS') AS int),
        H_PRINT = CAST(JSON_VALUE(@text, N'$.H_PRINT') AS int),
        H_NAPRAV = CAST(JSON_VALUE(@text, N'$.H_NAPRAV') AS int),
        H_USLUG = CAST(JSON_VALUE(@text, N'$.H_USLUG') AS int),
        H_BILLS = CAST(JSON_VALUE(@text, N'$.H_BILLS') AS int),
        H_RECOMEND = CAST(JSON_VALUE(@text, N'$.H_RECOMEND') AS int),
        H_VACTIN = CAST(JSON_VALUE(@text, N'$.H_VACTIN') AS int),
        IDOTCHET = CAST(JSON_VALUE(@text, N'$.IDOTCHET') AS int)
    WHERE HH_DOC_CODE = @code;
    DELETE FROM dbo.tmp_query_results WHERE idquery = @idquery;
END
GO
-- The values of the user reference books that the kind's fields are bound to, as a JSON array.
IF OBJECT_ID(N'dbo.prsys_editor_ExportAllSpravValuesOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_ExportAllSpravValuesOfDocument
GO
CREATE PROCEDURE dbo.prsys_editor_ExportAllSpravValuesOfDocument
    @hh_doc_code nvarchar(50),
    @JSON_DATA nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rows nvarchar(max) = N'';
    SELECT @rows = @rows + CASE WHEN @rows = N'' THEN N'' ELSE N',' END
        + N'{"IDSPR":' + dbo.fn_editor_JsonText(CAST(v.IDSPR AS nvarchar(36)))
        + N',"NSPR":' + dbo.fn_editor_JsonText(s.NSPR)
        + N',"IDV":' + dbo.fn_editor_JsonText(CAST(v.IDV AS nvarchar(36)))
        + N',"NSPRVAL":' + dbo.fn_editor_JsonText(v.NSPRVAL)
        + N',"NOMER":' + ISNULL(CAST(v.NOMER AS nvarchar(20)), N'null') + N'}'
    FROM dbo.MKUSER_SPRVAL v
    INNER JOIN dbo.cfg_MKUSER_SPR s ON s.IDSPR = v.IDSPR
    WHERE v.IDSPR IN (SELECT g.IDSPR FROM dbo.cfg_MKUSER_GLOBAL g WHERE g.HH_DOC_CODE = @hh_doc_code AND g.IDSPR IS NOT NULL)
    ORDER BY s.NSPR, v.NOMER;
    SET @JSON_DATA = N'[' + @rows + N']';
END
GO

-- The field page of the kind editor.
IF OBJECT_ID(N'dbo.prsys_cfg_editor_See_SS_TABLES') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_See_SS_TABLES
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_See_SS_TABLES
AS
BEGIN
    SET NOCOUNT ON;
    SELECT SPR_CODE, SS_NAME, SS_CAPTION FROM dbo.cfg_AA_SS_TABLES ORDER BY SPR_CODE;
END
GO
IF OBJECT_ID(N'dbo.prsys_cfg_editor_See_typedatas') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_See_typedatas
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_See_typedatas
AS
BEGIN
    SET NOCOUNT ON;
    SELECT [name], xtype FROM dbo.systypes ORDER BY [name];
END
GO
-- The field descriptions of a kind: the designer's columns, then the service editor's (the position, element
-- type and page it keeps for a field in cfg_editor_fieldsOfDocument).
IF OBJECT_ID(N'dbo.prsys_cfg_editor_SeeListFieldsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cfg_editor_SeeListFieldsOfDocument
GO
CREATE PROCEDURE dbo.prsys_cfg_editor_SeeListFieldsOfDocument
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N' ' AS SRS, g.iscontrol, g.HH_DOC_CODE, g.HH_NAMEFIELD, g.isHaveNorms, g.idTypeNorms, g.HH_DISCRFIELD,
           t.[name] AS HH_TYPENAME, g.HH_SIZE, g.HH_KIND, g.HH_SPR, s.SS_CAPTION AS HH_N_SPR, g.HH_SPR_KEY,
           g.HH_SPR_LIST, s.SS_NAME AS HH_NT_SPR, g.HH_SPR_DOPPAR, g.HH_GETVALFROM, g.IDOBJ,
           CAST(ISNULL(g.HH_LINK, 0) AS bit) AS HH_LINK, g.IDDDDD, g.HH_TYPE,
           CAST(0 AS bit) AS isSelected, e.idPosition, e.idTypeElement, CAST(0 AS bit) AS isHaveEdism,
           CAST(NULL AS nvarchar(50)) AS NameEdismLab, e.namef
    FROM dbo.cfg_MKUSER_GLOBAL g
    LEFT JOIN dbo.systypes t ON t.xtype = g.HH_TYPE
    LEFT JOIN dbo.cfg_AA_SS_TABLES s ON s.SPR_CODE = g.HH_SPR
    LEFT JOIN dbo.cfg_editor_fieldsOfDocument e ON e.hh_doc_code = g.HH_DOC_CODE AND e.HH_NAMEFIELD = g.HH_NAMEFIELD
    WHERE g.HH_DOC_CODE = @hh_doc_code
    ORDER BY g.id;
END
GO
-- A description row for every column of the kind's table that has none (not the three fixed columns).
IF OBJECT_ID(N'dbo.pr_InsertNewFieldOfTableDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_InsertNewFieldOfTableDocument
GO
CREATE PROCEDURE dbo.pr_InsertNewFieldOfTableDocument
    @hh_doc_Code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128);
    SELECT @table = N'repl_' + TNN FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_Code;
    INSERT INTO dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, HH_SIZE, HH_KIND, iscontrol)
    SELECT @hh_doc_Code, c.COLUMN_NAME, c.COLUMN_NAME, t.xtype,
           CASE WHEN c.CHARACTER_MAXIMUM_LENGTH > 0 THEN c.CHARACTER_MAXIMUM_LENGTH END, N'D', 0
    FROM INFORMATION_SCHEMA.COLUMNS c
    LEFT JOIN dbo.systypes t ON t.[name] = c.DATA_TYPE
    WHERE c.TABLE_NAME = @table AND c.COLUMN_NAME NOT IN (N'DOCUM_CODE', N'IDKART', N'idglobal_clinic')
      AND NOT EXISTS (SELECT 1 FROM dbo.cfg_MKUSER_GLOBAL g WHERE g.HH_DOC_CODE = @hh_doc_Code
                      AND g.HH_NAMEFIELD = c.COLUMN_NAME)
    ORDER BY c.ORDINAL_POSITION;
END
GO
-- 1 when the table already has a column of that name (or the name is refused), else 0.
IF OBJECT_ID(N'dbo.prsys_editor_checkFieldName') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_checkFieldName
GO
CREATE PROCEDURE dbo.prsys_editor_checkFieldName
    @TableName nvarchar(150),
    @FieldName nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CASE WHEN dbo.fn_editor_IsIdentifier(@FieldName) = 0 THEN 1 ELSE
        (SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @TableName AND COLUMN_NAME = @FieldName)
        END AS CN;
END
GO
-- A new nullable column of a kind's table: the table must be a kind's data table, the name an identifier,
-- the type one of systypes and the size "(n)", "(n,m)" or "(max)".
IF OBJECT_ID(N'dbo.prsys_editor_addNewFieldIn_repl_CustomTable') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_addNewFieldIn_repl_CustomTable
GO
CREATE PROCEDURE dbo.prsys_editor_addNewFieldIn_repl_CustomTable
    @x_TableName nvarchar(150),
    @x_ColName nvarchar(150),
    @x_colType nvarchar(150),
    @x_SizeColType nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF dbo.fn_editor_IsIdentifier(@x_TableName) = 0 OR LEFT(@x_TableName, 5) <> N'repl_'
       OR NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE N'repl_' + TNN = @x_TableName)
       OR NOT EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = @x_TableName AND TABLE_TYPE = N'BASE TABLE')
    BEGIN
        RAISERROR(N'Таблица документа %s не найдена', 16, 1, @x_TableName);
        RETURN;
    END
    IF dbo.fn_editor_IsIdentifier(@x_ColName) = 0
    BEGIN
        RAISERROR(N'Имя поля "%s": допустимы латинские буквы, цифры и "_", не с цифры', 16, 1, @x_ColName);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.systypes WHERE [name] = @x_colType)
    BEGIN
        RAISERROR(N'Тип поля %s не найден', 16, 1, @x_colType);
        RETURN;
    END
    DECLARE @size nvarchar(150) = LTRIM(RTRIM(ISNULL(@x_SizeColType, N'')));
    IF @size <> N'' AND NOT (@size = N'(max)' OR (LEFT(@size, 1) = N'(' AND RIGHT(@size, 1) = N')' AND LEN(@size) > 2
        AND PATINDEX(N'%[^0123456789,]%', SUBSTRING(@size, 2, LEN(@size) - 2)) = 0))
    BEGIN
        RAISERROR(N'Размер поля %s не понят', 16, 1, @size);
        RETURN;
    END
    DECLARE @sql nvarchar(max) = N'ALTER TABLE [dbo].' + QUOTENAME(@x_TableName) + N' ADD ' + QUOTENAME(@x_ColName)
        + N' ' + @x_colType + @size + N' NULL';
    EXEC (@sql);
END
GO
-- The description row of a new column (its type read from the table) and the kind's field counter.
IF OBJECT_ID(N'dbo.pr_AddColumnInDiscrTable') IS NOT NULL
    DROP PROCEDURE dbo.pr_AddColumnInDiscrTable
GO
CREATE PROCEDURE dbo.pr_AddColumnInDiscrTable
    @DocName nvarchar(150),
    @ColName nvarchar(150),
    @DescribCol nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128);
    SELECT @table = N'repl_' + TNN FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @DocName;
    IF EXISTS (SELECT 1 FROM dbo.cfg_MKUSER_GLOBAL WHERE HH_DOC_CODE = @DocName AND HH_NAMEFIELD = @ColName) RETURN;
    INSERT INTO dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, HH_SIZE, HH_KIND, iscontrol)
    SELECT @DocName, @ColName, @DescribCol, t.xtype,
           CASE WHEN c.CHARACTER_MAXIMUM_LENGTH > 0 THEN c.CHARACTER_MAXIMUM_LENGTH END, N'D', 0
    FROM INFORMATION_SCHEMA.COLUMNS c
    LEFT JOIN dbo.systypes t ON t.[name] = c.DATA_TYPE
    WHERE c.TABLE_NAME = @table AND c.COLUMN_NAME = @ColName;
    UPDATE dbo.cfg_HH_DOC_CODES SET CNTFIELDS = ISNULL(CNTFIELDS, 0) + 1 WHERE HH_DOC_CODE = @DocName;
END
GO
IF OBJECT_ID(N'dbo.pr_AddColumnSprInDiscrTable') IS NOT NULL
    DROP PROCEDURE dbo.pr_AddColumnSprInDiscrTable
GO
CREATE PROCEDURE dbo.pr_AddColumnSprInDiscrTable
    @DocName nvarchar(150),
    @ColName nvarchar(150),
    @DescribCol nvarchar(150),
    @IDSPR nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cfg_MKUSER_GLOBAL WHERE HH_DOC_CODE = @DocName AND HH_NAMEFIELD = @ColName) RETURN;
    INSERT INTO dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, HH_KIND, IDSPR, iscontrol)
    VALUES (@DocName, @ColName, @DescribCol, 36, N'S', CAST(@IDSPR AS uniqueidentifier), 0);
    UPDATE dbo.cfg_HH_DOC_CODES SET CNTFIELDS = ISNULL(CNTFIELDS, 0) + 1 WHERE HH_DOC_CODE = @DocName;
END
GO

-- The row procedures of a kind's table, through which documents save their data rows:
-- pr_cl_tab_ins_repl_<TNN> (every column) and pr_cl_tab_upd_repl_<TNN> (by DOCUM_CODE and idglobal_clinic).
IF OBJECT_ID(N'dbo.pr_cl_editor_make_tab_procedure') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_make_tab_procedure
GO
CREATE PROCEDURE dbo.pr_cl_editor_make_tab_procedure
    @DocCode nvarchar(150),
    @oper nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @tnn nvarchar(128);
    SELECT @tnn = TNN FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @DocCode;
    IF dbo.fn_editor_IsIdentifier(@tnn) = 0
    BEGIN
        RAISERROR(N'Имя таблицы документа %s не годится', 16, 1, @DocCode);
        RETURN;
    END
    DECLARE @table nvarchar(128) = N'repl_' + @tnn;
    IF NOT EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = @table AND TABLE_TYPE = N'BASE TABLE')
    BEGIN
        RAISERROR(N'Таблица [dbo].[%s] отсутствует', 16, 1, @table);
        RETURN;
    END
    DECLARE @proc nvarchar(160) = CASE WHEN @oper = N'insert' THEN N'pr_cl_tab_ins_' ELSE N'pr_cl_tab_upd_' END + @table;
    DECLARE @params nvarchar(max) = N'', @cols nvarchar(max) = N'', @vals nvarchar(max) = N'', @sets nvarchar(max) = N'';
    SELECT @params = @params + CASE WHEN @params = N'' THEN N'' ELSE N',' + NCHAR(13) + NCHAR(10) END
               + N'    @' + COLUMN_NAME + N' ' + dbo.fn_getfieldTypeSize(@table, COLUMN_NAME),
           @cols = @cols + CASE WHEN @cols = N'' THEN N'' ELSE N', ' END + QUOTENAME(COLUMN_NAME),
           @vals = @vals + CASE WHEN @vals = N'' THEN N'' ELSE N', ' END + N'@' + COLUMN_NAME,
           @sets = @sets + CASE WHEN COLUMN_NAME IN (N'DOCUM_CODE', N'idglobal_clinic') THEN N''
                   ELSE CASE WHEN @sets = N'' THEN N'' ELSE N', ' END + QUOTENAME(COLUMN_NAME) + N' = @' + COLUMN_NAME END
    FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @table AND dbo.fn_editor_IsIdentifier(COLUMN_NAME) = 1
    ORDER BY ORDINAL_POSITION;
    IF OBJECT_ID(N'dbo.' + @proc) IS NOT NULL
    BEGIN
        DECLARE @drop nvarchar(400) = N'DROP PROCEDURE [dbo].' + QUOTENAME(@proc);
        EXEC (@drop);
    END
    DECLARE @sql nvarchar(max) = N'CREATE PROCEDURE [dbo].' + QUOTENAME(@proc) + NCHAR(13) + NCHAR(10) + @params
        + NCHAR(13) + NCHAR(10) + N'AS' + NCHAR(13) + NCHAR(10) + N'BEGIN' + NCHAR(13) + NCHAR(10)
        + N'    SET NOCOUNT ON;' + NCHAR(13) + NCHAR(10)
        + CASE WHEN @oper = N'insert'
               THEN N'    INSERT INTO [dbo].' + QUOTENAME(@table) + N' (' + @cols + N') VALUES (' + @vals + N');'
               WHEN @sets = N'' THEN N'    RETURN;'
               ELSE N'    UPDATE [dbo].' + QUOTENAME(@table) + N' SET ' + @sets
                    + N' WHERE [DOCUM_CODE] = @DOCUM_CODE AND [idglobal_clinic] = @idglobal_clinic;' END
        + NCHAR(13) + NCHAR(10) + N'END';
    EXEC (@sql);
END
GO
-- The select of a kind's row is the documents' universal one: nothing to make.
IF OBJECT_ID(N'dbo.pr_cl_editor_select_procedures_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_select_procedures_hh_doc_code
GO
CREATE PROCEDURE dbo.pr_cl_editor_select_procedures_hh_doc_code
    @DocCode nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    RETURN;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_editor_update_procedures_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_update_procedures_hh_doc_code
GO
CREATE PROCEDURE dbo.pr_cl_editor_update_procedures_hh_doc_code
    @DocCode nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.pr_cl_editor_make_tab_procedure @DocCode, N'update';
END
GO
IF OBJECT_ID(N'dbo.pr_cl_editor_insert_procedures_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_insert_procedures_hh_doc_code
GO
CREATE PROCEDURE dbo.pr_cl_editor_insert_procedures_hh_doc_code
    @DocCode nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.pr_cl_editor_make_tab_procedure @DocCode, N'insert';
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_generator_MakeFunction_InfoDoc') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_generator_MakeFunction_InfoDoc
GO
CREATE PROCEDURE dbo.prsys_admin_generator_MakeFunction_InfoDoc
AS
BEGIN
    SET NOCOUNT ON;
    RETURN;
END
GO
-- The CREATE TABLE text of a kind's table.
IF OBJECT_ID(N'dbo.prsys_editor_generator_SQLCodeOfDocumentTable') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_generator_SQLCodeOfDocumentTable
GO
CREATE PROCEDURE dbo.prsys_editor_generator_SQLCodeOfDocumentTable
    @hh_doc_code nvarchar(50),
    @sqlCode nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128);
    SELECT @table = N'repl_' + TNN FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code;
    DECLARE @cols nvarchar(max) = N'';
    SELECT @cols = @cols + CASE WHEN @cols = N'' THEN N'' ELSE N',' + NCHAR(13) + NCHAR(10) END
        + N'    ' + QUOTENAME(COLUMN_NAME) + N' ' + dbo.fn_getfieldTypeSize(@table, COLUMN_NAME)
        + CASE WHEN IS_NULLABLE = N'NO' THEN N' NOT NULL' ELSE N' NULL' END
    FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @table ORDER BY ORDINAL_POSITION;
    SET @sqlCode = CASE WHEN @cols = N'' THEN NULL ELSE
        N'CREATE TABLE [dbo].' + QUOTENAME(@table) + N' (' + NCHAR(13) + NCHAR(10) + @cols + NCHAR(13) + NCHAR(10) + N')' END;
END
GO
-- The reference tables the kind's fields are bound to, with their CREATE TABLE texts.
IF OBJECT_ID(N'dbo.prsys_editor_generation_ListTablesOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_generation_ListTablesOfDocument
GO
CREATE PROCEDURE dbo.prsys_editor_generation_ListTablesOfDocument
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'repl_' + TNN AS NameTable FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code AND TNN IS NOT NULL
    UNION
    SELECT DISTINCT s.SS_NAME FROM dbo.cfg_MKUSER_GLOBAL g INNER JOIN dbo.cfg_AA_SS_TABLES s ON s.SPR_CODE = g.HH_SPR
    WHERE g.HH_DOC_CODE = @hh_doc_code;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_generator_SQLCodeOfSpravDocumentTable') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_generator_SQLCodeOfSpravDocumentTable
GO
CREATE PROCEDURE dbo.prsys_editor_generator_SQLCodeOfSpravDocumentTable
    @hh_doc_code nvarchar(50),
    @sqlCode nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DISTINCT s.SS_NAME AS nameTable,
           N'CREATE TABLE [dbo].' + QUOTENAME(s.SS_NAME) + N' (...)' AS code_sql
    FROM dbo.cfg_MKUSER_GLOBAL g INNER JOIN dbo.cfg_AA_SS_TABLES s ON s.SPR_CODE = g.HH_SPR
    WHERE g.HH_DOC_CODE = @hh_doc_code;
    SET @sqlCode = NULL;
END
GO

-- Monitoring: an indicator added to a kind from today, open-ended.
IF OBJECT_ID(N'dbo.pr_MONITOR_InsParametr') IS NOT NULL
    DROP PROCEDURE dbo.pr_MONITOR_InsParametr
GO
CREATE PROCEDURE dbo.pr_MONITOR_InsParametr
    @idPokazat nvarchar(20),
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int = CAST(@idPokazat AS int);
    IF EXISTS (SELECT 1 FROM dbo.HH_MONITOR_DOCSPOKAZ WHERE HH_DOC_CODE = @hh_doc_code AND idPokaz = @id
               AND (dtend IS NULL OR dtend >= getdate())) RETURN;
    DECLARE @next int = (SELECT ISNULL(MAX(IDP_DOC), 0) + 1 FROM dbo.HH_MONITOR_DOCSPOKAZ);
    DECLARE @pos int = (SELECT ISNULL(MAX(idp), 0) + 1 FROM dbo.HH_MONITOR_DOCSPOKAZ WHERE HH_DOC_CODE = @hh_doc_code);
    INSERT INTO dbo.HH_MONITOR_DOCSPOKAZ (IDP_DOC, HH_DOC_CODE, idPokaz, idp, dtbeg, dtend)
    VALUES (@next, @hh_doc_code, @id, @pos, CAST(CAST(getdate() AS date) AS datetime), NULL);
END
GO

-- The element properties: a field's reference binding, the lists of fields and reference books, the norms.
IF OBJECT_ID(N'dbo.prsys_editor_EditFieldSpravOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_EditFieldSpravOfDocument
GO
CREATE PROCEDURE dbo.prsys_editor_EditFieldSpravOfDocument
    @hh_doc_code nvarchar(10),
    @hh_namefield nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.cfg_MKUSER_GLOBAL WHERE HH_DOC_CODE = @hh_doc_code AND HH_NAMEFIELD = @hh_namefield;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_SeeListTypeNorms') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_SeeListTypeNorms
GO
CREATE PROCEDURE dbo.prsys_editor_SeeListTypeNorms
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idTypeNorms, NameTypeNorms FROM dbo.cfg_lab_typenorms ORDER BY idTypeNorms;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_seeListFieldsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_seeListFieldsOfDocument
GO
CREATE PROCEDURE dbo.prsys_editor_seeListFieldsOfDocument
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT HH_DISCRFIELD AS hh_discrfield, HH_NAMEFIELD, IDDDDD FROM dbo.cfg_MKUSER_GLOBAL
    WHERE HH_DOC_CODE = @hh_doc_code ORDER BY id;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_ListSpravsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_ListSpravsOfDocument
GO
CREATE PROCEDURE dbo.prsys_editor_ListSpravsOfDocument
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDSPR, HH_SPR, HH_DISCRFIELD, HH_NAMEFIELD, HH_SPR_KEY, HH_SPR_LIST FROM dbo.cfg_MKUSER_GLOBAL
    WHERE HH_DOC_CODE = @hh_doc_code AND (IDSPR IS NOT NULL OR HH_SPR IS NOT NULL) ORDER BY id;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_ListAllSystemSpravs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_ListAllSystemSpravs
GO
CREATE PROCEDURE dbo.prsys_editor_ListAllSystemSpravs
AS
BEGIN
    SET NOCOUNT ON;
    SELECT SPR_CODE AS spr_code, SS_NAME AS ss_name, SS_DISCR AS ss_discr FROM dbo.cfg_AA_SS_TABLES ORDER BY SPR_CODE;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_setFieldToSpr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_setFieldToSpr
GO
CREATE PROCEDURE dbo.prsys_editor_setFieldToSpr
    @sCode int,
    @hh_doc_code nvarchar(10),
    @hh_namefield nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_MKUSER_GLOBAL SET HH_SPR = @sCode, HH_KIND = N'S'
    WHERE HH_DOC_CODE = @hh_doc_code AND HH_NAMEFIELD = @hh_namefield;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_seeListFieldsOfTable') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_seeListFieldsOfTable
GO
CREATE PROCEDURE dbo.prsys_editor_seeListFieldsOfTable
    @TableName nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = @TableName ORDER BY ORDINAL_POSITION;
END
GO
-- A reference book table of its own for a field: ID_<table> (key) and N_<table> (the text), registered
-- among the system reference books and bound to the field.
IF OBJECT_ID(N'dbo.pr_CreateSpravochnik') IS NOT NULL
    DROP PROCEDURE dbo.pr_CreateSpravochnik
GO
CREATE PROCEDURE dbo.pr_CreateSpravochnik
    @hh_doc_code nvarchar(4000),
    @hh_namefield nvarchar(4000),
    @tableName nvarchar(4000)
AS
BEGIN
    SET NOCOUNT ON;
    IF dbo.fn_editor_IsIdentifier(@tableName) = 0 OR LEN(@tableName) > 120
    BEGIN
        RAISERROR(N'Имя таблицы "%s": допустимы латинские буквы, цифры и "_", не с цифры', 16, 1, @tableName);
        RETURN;
    END
    IF OBJECT_ID(N'dbo.' + @tableName) IS NOT NULL
    BEGIN
        RAISERROR(N'Таблица %s уже существует', 16, 1, @tableName);
        RETURN;
    END
    DECLARE @sql nvarchar(max) = N'CREATE TABLE [dbo].' + QUOTENAME(@tableName) + N' (' + QUOTENAME(N'ID_' + @tableName)
        + N' int NOT NULL PRIMARY KEY, ' + QUOTENAME(N'N_' + @tableName) + N' nvarchar(255) NULL)';
    EXEC (@sql);
    DECLARE @code int = (SELECT ISNULL(MAX(SPR_CODE), 0) + 1 FROM dbo.cfg_AA_SS_TABLES);
    INSERT INTO dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_CAPTION) VALUES (@code, @tableName, @tableName);
    UPDATE dbo.cfg_MKUSER_GLOBAL SET HH_SPR = @code, HH_KIND = N'S', HH_SPR_KEY = N'ID_' + @tableName,
        HH_SPR_LIST = N'N_' + @tableName
    WHERE HH_DOC_CODE = @hh_doc_code AND HH_NAMEFIELD = @hh_namefield;
END
GO
IF OBJECT_ID(N'dbo.prsys_lab_seeListRefsDataNorms') IS NOT NULL
    DROP PROCEDURE dbo.prsys_lab_seeListRefsDataNorms
GO
CREATE PROCEDURE dbo.prsys_lab_seeListRefsDataNorms
    @hh_doc_code nvarchar(10),
    @hh_namefield nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT n.*, v.Vid_name FROM dbo.cfg_lab_normpokas n LEFT JOIN dbo.xum_sp_pets_vid v ON v.id_vid = n.gl_id_vid
    WHERE n.hh_doc_Code = @hh_doc_code AND n.hh_namefield = @hh_namefield ORDER BY v.Vid_name;
END
GO
