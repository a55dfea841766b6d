-- The stock window's rights menus: its row in mkclasses (when no other script made it), the group bar's
-- root "TMenu" and the top menu's root "TMainMenu", each with the same groups and coded items (codobject:
-- the code the window dispatches). Added once: a root that exists is left as it is.
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE classname = N'Tfrm_stock')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (0, N'Склад', 0, N'Tfrm_stock', 0, 1);
GO
DECLARE @window int;
SELECT @window = MIN(idobject) FROM dbo.mkclasses WHERE classname = N'Tfrm_stock';
DECLARE @items TABLE (grp int, grpname nvarchar(100), pos int, nameobject nvarchar(255), codobject int, idicon int);
INSERT INTO @items (grp, grpname, pos, nameobject, codobject, idicon) VALUES
    (1, N'Работа со складом', 1, N'Документы складов', 301, 0),
    (1, N'Работа со складом', 2, N'Журнал склада', 302, 1),
    (1, N'Работа со складом', 3, N'Заявки', 303, 0),
    (1, N'Работа со складом', 4, N'Остатки на складах', 304, 1),
    (2, N'Настройки склада', 1, N'Склады', 321, 0),
    (2, N'Настройки склада', 2, N'Единицы измерения', 322, 1),
    (2, N'Настройки склада', 3, N'Справочник материалов', 323, 0),
    (2, N'Настройки склада', 4, N'Поставщики', 324, 1),
    (2, N'Настройки склада', 5, N'Причины списания', 325, 0),
    (3, N'Отчеты', 1, N'Остатки материалов на складах', 331, 1),
    (3, N'Отчеты', 2, N'Контроль минимальных остатков', 332, 0),
    (3, N'Отчеты', 3, N'Выход', 999, 1);
DECLARE @roots TABLE (classname nvarchar(100), nameobject nvarchar(255), itemclass nvarchar(100),
                      groupclass nvarchar(100));
INSERT INTO @roots VALUES (N'TMenu', N'Левое меню', N'TRzGroupItem', N'TRzGroup'),
                          (N'TMainMenu', N'Главное меню', N'TMenuItem', N'TMenuItem');
DECLARE @rootclass nvarchar(100), @rootname nvarchar(255), @itemclass nvarchar(100), @groupclass nvarchar(100);
DECLARE @root int, @grp int, @group int;
WHILE EXISTS (SELECT 1 FROM @roots)
BEGIN
    SELECT TOP 1 @rootclass = classname, @rootname = nameobject, @itemclass = itemclass, @groupclass = groupclass
    FROM @roots ORDER BY classname;
    DELETE FROM @roots WHERE classname = @rootclass;
    IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE idobject_p = @window AND classname = @rootclass)
    BEGIN
        INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
        VALUES (@window, @rootname, 0, @rootclass, NULL, 0);
        SET @root = SCOPE_IDENTITY();
        SET @grp = 1;
        WHILE @grp <= 3
        BEGIN
            INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
            SELECT TOP 1 @root, grpname, 0, @groupclass, NULL, grp FROM @items WHERE grp = @grp;
            SET @group = SCOPE_IDENTITY();
            INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
            SELECT @group, nameobject, codobject, @itemclass, idicon, pos FROM @items WHERE grp = @grp ORDER BY pos;
            SET @grp = @grp + 1;
        END
    END
END
GO
-- The stock module's page catalogue (module 3, configuration 1): the documents of the stocks, the work
-- area and its reference lists, the structure of the stocks; each row is added once, by its fixed id.
DECLARE @menu TABLE (idmenu uniqueidentifier, nmenu nvarchar(150), idpos int, idrun int);
INSERT INTO @menu VALUES
    ('3A0E0B01-0001-4C03-8A03-000000030001', N'Документы складов', 1, 301),
    ('3A0E0B01-0002-4C03-8A03-000000030002', N'Рабочее место склада', 2, 304),
    ('3A0E0B01-0003-4C03-8A03-000000030003', N'Единицы измерения', 3, 322),
    ('3A0E0B01-0004-4C03-8A03-000000030004', N'Справочник материалов', 4, 323),
    ('3A0E0B01-0005-4C03-8A03-000000030005', N'Поставщики', 5, 324),
    ('3A0E0B01-0006-4C03-8A03-000000030006', N'Причины списания', 6, 325),
    ('3A0E0B01-0007-4C03-8A03-000000030007', N'Структура складов', 7, 321);
INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
SELECT m.idmenu, m.nmenu, m.idpos, 0, m.idrun, 3, 1, NULL FROM @menu m
WHERE NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left r WHERE r.idmenu = m.idmenu)
ORDER BY m.idpos;
GO
-- The supplier and the write-off reason of the documents an inventory makes (empty until the stock keeper
-- chooses them), and the write-off reasons every clinic starts with.
INSERT INTO dbo.AA_PARAMS (idpar, valpar)
SELECT p.idpar, NULL FROM (VALUES (N'STK_AUT_POSTAV'), (N'STK_AUT_TRASH')) p (idpar)
WHERE NOT EXISTS (SELECT 1 FROM dbo.AA_PARAMS a WHERE a.idpar = p.idpar);
INSERT INTO dbo.AA_D_PRICHLIST (N_PRICH)
SELECT r.n FROM (VALUES (N'Истек срок годности'), (N'Порча'), (N'Недостача при инвентаризации'),
                        (N'Использовано в работе клиники')) r (n)
WHERE NOT EXISTS (SELECT 1 FROM dbo.AA_D_PRICHLIST p WHERE p.N_PRICH = r.n);
GO
