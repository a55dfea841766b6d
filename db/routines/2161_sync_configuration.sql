-- A field of a table entry of the central configuration: numbered after the entry's last field, with
-- the field of the other side named as the field itself.
IF OBJECT_ID(N'dbo.pr_ins_globalfields') IS NOT NULL
    DROP PROCEDURE dbo.pr_ins_globalfields
GO
CREATE PROCEDURE dbo.pr_ins_globalfields
    @gl_idtable nvarchar(50),
    @sfiledname nvarchar(150),
    @sfieldtype nvarchar(50),
    @sfieldsize int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table uniqueidentifier;
    SET @table = CAST(@gl_idtable AS uniqueidentifier);
    DECLARE @recn int;
    SELECT @recn = ISNULL(MAX(recn), 0) + 1 FROM dbo.glob_fieldlist WHERE gl_idtable = @table;
    INSERT INTO dbo.glob_fieldlist (gl_idfield, gl_idtable, recn, sfiledname, sfieldtype, sfieldsize, tgfieldname)
    VALUES (NEWID(), @table, @recn, @sfiledname, @sfieldtype, @sfieldsize, @sfiledname);
END
GO
