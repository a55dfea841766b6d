-- The values offered for a parameter of a module: one row per (module, parameter, category) link, each
-- category one of cfgmat_listCategors.
IF OBJECT_ID(N'dbo.cfg_sys_ParametrsModulsValues') IS NULL
    CREATE TABLE dbo.cfg_sys_ParametrsModulsValues (
        idsysModul uniqueidentifier NOT NULL,
        idparam uniqueidentifier NOT NULL,
        ValueParam uniqueidentifier NOT NULL,
        CONSTRAINT PK_cfg_sys_ParametrsModulsValues PRIMARY KEY (idsysModul, idparam, ValueParam),
        CONSTRAINT FK_cfg_sys_ParametrsModulsValues_Categor FOREIGN KEY (ValueParam)
            REFERENCES dbo.cfgmat_listCategors (idCategor)
    )
GO
