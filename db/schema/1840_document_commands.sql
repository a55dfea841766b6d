-- The kind choice of a new document: the groups of document kinds (a tree: IDGR_DOC_P is the parent group,
-- 1 the root) and the hot list of kinds offered first.
IF OBJECT_ID(N'dbo.cfg_HH_DOC_TYPEGROUPS') IS NULL
    CREATE TABLE dbo.cfg_HH_DOC_TYPEGROUPS (
        IDGR_DOC int NOT NULL PRIMARY KEY,
        IDGR_DOC_P int NULL,
        NameGR nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_HH_DOC_CODES_HOTLIST') IS NULL
    CREATE TABLE dbo.cfg_HH_DOC_CODES_HOTLIST (
        HH_DOC_CODE nvarchar(10) NOT NULL PRIMARY KEY
    )
GO
