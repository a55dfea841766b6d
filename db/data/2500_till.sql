-- The cash register module: its window's rights row (Tfr_kassa) with the root of its top menu, the pages of
-- its catalogue (module 10), the reasons of cash in and out, the register model names, and the register of
-- the card's module in the models list. Each row is added once.
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE classname = N'Tfr_kassa')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (0, N'Касса', 0, N'Tfr_kassa', 0, 5);
GO
DECLARE @window int;
SELECT @window = MIN(idobject) FROM dbo.mkclasses WHERE classname = N'Tfr_kassa';
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE idobject_p = @window AND classname = N'TMainMenu')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (@window, N'Главное меню', 0, N'TMainMenu', NULL, 0);
GO
DECLARE @pages TABLE (idmenu uniqueidentifier, nmenu nvarchar(150), idpos int, idrun int);
INSERT INTO @pages VALUES
    ('1A0E0B15-0001-4C15-8A15-000001100101', N'Кассовые аппараты', 1, 1100101),
    ('1A0E0B15-0002-4C15-8A15-000001100102', N'История чеков', 2, 1100102),
    ('1A0E0B15-0003-4C15-8A15-000001100103', N'Сессии ККМ', 3, 1100103),
    ('1A0E0B15-0004-4C15-8A15-000001100104', N'Настройки ККМ', 4, 1100104),
    ('1A0E0B15-0005-4C15-8A15-000001100105', N'Модели ККМ', 5, 1100105);
INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
SELECT p.idmenu, p.nmenu, p.idpos, 0, p.idrun, 10, 1, NULL FROM @pages p
WHERE NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left r WHERE r.idmenu = p.idmenu);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.sp_cashinput)
    INSERT INTO dbo.sp_cashinput (ncashinput)
    VALUES (N'Размен на начало смены'), (N'Возврат подотчётных средств'), (N'Прочее');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.sp_cashoutput)
    INSERT INTO dbo.sp_cashoutput (ncashoutput)
    VALUES (N'Инкассация'), (N'Выдача под отчёт'), (N'Прочее');
GO
DECLARE @models TABLE (idkkm int, nkkm nvarchar(100));
INSERT INTO @models VALUES
    (57, N'АТОЛ 25Ф'), (61, N'АТОЛ 30Ф'), (62, N'АТОЛ 55Ф'), (63, N'АТОЛ 22Ф'), (64, N'АТОЛ 52Ф'), (67, N'АТОЛ 11Ф');
INSERT INTO dbo.cfg_kkmnameslist (idkkm, nkkm)
SELECT m.idkkm, m.nkkm FROM @models m
WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_kkmnameslist n WHERE n.idkkm = m.idkkm);
GO
-- the card's register kkm1 is the register of the card's module row
UPDATE dbo.cfg_kkm_models SET idKKM = '1B2C3D4E-0001-4A00-8000-00000000C001'
WHERE idglobal_Clinic = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60' AND idModul = N'kvo' AND idKKM IS NULL
  AND NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_models WHERE idKKM = '1B2C3D4E-0001-4A00-8000-00000000C001');
GO
