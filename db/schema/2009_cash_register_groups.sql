-- Cash register groups of a clinic: a named group binds one register model and one stock to a list of
-- services. The register models get their key and description beside the module's tax value.
IF COL_LENGTH('dbo.cfg_kkm_models', 'idKKM') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD idKKM uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.cfg_kkm_models', 'kkm_discribtion') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD kkm_discribtion nvarchar(150) NULL
GO
IF OBJECT_ID(N'dbo.cfg_kkm_FormaGroups') IS NULL
    CREATE TABLE dbo.cfg_kkm_FormaGroups (
        idFormaGroupKKM uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        NameFormaGroupKKM nvarchar(150) NULL,
        idKKM uniqueidentifier NULL,
        ID_SCLAD int NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_kkm_FormaGroups_services') IS NULL
BEGIN
    CREATE TABLE dbo.cfg_kkm_FormaGroups_services (
        idFormaGroupKKMService uniqueidentifier NOT NULL PRIMARY KEY,
        idFormaGroupKKM uniqueidentifier NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        gl_id_svc_services uniqueidentifier NOT NULL
    );
    CREATE INDEX IX_cfg_kkm_FormaGroups_services_group ON dbo.cfg_kkm_FormaGroups_services (idFormaGroupKKM);
END
GO
