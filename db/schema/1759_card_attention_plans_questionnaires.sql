-- The dangers staff mark owners and animals with (two clinic-wide lists of possible dangers and the marks
-- of clients and of animal cards, with their views); the two-level book of planned actions (groups and
-- their kinds of actions); the owners' questionnaires: the questionnaires, their questions, the answer
-- variants and the answers each client gave.
IF OBJECT_ID(N'dbo.SPRO_CLIENTA') IS NULL
    CREATE TABLE dbo.SPRO_CLIENTA (
        IDOPACL int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        NAMEOPACL nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.ALIST_OPCL') IS NULL
    CREATE TABLE dbo.ALIST_OPCL (
        IDCL int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_CLIENTA varchar(13) NULL,
        IDOPACL int NULL
    )
GO
IF OBJECT_ID(N'dbo.SPRO_PETS') IS NULL
    CREATE TABLE dbo.SPRO_PETS (
        IDOPET int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        NAMEOPET nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.ALIST_OPPE') IS NULL
    CREATE TABLE dbo.ALIST_OPPE (
        IDPE int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKART varchar(13) NULL,
        IDOPET int NULL
    )
GO
IF OBJECT_ID(N'dbo.VV_ALIST_OPCL') IS NOT NULL
    DROP VIEW dbo.VV_ALIST_OPCL
GO
CREATE VIEW dbo.VV_ALIST_OPCL AS
SELECT A.IDCL, A.ID_CLIENTA, A.IDOPACL, S.NAMEOPACL
FROM dbo.ALIST_OPCL A
LEFT JOIN dbo.SPRO_CLIENTA S ON S.IDOPACL = A.IDOPACL
GO
IF OBJECT_ID(N'dbo.VV_ALIST_OPPE') IS NOT NULL
    DROP VIEW dbo.VV_ALIST_OPPE
GO
CREATE VIEW dbo.VV_ALIST_OPPE AS
SELECT A.IDPE, A.IDKART, A.IDOPET, S.NAMEOPET
FROM dbo.ALIST_OPPE A
LEFT JOIN dbo.SPRO_PETS S ON S.IDOPET = A.IDOPET
GO
-- A group has no parent; a kind of action names its group in guid_spisp.
IF OBJECT_ID(N'dbo.AA_PL_GROUPS') IS NULL
    CREATE TABLE dbo.AA_PL_GROUPS (
        guid_spis uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        guid_spisp uniqueidentifier NULL,
        name_spis nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_anketa_list') IS NULL
    CREATE TABLE dbo.xum_anketa_list (
        id_anketa uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        dt datetime NULL,
        name_anketa nvarchar(250) NULL
    )
GO
-- cnt: how many clients answered the question.
IF OBJECT_ID(N'dbo.xum_anketa_vopros') IS NULL
    CREATE TABLE dbo.xum_anketa_vopros (
        id_vopros uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        id_anketa uniqueidentifier NULL,
        pn int NULL,
        text_voprosa nvarchar(1000) NULL,
        cnt int NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_anketa_otvet') IS NULL
    CREATE TABLE dbo.xum_anketa_otvet (
        id_otvet uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        id_vopros uniqueidentifier NULL,
        pn int NULL,
        text_otvet nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_anketa_otvet_client') IS NULL
    CREATE TABLE dbo.xum_anketa_otvet_client (
        id_rec uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        id_client varchar(13) NULL,
        id_otvet uniqueidentifier NULL,
        dtwrite datetime NULL
    )
GO
