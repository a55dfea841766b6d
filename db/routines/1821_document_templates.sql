-- The template table of a document kind: its creation from the kind's data table, and its field list.
IF OBJECT_ID(N'dbo.repl_pr_Create_Shablone_table') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_Create_Shablone_table
GO
-- Creates repl_sh_<TNN> of the kind when it is missing: the template key ids, the clinic, rowguid, and
-- every other column of the kind's data table repl_<mTableName> (all of them nullable, so a new
-- template row needs only its key and clinic). A kind without TNN makes nothing.
CREATE PROCEDURE dbo.repl_pr_Create_Shablone_table
    @HH_DOC_CODE nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @tnn nvarchar(100), @data nvarchar(128), @target nvarchar(128), @cols nvarchar(max), @pos int, @last int;
    SELECT @tnn = TNN, @data = N'repl_' + mTableName FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @HH_DOC_CODE;
    IF @tnn IS NULL OR @tnn = N'' RETURN;
    SET @target = N'repl_sh_' + @tnn;
    IF OBJECT_ID(N'dbo.' + QUOTENAME(@target)) IS NOT NULL RETURN;
    SET @cols = N'';
    SELECT @pos = MIN(ORDINAL_POSITION), @last = MAX(ORDINAL_POSITION)
    FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @data;
    WHILE @pos <= @last
    BEGIN
        SELECT @cols = @cols + N', ' + QUOTENAME(COLUMN_NAME) + N' ' + DATA_TYPE
            + CASE WHEN DATA_TYPE IN (N'text', N'ntext', N'image', N'xml') THEN N''
                   WHEN CHARACTER_MAXIMUM_LENGTH = -1 THEN N'(max)'
                   WHEN CHARACTER_MAXIMUM_LENGTH IS NOT NULL
                       THEN N'(' + CAST(CHARACTER_MAXIMUM_LENGTH AS nvarchar(10)) + N')'
                   WHEN DATA_TYPE IN (N'numeric', N'decimal')
                       THEN N'(' + CAST(NUMERIC_PRECISION AS nvarchar(10)) + N',' + CAST(NUMERIC_SCALE AS nvarchar(10)) + N')'
                   ELSE N'' END + N' NULL'
        FROM INFORMATION_SCHEMA.COLUMNS
        WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @data AND ORDINAL_POSITION = @pos
          AND COLUMN_NAME NOT IN (N'ids', N'idglobal_clinic', N'rowguid');
        SET @pos = @pos + 1;
    END
    EXEC (N'CREATE TABLE dbo.' + QUOTENAME(@target) + N' (ids uniqueidentifier NOT NULL, '
        + N'idglobal_clinic uniqueidentifier NOT NULL, rowguid uniqueidentifier NULL' + @cols + N')');
END
GO
IF OBJECT_ID(N'dbo.pr_cl_shablone_list_fields_for_query') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_shablone_list_fields_for_query
GO
-- The field names of the kind's template table, one per row, in column order.
CREATE PROCEDURE dbo.pr_cl_shablone_list_fields_for_query
    @HH_DOC_CODE nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @target nvarchar(128);
    SELECT @target = N'repl_sh_' + TNN FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @HH_DOC_CODE;
    SELECT COLUMN_NAME AS FieldName
    FROM INFORMATION_SCHEMA.COLUMNS
    WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @target
    ORDER BY ORDINAL_POSITION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_listUserShablones') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_listUserShablones
GO
-- The templates of a kind for its list: every personal template of the author and every template that
-- is not personal, with the kind's name, the author's name, the template table (TNN: repl_sh_ + the
-- kind's TNN) and the counts of its services and materials (none are kept here yet).
CREATE PROCEDURE dbo.prsys_kartadocum_listUserShablones
    @idglobal_Clinic uniqueidentifier,
    @idAvtor int,
    @DocumType nvarchar(5)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.ids, s.nams, s.isself, s.dt, s.idavtor, s.HH_DOCCODE, k.HH_DOC_NAME, u.NameDoc,
           N'repl_sh_' + k.TNN AS TNN, 0 AS cnt_Services, 0 AS cnt_materials
    FROM dbo.HH_SHA s
    LEFT JOIN dbo.cfg_HH_DOC_CODES k ON k.HH_DOC_CODE = s.HH_DOCCODE
    LEFT JOIN dbo.mkuser u ON u.IDDoctor = s.idavtor
    WHERE s.HH_DOCCODE = @DocumType AND (s.idavtor = @idAvtor OR ISNULL(s.isself, 0) = 0)
    ORDER BY s.nams;
END
GO
