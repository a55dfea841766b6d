-- The demo clinic's local web service: the stand-in that scripts/run.sh starts on loopback. Its address
-- and its key are the configuration parameters the card and the documents read; run.sh writes the key
-- when it makes the data root and the address at every start.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings
               WHERE idmenu_parametr = 'E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9')
    INSERT INTO dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr)
    VALUES ('E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', N'Адрес веб-сервиса клиники', NULL);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings
               WHERE idmenu_parametr = 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843')
    INSERT INTO dbo.cfg_menuparametrs_configsettings (idmenu_parametr, name_parametr, value_parametr)
    VALUES ('DCE6FF4B-2846-41AF-95B4-11CD1DF50843', N'Ключ веб-сервиса клиники', NULL);
GO
