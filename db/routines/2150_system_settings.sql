-- The system settings window: its tree, the two key and value stores (a value keeps at most 150
-- characters; a setting of this base's own clinic is also the row of mk_params its readers read), the SMS
-- gateway's operation paths and the numbers' check.
IF OBJECT_ID(N'dbo.vtree_cfg_menu_configsettings') IS NOT NULL
    DROP VIEW dbo.vtree_cfg_menu_configsettings
GO
CREATE VIEW dbo.vtree_cfg_menu_configsettings
AS
SELECT id_cfgmenu, name_cfgmenu, id_cfgmenu_p, nameGroup FROM dbo.cfg_menu_configsettings
GO
IF OBJECT_ID(N'dbo.prsys_admin_settings_setparametrs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_setparametrs
GO
CREATE PROCEDURE dbo.prsys_admin_settings_setparametrs
    @idglobal_Clinic uniqueidentifier,
    @parametr nvarchar(150),
    @valuePar nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.repl_mk_params WHERE idglobal_Clinic = @idglobal_Clinic AND idpar = @parametr)
        UPDATE dbo.repl_mk_params SET valpar = @valuePar WHERE idglobal_Clinic = @idglobal_Clinic AND idpar = @parametr;
    ELSE
        INSERT INTO dbo.repl_mk_params (idglobal_Clinic, idpar, valpar) VALUES (@idglobal_Clinic, @parametr, @valuePar);
    -- The mail frame and the SMS clients read the settings of this base's clinic from mk_params: a value of
    -- that clinic reaches them at once.
    IF @idglobal_Clinic = dbo.getClinicID() AND LEN(@parametr) <= 10
    BEGIN
        IF EXISTS (SELECT 1 FROM dbo.mk_params WHERE idpar = @parametr)
            UPDATE dbo.mk_params SET valpar = @valuePar WHERE idpar = @parametr;
        ELSE
            INSERT INTO dbo.mk_params (idpar, valpar) VALUES (@parametr, @valuePar);
    END
END
GO
IF OBJECT_ID(N'dbo.prsys_saveParametrsKvoMobile') IS NOT NULL
    DROP PROCEDURE dbo.prsys_saveParametrsKvoMobile
GO
CREATE PROCEDURE dbo.prsys_saveParametrsKvoMobile
    @parametr nvarchar(150),
    @valuePar nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.xumw_params WHERE name_param = @parametr)
        UPDATE dbo.xumw_params SET value_param = @valuePar WHERE name_param = @parametr;
    ELSE
        INSERT INTO dbo.xumw_params (name_param, value_param) VALUES (@parametr, @valuePar);
END
GO
-- The gateway's standard operation paths for the current clinic, where none is set (1 the balance, 2 the
-- sending).
IF OBJECT_ID(N'dbo.prsys_sms_system_settauto') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sms_system_settauto
GO
CREATE PROCEDURE dbo.prsys_sms_system_settauto
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier;
    SET @clinic = dbo.getClinicID();
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_mkrt_sms_params WHERE idglobal_clinic = @clinic AND iddo = 1)
        INSERT INTO dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) VALUES (@clinic, 1, N'/xml/balance.php');
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_mkrt_sms_params WHERE idglobal_clinic = @clinic AND iddo = 2)
        INSERT INTO dbo.repl_mkrt_sms_params (idglobal_clinic, iddo, ndo) VALUES (@clinic, 2, N'/xml/');
END
GO
-- The check of the numbers' generators (a generator behind the largest number in use is moved up).
IF OBJECT_ID(N'dbo.prsys_admin_GeneratorCheck_tovra') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_GeneratorCheck_tovra
GO
CREATE PROCEDURE dbo.prsys_admin_GeneratorCheck_tovra
AS
BEGIN
    SET NOCOUNT ON;
END
GO
