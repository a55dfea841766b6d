-- The properties of a material for recommendations to animals: the producing firm, the showing period, a
-- group photo, flags for diet and treatment, the dose per kilogram, and the indications and
-- contra-indications by species, breed group, breed, age group and diagnosis (link tables of a material to
-- reference entries, each link row with a key of its own).
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isKormRecomendation') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isKormRecomendation bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'fotogroup') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD fotogroup varbinary(max) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'DTBEG') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD DTBEG datetime NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'DTEND') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD DTEND datetime NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'id_pabul_kompnyes') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD id_pabul_kompnyes int NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isLechenieRecom') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isLechenieRecom bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isBaseKorm') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isBaseKorm bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isDietaKorm') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isDietaKorm bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'is_uchet_vid') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD is_uchet_vid bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'is_uchet_porodsgroup') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD is_uchet_porodsgroup bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'is_uchet_porods') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD is_uchet_porods bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'is_uchet_vosrast') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD is_uchet_vosrast bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'is_uchet_diagnos') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD is_uchet_diagnos bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'Pokas_text') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD Pokas_text nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'id_uchet_antidiagnos') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD id_uchet_antidiagnos bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'AntiPokas_text') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD AntiPokas_text nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'dosa_on_kg') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD dosa_on_kg float NULL
GO
IF OBJECT_ID(N'dbo.sp_pabul_kompnyes') IS NULL
    CREATE TABLE dbo.sp_pabul_kompnyes (
        id_pabul_kompnyes int NOT NULL PRIMARY KEY,
        name_pabul_kompnyes nvarchar(250) NULL
    )
GO
-- Breed groups of a species and age groups.
IF OBJECT_ID(N'dbo.sp_porodyegroups') IS NULL
    CREATE TABLE dbo.sp_porodyegroups (
        id_porgroup uniqueidentifier NOT NULL PRIMARY KEY,
        id_vid int NULL,
        Name_porgroup nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.sp_pabul_vosrastgroup') IS NULL
    CREATE TABLE dbo.sp_pabul_vosrastgroup (
        id_vosrastgroup uniqueidentifier NOT NULL PRIMARY KEY,
        namevostarstgroup nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_mat_vids') IS NULL
    CREATE TABLE dbo.xum_pabul_mat_vids (
        idpok_vid uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        ID_VID int NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_mat_porgroups') IS NULL
    CREATE TABLE dbo.xum_pabul_mat_porgroups (
        idpok_porgroup uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        id_porgroup uniqueidentifier NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_mat_porods') IS NULL
    CREATE TABLE dbo.xum_pabul_mat_porods (
        idpok_porods uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        id_poroda int NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_mat_vosrast') IS NULL
    CREATE TABLE dbo.xum_pabul_mat_vosrast (
        idpok_vosrast uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        id_vosrastgroup uniqueidentifier NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_diagnos_pokas') IS NULL
    CREATE TABLE dbo.xum_pabul_diagnos_pokas (
        idpok_diagnos uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        iddc int NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_pabul_diagnos_antipokas') IS NULL
    CREATE TABLE dbo.xum_pabul_diagnos_antipokas (
        idpok_antidiagnos uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_materials int NOT NULL,
        iddc int NOT NULL
    )
GO
