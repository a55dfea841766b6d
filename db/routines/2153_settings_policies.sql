-- The list pages of the system settings window: a module's parameters and the generic update of a
-- parameter's value; the price-category policies with their grid description, the single value of a
-- policy parameter; the prescription-code generator's rows and their generic insert and update.
IF OBJECT_ID(N'dbo.prsys_admin_ParametrsOfModul') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ParametrsOfModul
GO
CREATE PROCEDURE dbo.prsys_admin_ParametrsOfModul
    @idModul uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(p.name_parametr, m.NameCfgParametr) AS NameCfgParametr, p.value_parametr AS ValueParametr,
           p.idmenu_parametr AS idmenu_param
    FROM dbo.cfg_menuparametrs_moduls m
    LEFT JOIN dbo.cfg_menuparametrs_configsettings p ON p.idmenu_parametr = m.idmenu_parametr
    WHERE m.idModul = @idModul
    ORDER BY m.porNomber, m.NameCfgParametr;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_menuparametrs_configsettings') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_menuparametrs_configsettings
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_menuparametrs_configsettings
    @idmenu_parametr uniqueidentifier,
    @value_parametr nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_menuparametrs_configsettings SET value_parametr = @value_parametr
    WHERE idmenu_parametr = @idmenu_parametr;
END
GO
-- One row per policy: its module and three parameters, then what the grid shows (the columns
-- prsys_admin_generateGridTable describes).
IF OBJECT_ID(N'dbo.prsys_admin_cfg_sys_getDataModulsParams') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_cfg_sys_getDataModulsParams
GO
CREATE PROCEDURE dbo.prsys_admin_cfg_sys_getDataModulsParams
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idsysModul, p.Par1, p.Par2, p.Par3, p.NameModul, p.NamePolitic,
           (SELECT TOP 1 c.NameCategor FROM dbo.cfg_sys_ParametrsModulsValues v
            JOIN dbo.cfgmat_listCategors c ON c.idCategor = v.ValueParam
            WHERE v.idsysModul = p.idsysModul AND v.idparam = p.Par1) AS NameDefault,
           (SELECT COUNT(*) FROM dbo.cfg_sys_ParametrsModulsValues v
            WHERE v.idsysModul = p.idsysModul AND v.idparam = p.Par2) AS KolValues,
           (SELECT TOP 1 y.NameYesNo FROM dbo.cfg_sys_ParametrsModulsValues v
            JOIN dbo.cfgmat_listYesNo y ON y.idYesNo = v.ValueParam
            WHERE v.idsysModul = p.idsysModul AND v.idparam = p.Par3) AS NameFixPrice
    FROM dbo.cfg_sys_ModulsPricePolitics p
    ORDER BY p.porNomber, p.NameModul;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_generateGridTable') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_generateGridTable
GO
CREATE PROCEDURE dbo.prsys_admin_generateGridTable
AS
BEGIN
    SET NOCOUNT ON;
    SELECT FieldName, ColWidth, TitleButton, TitleCaption, AutoWidth
    FROM (VALUES (1, N'NameModul', 150, CAST(1 AS bit), N'Модуль', CAST(0 AS bit)),
                 (2, N'NamePolitic', 200, CAST(1 AS bit), N'Политика', CAST(0 AS bit)),
                 (3, N'NameDefault', 150, CAST(1 AS bit), N'По умолчанию', CAST(0 AS bit)),
                 (4, N'KolValues', 80, CAST(1 AS bit), N'Доступно', CAST(0 AS bit)),
                 (5, N'NameFixPrice', 90, CAST(1 AS bit), N'Фикс. цены', CAST(0 AS bit)))
         AS t (n, FieldName, ColWidth, TitleButton, TitleCaption, AutoWidth)
    ORDER BY n;
END
GO
-- The single value of a policy parameter as one row to edit (ValueParam NULL while it has none).
IF OBJECT_ID(N'dbo.prsys_getParamofModulDefault') IS NOT NULL
    DROP PROCEDURE dbo.prsys_getParamofModulDefault
GO
CREATE PROCEDURE dbo.prsys_getParamofModulDefault
    @idsysmodul uniqueidentifier,
    @idparam uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @idsysmodul AS idsysModul, @idparam AS idparam,
           (SELECT TOP 1 v.ValueParam FROM dbo.cfg_sys_ParametrsModulsValues v
            WHERE v.idsysModul = @idsysmodul AND v.idparam = @idparam) AS ValueParam;
END
GO
IF OBJECT_ID(N'dbo.prsys_list_cfg_generator_prescriptions_drugs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_list_cfg_generator_prescriptions_drugs
GO
CREATE PROCEDURE dbo.prsys_list_cfg_generator_prescriptions_drugs
AS
BEGIN
    SET NOCOUNT ON;
    SELECT current_year, current_id, min_id, max_id, count_digits FROM dbo.cfg_generator_prescriptions_drugs
    ORDER BY current_year DESC;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_generator_prescriptions_drugs') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_generator_prescriptions_drugs
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_generator_prescriptions_drugs
    @current_year int,
    @current_id int,
    @min_id int,
    @max_id int,
    @count_digits int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_generator_prescriptions_drugs (current_year, current_id, min_id, max_id, count_digits)
    VALUES (@current_year, @current_id, @min_id, @max_id, @count_digits);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_generator_prescriptions_drugs') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_generator_prescriptions_drugs
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_generator_prescriptions_drugs
    @current_year int,
    @current_id int,
    @min_id int,
    @max_id int,
    @count_digits int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_generator_prescriptions_drugs
    SET current_id = @current_id, min_id = @min_id, max_id = @max_id, count_digits = @count_digits
    WHERE current_year = @current_year;
END
GO
