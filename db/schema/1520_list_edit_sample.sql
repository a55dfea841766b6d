-- A small table edited through the list frame's row editor: its key, a required name and a note.
-- Its procedures pr_cl_tab_ins_/pr_cl_tab_upd_/pr_cl_tab_del_cl_list_sample are in the routines.
IF OBJECT_ID(N'dbo.cl_list_sample') IS NULL
    CREATE TABLE dbo.cl_list_sample (
        id_item uniqueidentifier NOT NULL PRIMARY KEY,
        name_item nvarchar(100) NULL,
        note_item nvarchar(200) NULL
    )
GO
