-- The grants of a user group beyond its interface elements: the reference books it may open, add to,
-- edit and delete from (mkuserspr over the catalogue cfg_AA_SS_TABLES), and the catalogue of the guarded
-- objects (buttons and their grouping nodes) whose per-group flags MKN_MKOBJCL holds. The description of
-- an icon and the comment of an interface object for their editors.

-- One row per group and reference book (ss_name: cfg_AA_SS_TABLES.SS_NAME).
IF OBJECT_ID(N'dbo.mkuserspr') IS NULL
BEGIN
    CREATE TABLE dbo.mkuserspr (
        idun uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        usergroup int NOT NULL,
        ss_name nvarchar(128) NOT NULL,
        isopen bit NULL,
        isinsert bit NULL,
        isedit bit NULL,
        isdel bit NULL
    );
    CREATE INDEX IX_mkuserspr_usergroup ON dbo.mkuserspr (usergroup, ss_name);
END
GO
-- The reference books' description and the empty column that carries the list's mark.
IF COL_LENGTH(N'dbo.cfg_AA_SS_TABLES', N'SS_DISCR') IS NULL
    ALTER TABLE dbo.cfg_AA_SS_TABLES ADD SS_DISCR nvarchar(255) NULL
GO
IF COL_LENGTH(N'dbo.cfg_AA_SS_TABLES', N'SGS') IS NULL
    ALTER TABLE dbo.cfg_AA_SS_TABLES ADD SGS nvarchar(1) NULL
GO
-- The guarded objects: idmkobj is the GUID text the modules pass to CheckButGroup (a grouping node has
-- one of its own); typemkobj the kind of object (the image of its node).
IF OBJECT_ID(N'dbo.MKN_MKOBJ') IS NULL
BEGIN
    CREATE TABLE dbo.MKN_MKOBJ (
        idmkobj nvarchar(50) NOT NULL PRIMARY KEY,
        idmkobj_p nvarchar(50) NULL,
        namemkobj nvarchar(255) NULL,
        typemkobj int NULL
    );
    CREATE INDEX IX_MKN_MKOBJ_parent ON dbo.MKN_MKOBJ (idmkobj_p);
END
GO
IF COL_LENGTH(N'dbo.AA_AA_ICONS', N'txt') IS NULL
    ALTER TABLE dbo.AA_AA_ICONS ADD txt nvarchar(255) NULL
GO
IF COL_LENGTH(N'dbo.mkclasses', N'context') IS NULL
    ALTER TABLE dbo.mkclasses ADD context nvarchar(max) NULL
GO
