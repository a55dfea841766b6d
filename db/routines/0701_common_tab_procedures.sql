-- The parameter lists of the per-table procedures pr_cl_tab_ins_<table> and pr_cl_tab_upd_<table>
-- (@oper 'insert' or 'update'), in parameter order, as the generic row insert and update read them. The
-- visit documents name their tables by kind: NULL is the header table repl_hh_history_documents, a kind code
-- of cfg_HH_DOC_CODES its data table repl_ + mTableName; any other text is the table itself.
-- The universal form gives the same columns.
IF OBJECT_ID(N'dbo.pr_cl_editor_get_params_of_tab_procedures') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_get_params_of_tab_procedures
GO
CREATE PROCEDURE dbo.pr_cl_editor_get_params_of_tab_procedures
    @tab_name nvarchar(128),
    @oper nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128);
    DECLARE @proc nvarchar(160);
    IF @tab_name IS NULL
        SET @table = N'repl_hh_history_documents';
    ELSE
    BEGIN
        SELECT @table = N'repl_' + mTableName FROM dbo.cfg_HH_DOC_CODES
        WHERE HH_DOC_CODE = @tab_name AND mTableName IS NOT NULL;
        IF @table IS NULL SET @table = @tab_name;
    END
    SET @proc = CASE WHEN @oper = N'insert' THEN N'pr_cl_tab_ins_' WHEN @oper = N'update' THEN N'pr_cl_tab_upd_' END
        + @table;
    SELECT PARAMETER_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE
    FROM INFORMATION_SCHEMA.PARAMETERS
    WHERE SPECIFIC_SCHEMA = N'dbo' AND SPECIFIC_NAME = @proc AND ORDINAL_POSITION > 0
    ORDER BY ORDINAL_POSITION;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_editor_get_params_of_tab_procedures_universal') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_editor_get_params_of_tab_procedures_universal
GO
CREATE PROCEDURE dbo.pr_cl_editor_get_params_of_tab_procedures_universal
    @tab_name nvarchar(128),
    @oper nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.pr_cl_editor_get_params_of_tab_procedures @tab_name, @oper;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cl_editor_sample') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cl_editor_sample
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cl_editor_sample
    @id_sample uniqueidentifier,
    @name_sample nvarchar(100),
    @code_sample varchar(20),
    @mark_sample nchar(4),
    @note_sample nvarchar(max),
    @memo_sample text,
    @umemo_sample ntext,
    @is_active bit,
    @level_sample tinyint,
    @rank_sample smallint,
    @count_sample int,
    @big_sample bigint,
    @price_sample money,
    @fee_sample smallmoney,
    @weight_sample numeric(12, 3),
    @ratio_sample decimal(9, 4),
    @value_sample float,
    @share_sample real,
    @dt_sample datetime,
    @sdt_sample smalldatetime,
    @day_sample date,
    @time_sample time,
    @bytes_sample varbinary(max)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cl_editor_sample (id_sample, name_sample, code_sample, mark_sample, note_sample, memo_sample, umemo_sample, is_active, level_sample, rank_sample, count_sample, big_sample, price_sample, fee_sample, weight_sample, ratio_sample, value_sample, share_sample, dt_sample, sdt_sample, day_sample, time_sample, bytes_sample)
    VALUES (@id_sample, @name_sample, @code_sample, @mark_sample, @note_sample, @memo_sample, @umemo_sample, @is_active, @level_sample, @rank_sample, @count_sample, @big_sample, @price_sample, @fee_sample, @weight_sample, @ratio_sample, @value_sample, @share_sample, @dt_sample, @sdt_sample, @day_sample, @time_sample, @bytes_sample);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cl_editor_sample') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cl_editor_sample
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cl_editor_sample
    @id_sample uniqueidentifier,
    @name_sample nvarchar(100),
    @code_sample varchar(20),
    @mark_sample nchar(4),
    @note_sample nvarchar(max),
    @memo_sample text,
    @umemo_sample ntext,
    @is_active bit,
    @level_sample tinyint,
    @rank_sample smallint,
    @count_sample int,
    @big_sample bigint,
    @price_sample money,
    @fee_sample smallmoney,
    @weight_sample numeric(12, 3),
    @ratio_sample decimal(9, 4),
    @value_sample float,
    @share_sample real,
    @dt_sample datetime,
    @sdt_sample smalldatetime,
    @day_sample date,
    @time_sample time,
    @bytes_sample varbinary(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cl_editor_sample SET
        name_sample = @name_sample,
        code_sample = @code_sample,
        mark_sample = @mark_sample,
        note_sample = @note_sample,
        memo_sample = @memo_sample,
        umemo_sample = @umemo_sample,
        is_active = @is_active,
        level_sample = @level_sample,
        rank_sample = @rank_sample,
        count_sample = @count_sample,
        big_sample = @big_sample,
        price_sample = @price_sample,
        fee_sample = @fee_sample,
        weight_sample = @weight_sample,
        ratio_sample = @ratio_sample,
        value_sample = @value_sample,
        share_sample = @share_sample,
        dt_sample = @dt_sample,
        sdt_sample = @sdt_sample,
        day_sample = @day_sample,
        time_sample = @time_sample,
        bytes_sample = @bytes_sample
    WHERE id_sample = @id_sample;
END
GO
