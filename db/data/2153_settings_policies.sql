-- The yes/no answers of the policies' fixed-price control, the price-category policies of the pharmacy
-- and the stock (their modules are the keys of the modules' settings pages), and the parameters the
-- modules' pages list.
IF NOT EXISTS (SELECT 1 FROM dbo.cfgmat_listYesNo WHERE idYesNo = 'D1A00000-0000-4000-8000-000000000001')
    INSERT INTO dbo.cfgmat_listYesNo (idYesNo, NameYesNo) VALUES ('D1A00000-0000-4000-8000-000000000001', N'Да');
IF NOT EXISTS (SELECT 1 FROM dbo.cfgmat_listYesNo WHERE idYesNo = 'D1A00000-0000-4000-8000-000000000002')
    INSERT INTO dbo.cfgmat_listYesNo (idYesNo, NameYesNo) VALUES ('D1A00000-0000-4000-8000-000000000002', N'Нет');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_sys_ModulsPricePolitics WHERE idPolitic = 'D1B00000-0000-4000-8000-000000000001')
    INSERT INTO dbo.cfg_sys_ModulsPricePolitics (idPolitic, idsysModul, NameModul, NamePolitic, Par1, Par2, Par3, porNomber)
    VALUES ('D1B00000-0000-4000-8000-000000000001', '576D4CA2-C4C6-4575-84EA-924E3D37CAF4', N'Аптека',
            N'Продажа материалов', 'D1C00000-0000-4000-8000-000000000011', 'D1C00000-0000-4000-8000-000000000012',
            'D1C00000-0000-4000-8000-000000000013', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_sys_ModulsPricePolitics WHERE idPolitic = 'D1B00000-0000-4000-8000-000000000002')
    INSERT INTO dbo.cfg_sys_ModulsPricePolitics (idPolitic, idsysModul, NameModul, NamePolitic, Par1, Par2, Par3, porNomber)
    VALUES ('D1B00000-0000-4000-8000-000000000002', '2D8D8EC2-4713-4CEE-9B19-897FBCF3F2C4', N'Склад',
            N'Списание и перемещение', 'D1C00000-0000-4000-8000-000000000021', 'D1C00000-0000-4000-8000-000000000022',
            'D1C00000-0000-4000-8000-000000000023', 2);
GO
-- The schedule's message permissions on the SMS, Telegram and general pages; the loyalty service's address
-- and account; the clinic's web service address; the public address of the document links.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = '65E8AF5F-7643-44AB-BAAC-3F53E276C08B')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('C2A01E65-252D-4269-AD79-2AE829598DD2', '65E8AF5F-7643-44AB-BAAC-3F53E276C08B', N'Расписание: SMS врачу о записи', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = '449CDE27-2A8F-4F65-AAE1-21520CDC8817')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('1A9FB70F-0461-4D6B-BC0E-6930EC46DB66', '449CDE27-2A8F-4F65-AAE1-21520CDC8817', N'Расписание: Telegram врачу о записи', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = 'FA4C680E-9699-4CE2-B3AC-0049A5B41205')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('30933AA7-E26F-4F82-BBF1-AA5A14480A1C', 'FA4C680E-9699-4CE2-B3AC-0049A5B41205', N'Расписание: сообщение клиенту о записи', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = 'AF478A66-45EB-4C11-8B29-7AD8A5B2C29E')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('BC967B1A-3AC9-46DA-9A51-D1DB141B7791', 'AF478A66-45EB-4C11-8B29-7AD8A5B2C29E', N'Адрес сервиса лояльности', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = 'C7A053AB-DBB9-4498-9C54-845752710A48')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('BC967B1A-3AC9-46DA-9A51-D1DB141B7791', 'C7A053AB-DBB9-4498-9C54-845752710A48', N'Номер компании в сервисе лояльности', 2);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = 'E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('8A3BCBF5-3838-4E59-920A-AF24C286EFDB', 'E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', N'Адрес веб-сервиса клиники', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_moduls WHERE idmenu_parametr = '6CD9DEB9-2B53-4763-9AC2-7971949A32B4')
    INSERT INTO dbo.cfg_menuparametrs_moduls (idModul, idmenu_parametr, NameCfgParametr, porNomber)
    VALUES ('582E26AA-F62B-4039-9861-468377989A96', '6CD9DEB9-2B53-4763-9AC2-7971949A32B4', N'Публичный адрес ссылок документов', 1);
GO
