-- The list pages of the system settings window: the parameters each program module's page lists, the
-- price-category policies of materials with the yes/no choices of their fixed-price control, and the
-- yearly ranges of the prescription-code generator.

-- The parameters of a module's page, in their order. A parameter is a row of
-- cfg_menuparametrs_configsettings; the name here shows while the installation has no such row yet.
IF OBJECT_ID(N'dbo.cfg_menuparametrs_moduls') IS NULL
    CREATE TABLE dbo.cfg_menuparametrs_moduls (
        idModul uniqueidentifier NOT NULL,
        idmenu_parametr uniqueidentifier NOT NULL,
        NameCfgParametr nvarchar(250) NULL,
        porNomber int NULL,
        CONSTRAINT PK_cfg_menuparametrs_moduls PRIMARY KEY (idModul, idmenu_parametr)
    )
GO
-- The answers of a yes/no parameter of a module policy.
IF OBJECT_ID(N'dbo.cfgmat_listYesNo') IS NULL
    CREATE TABLE dbo.cfgmat_listYesNo (
        idYesNo uniqueidentifier NOT NULL PRIMARY KEY,
        NameYesNo nvarchar(20) NULL
    )
GO
-- One row per price-category policy of a system module: Par1 names the parameter whose single value is
-- the default category, Par2 the parameter whose values are the allowed categories, Par3 the parameter
-- whose single value (a yes/no answer) says whether fixed prices are enforced.
IF OBJECT_ID(N'dbo.cfg_sys_ModulsPricePolitics') IS NULL
    CREATE TABLE dbo.cfg_sys_ModulsPricePolitics (
        idPolitic uniqueidentifier NOT NULL PRIMARY KEY,
        idsysModul uniqueidentifier NOT NULL,
        NameModul nvarchar(150) NULL,
        NamePolitic nvarchar(150) NULL,
        Par1 uniqueidentifier NOT NULL,
        Par2 uniqueidentifier NOT NULL,
        Par3 uniqueidentifier NOT NULL,
        porNomber int NULL
    )
GO
-- The prescription-code generator: one row per year.
IF OBJECT_ID(N'dbo.cfg_generator_prescriptions_drugs') IS NULL
    CREATE TABLE dbo.cfg_generator_prescriptions_drugs (
        current_year int NOT NULL PRIMARY KEY,
        current_id int NULL,
        min_id int NULL,
        max_id int NULL,
        count_digits int NULL
    )
GO
