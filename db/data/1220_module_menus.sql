-- The menu items of the administration (11), the document designer (12) and the reports (13) module
-- menus; each row is added once, by its fixed id.
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0001-4C11-8A11-000000111001')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0001-4C11-8A11-000000111001', N'Пользователи', 1, 0, 111001, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0002-4C11-8A11-000000111002')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0002-4C11-8A11-000000111002', N'Группы пользователей', 2, 0, 111002, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0003-4C11-8A11-000000111003')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0003-4C11-8A11-000000111003', N'Кабинеты', 3, 0, 111003, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0004-4C11-8A11-000000111004')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0004-4C11-8A11-000000111004', N'График работы персонала', 4, 0, 111004, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0005-4C11-8A11-000000111005')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0005-4C11-8A11-000000111005', N'Прайс-лист услуг', 5, 0, 111005, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0006-4C11-8A11-000000111006')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0006-4C11-8A11-000000111006', N'Справочник материалов', 6, 0, 111006, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B11-0007-4C11-8A11-000000111007')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B11-0007-4C11-8A11-000000111007', N'Системные настройки', 7, 0, 111007, 11, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0001-4C12-8A12-000000121001')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0001-4C12-8A12-000000121001', N'Виды документов', 1, 0, 121001, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0002-4C12-8A12-000000121002')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0002-4C12-8A12-000000121002', N'Шаблоны документов', 2, 0, 121002, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0003-4C12-8A12-000000121003')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0003-4C12-8A12-000000121003', N'Анкеты', 3, 0, 121003, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0004-4C12-8A12-000000121004')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0004-4C12-8A12-000000121004', N'Лабораторные бланки', 4, 0, 121004, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0005-4C12-8A12-000000121005')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0005-4C12-8A12-000000121005', N'Шаблоны писем', 5, 0, 121005, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0006-4C12-8A12-000000121006')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0006-4C12-8A12-000000121006', N'Обязательные поля', 6, 0, 121006, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B12-0007-4C12-8A12-000000121007')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B12-0007-4C12-8A12-000000121007', N'Направления', 7, 0, 121007, 12, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B13-0001-4C13-8A13-000000131001')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B13-0001-4C13-8A13-000000131001', N'Отчёты', 1, 0, 131001, 13, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B13-0002-4C13-8A13-000000131002')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B13-0002-4C13-8A13-000000131002', N'Редактор отчётов', 2, 0, 131002, 13, 1, NULL);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left WHERE idmenu = '1A0E0B13-0003-4C13-8A13-000000131003')
    INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
    VALUES ('1A0E0B13-0003-4C13-8A13-000000131003', N'Избранные отчёты', 3, 0, 131003, 13, 1, NULL);
GO
