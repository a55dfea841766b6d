-- The reception's schedule frame: the doctors' specialities and the two column names under which the
-- frame reads the configuration parameters. (Its stored call files are dbo.tmp_xlssvc_tables, 1685.)

-- The specialities of the doctors.
IF OBJECT_ID(N'dbo.sp_doctorspecial') IS NULL
    CREATE TABLE dbo.sp_doctorspecial (
        iddoctorspecial uniqueidentifier NOT NULL PRIMARY KEY,
        namespecial nvarchar(150) NOT NULL,
        isDell bit NULL
    )
GO
IF COL_LENGTH('dbo.repl_mkuser', 'iddoctorspecial') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD iddoctorspecial uniqueidentifier NULL
GO
-- The schedule frame reads a parameter by idmenu_param and ValueParametr: the same columns under
-- those names.
IF COL_LENGTH('dbo.cfg_menuparametrs_configsettings', 'idmenu_param') IS NULL
    ALTER TABLE dbo.cfg_menuparametrs_configsettings ADD idmenu_param AS (idmenu_parametr)
GO
IF COL_LENGTH('dbo.cfg_menuparametrs_configsettings', 'ValueParametr') IS NULL
    ALTER TABLE dbo.cfg_menuparametrs_configsettings ADD ValueParametr AS (value_parametr)
GO
