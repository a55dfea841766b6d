-- The per-table procedures of cl_list_sample as the list frame's row editor calls them.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cl_list_sample') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cl_list_sample
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cl_list_sample
    @id_item uniqueidentifier,
    @name_item nvarchar(100),
    @note_item nvarchar(200)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cl_list_sample (id_item, name_item, note_item) VALUES (@id_item, @name_item, @note_item);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cl_list_sample') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cl_list_sample
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cl_list_sample
    @id_item uniqueidentifier,
    @name_item nvarchar(100),
    @note_item nvarchar(200)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cl_list_sample SET name_item = @name_item, note_item = @note_item WHERE id_item = @id_item;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cl_list_sample') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cl_list_sample
GO
-- A row with the note 'locked' is refused, as a table with dependent rows refuses its delete.
CREATE PROCEDURE dbo.pr_cl_tab_del_cl_list_sample
    @id_item uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cl_list_sample WHERE id_item = @id_item AND note_item = N'locked')
    BEGIN
        RAISERROR(N'the row is in use', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.cl_list_sample WHERE id_item = @id_item;
END
GO
