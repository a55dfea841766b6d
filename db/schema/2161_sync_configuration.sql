-- The configuration of the table exchange between the central database and the branches: which tables
-- take part (from which source to which target, what a branch may do with their rows) and which fields
-- travel. The central database keeps glob_tablelist and glob_fieldlist, a branch the copies loc_tablelist
-- and loc_fieldlist that a configuration file replaces.
IF OBJECT_ID(N'dbo.glob_tablelist') IS NULL
    CREATE TABLE dbo.glob_tablelist (
        gl_idtable uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        nametable nvarchar(150) NULL,
        table_source nvarchar(150) NULL,
        table_tag nvarchar(150) NULL,
        fil_ins bit NULL,
        fil_edit bit NULL,
        fil_del bit NULL
    )
GO
IF OBJECT_ID(N'dbo.glob_fieldlist') IS NULL
BEGIN
    CREATE TABLE dbo.glob_fieldlist (
        gl_idfield uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        gl_idtable uniqueidentifier NULL,
        recn int NULL,
        sfiledname nvarchar(150) NULL,
        sfieldtype nvarchar(50) NULL,
        sfieldsize int NULL,
        tgfieldname nvarchar(150) NULL
    );
    CREATE INDEX IX_glob_fieldlist_table ON dbo.glob_fieldlist (gl_idtable, recn);
END
GO
IF OBJECT_ID(N'dbo.loc_tablelist') IS NULL
    CREATE TABLE dbo.loc_tablelist (
        gl_idtable uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        nametable nvarchar(150) NULL,
        table_source nvarchar(150) NULL,
        table_tag nvarchar(150) NULL,
        fil_ins bit NULL,
        fil_edit bit NULL,
        fil_del bit NULL
    )
GO
IF OBJECT_ID(N'dbo.loc_fieldlist') IS NULL
    CREATE TABLE dbo.loc_fieldlist (
        gl_idfield uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        gl_idtable uniqueidentifier NULL,
        recn int NULL,
        sfiledname nvarchar(150) NULL,
        sfieldtype nvarchar(50) NULL,
        sfieldsize int NULL,
        tgfieldname nvarchar(150) NULL
    )
GO
