-- The services of a personal document template with their counts, and per service the materials added to
-- it beyond its consumption norms.
IF OBJECT_ID(N'dbo.repl_hh_sha_services') IS NULL
    CREATE TABLE dbo.repl_hh_sha_services (
        idsv uniqueidentifier NOT NULL PRIMARY KEY,
        ids uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NULL,
        id_svc_services int NOT NULL,
        Countsv float NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_hh_sha_materials') IS NULL
    CREATE TABLE dbo.repl_hh_sha_materials (
        idmt uniqueidentifier NOT NULL PRIMARY KEY,
        ids uniqueidentifier NOT NULL,
        idsv uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NULL,
        gl_id_svc_materials_comb uniqueidentifier NOT NULL,
        Material_count float NULL,
        TER_ENABLE bit NULL,
        TER_COUNT float NULL,
        TER_EDISM int NULL
    )
GO
