-- The questionnaires' survey period and description; the notes of a laboratory field by species; the ages
-- of the species (a day range per age); the user flag of the configuration reference books.
IF COL_LENGTH(N'dbo.xum_anketa_list', N'dtbeg') IS NULL
    ALTER TABLE dbo.xum_anketa_list ADD dtbeg datetime NULL
GO
IF COL_LENGTH(N'dbo.xum_anketa_list', N'dtend') IS NULL
    ALTER TABLE dbo.xum_anketa_list ADD dtend datetime NULL
GO
IF COL_LENGTH(N'dbo.xum_anketa_list', N'discr_anketa') IS NULL
    ALTER TABLE dbo.xum_anketa_list ADD discr_anketa nvarchar(500) NULL
GO
IF OBJECT_ID(N'dbo.cfg_lab_normpokprim') IS NULL
    CREATE TABLE dbo.cfg_lab_normpokprim (
        idnormpokprim uniqueidentifier NOT NULL PRIMARY KEY,
        hh_doc_Code nvarchar(10) NULL,
        hh_namefield nvarchar(128) NULL,
        gl_id_vid int NULL,
        textprim nvarchar(2000) NULL
    )
GO
-- nAge: the number the norms of a field refer to (cfg_lab_normpokas.idAge).
IF OBJECT_ID(N'dbo.xum_sp_petsages') IS NULL
    CREATE TABLE dbo.xum_sp_petsages (
        idage uniqueidentifier NOT NULL PRIMARY KEY,
        nAge int IDENTITY(1, 1) NOT NULL,
        id_vid int NULL,
        NameAge nvarchar(150) NULL,
        StartDays int NULL,
        StopDays int NULL
    )
GO
-- IDPR 1: a book made by the layout editor (its table may be dropped with it).
IF COL_LENGTH(N'dbo.cfg_AA_SS_TABLES', N'IDPR') IS NULL
    ALTER TABLE dbo.cfg_AA_SS_TABLES ADD IDPR int NULL
GO
