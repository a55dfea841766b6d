-- The template documents of the designer: a template type's query function, the suffix of its function,
-- its HTML template and its extra SQL text; and the stored scripts the server runs for long scripts.
IF COL_LENGTH(N'dbo.xum_listtypesdocuments', N'namequery') IS NULL
    ALTER TABLE dbo.xum_listtypesdocuments ADD namequery nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.xum_listtypesdocuments', N'fnname') IS NULL
    ALTER TABLE dbo.xum_listtypesdocuments ADD fnname nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.xum_listtypesdocuments', N'htm') IS NULL
    ALTER TABLE dbo.xum_listtypesdocuments ADD htm varbinary(max) NULL
GO
IF COL_LENGTH(N'dbo.xum_listtypesdocuments', N'sqlcode') IS NULL
    ALTER TABLE dbo.xum_listtypesdocuments ADD sqlcode varbinary(max) NULL
GO
IF OBJECT_ID(N'dbo.cfgex_script') IS NULL
    CREATE TABLE dbo.cfgex_script (
        idscript uniqueidentifier NOT NULL PRIMARY KEY,
        dtbeg datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.cfgex_detailscript') IS NULL
    CREATE TABLE dbo.cfgex_detailscript (
        idscript uniqueidentifier NOT NULL,
        nline int NOT NULL,
        txt nvarchar(max) NULL,
        PRIMARY KEY (idscript, nline)
    )
GO
