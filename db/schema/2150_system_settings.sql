-- The system settings window: the settings of the maker's mobile service (one row per name, not per
-- clinic) and the topics of the settings tree (a topic's id is the key of its page).
IF OBJECT_ID(N'dbo.xumw_params') IS NULL
    CREATE TABLE dbo.xumw_params (
        name_param nvarchar(50) NOT NULL PRIMARY KEY,
        value_param nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_menu_configsettings') IS NULL
    CREATE TABLE dbo.cfg_menu_configsettings (
        id_cfgmenu nvarchar(38) NOT NULL PRIMARY KEY,
        name_cfgmenu nvarchar(150) NULL,
        id_cfgmenu_p nvarchar(38) NULL,
        nameGroup nvarchar(50) NULL
    )
GO
-- The fixed rests of cash in a clinic's safe at the start of given days.
IF OBJECT_ID(N'dbo.mkfm_svodSeifRestNalFix') IS NULL
    CREATE TABLE dbo.mkfm_svodSeifRestNalFix (
        idRestNalBegin uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        dtRestNalBegin datetime NULL,
        SumRestNalBeg decimal(18, 2) NULL,
        dtRecord datetime NULL
    )
GO
