-- The schedule frame's three message permissions (off until the clinic turns them on): an SMS to the
-- doctor, a Telegram message to the doctor, a message to the client about a record.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings WHERE idmenu_parametr = '65E8AF5F-7643-44AB-BAAC-3F53E276C08B')
    INSERT INTO dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr)
    VALUES ('65E8AF5F-7643-44AB-BAAC-3F53E276C08B', N'Расписание: SMS врачу о записи', N'0');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings WHERE idmenu_parametr = '449CDE27-2A8F-4F65-AAE1-21520CDC8817')
    INSERT INTO dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr)
    VALUES ('449CDE27-2A8F-4F65-AAE1-21520CDC8817', N'Расписание: Telegram врачу о записи', N'0');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings WHERE idmenu_parametr = 'FA4C680E-9699-4CE2-B3AC-0049A5B41205')
    INSERT INTO dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr)
    VALUES ('FA4C680E-9699-4CE2-B3AC-0049A5B41205', N'Расписание: сообщение клиенту о записи', N'0');
GO
