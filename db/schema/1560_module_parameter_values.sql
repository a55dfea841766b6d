-- The values of a parameter of a module: one row per (module, parameter, value) link, each value a
-- category of cfgmat_listCategors or a yes/no answer of cfgmat_listYesNo (the insert procedure refuses
-- any other).
IF OBJECT_ID(N'dbo.cfg_sys_ParametrsModulsValues') IS NULL
    CREATE TABLE dbo.cfg_sys_ParametrsModulsValues (
        idsysModul uniqueidentifier NOT NULL,
        idparam uniqueidentifier NOT NULL,
        ValueParam uniqueidentifier NOT NULL,
        CONSTRAINT PK_cfg_sys_ParametrsModulsValues PRIMARY KEY (idsysModul, idparam, ValueParam)
    )
GO
