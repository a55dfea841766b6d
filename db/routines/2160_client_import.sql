-- The generic insert of a row of the client import (the SQL executor's universal row insert).
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_tmp_import_dataV1') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_tmp_import_dataV1
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_tmp_import_dataV1
    @idrec uniqueidentifier,
    @fio nvarchar(max),
    @tel nvarchar(max),
    @petvid nvarchar(max),
    @shortname nvarchar(max),
    @dtr nvarchar(max),
    @v1 nvarchar(max),
    @v2 nvarchar(max),
    @v3 nvarchar(max),
    @v4 nvarchar(max),
    @v5 nvarchar(max),
    @v6 nvarchar(max),
    @v7 nvarchar(max),
    @v8 nvarchar(max),
    @v9 nvarchar(max),
    @v10 nvarchar(max),
    @v11 nvarchar(max),
    @v12 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.tmp_import_dataV1 (idrec, fio, tel, petvid, shortname, dtr, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12)
    VALUES (@idrec, @fio, @tel, @petvid, @shortname, @dtr, @v1, @v2, @v3, @v4, @v5, @v6, @v7, @v8, @v9, @v10, @v11, @v12);
END
GO
