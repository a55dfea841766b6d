-- The reception window's rights menus: its row in mkclasses (when no other script made it), the
-- group bar's root "TMenu" and the top menu's root "TMainMenu", each with the same groups and coded items
-- (codobject: the code the window dispatches; idicon one of the two menu icons). Added once: a root that
-- exists is left as it is.
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE classname = N'Tfrm_Reseption')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (0, N'Регистратура', 0, N'Tfrm_Reseption', 0, 1);
GO
DECLARE @window int;
SELECT @window = MIN(idobject) FROM dbo.mkclasses WHERE classname = N'Tfrm_Reseption';
DECLARE @items TABLE (grp int, grpname nvarchar(100), pos int, nameobject nvarchar(255), codobject int, idicon int);
INSERT INTO @items (grp, grpname, pos, nameobject, codobject, idicon) VALUES
    (1, N'Платежи и счета', 1, N'Список платежей', 110, 0),
    (1, N'Платежи и счета', 2, N'Список счетов', 112, 0),
    (1, N'Платежи и счета', 3, N'Прайс-лист', 113, 0),
    (1, N'Платежи и счета', 4, N'Быстрый прайс', 173, 0),
    (2, N'Отчёты', 1, N'Сводный по рекламе', 115, 0),
    (2, N'Отчёты', 2, N'Сводный по звонкам операторов', 116, 0),
    (2, N'Отчёты', 3, N'Будущие звонки и визиты', 117, 0),
    (2, N'Отчёты', 4, N'Универсальный документ', 118, 0),
    (2, N'Отчёты', 5, N'Открытки', 161, 0),
    (2, N'Отчёты', 6, N'Поиск по SQL', 777, 0),
    (3, N'Журналы', 1, N'Амбулаторный журнал', 150, 0),
    (3, N'Журналы', 2, N'Журнал вакцинаций', 151, 0),
    (3, N'Журналы', 3, N'Журнал времени врачей', 152, 0),
    (3, N'Журналы', 4, N'Расписание направлений', 153, 0),
    (3, N'Журналы', 5, N'Реестр вакцинаций', 154, 0),
    (3, N'Журналы', 6, N'Кураторы', 157, 0),
    (3, N'Журналы', 7, N'Расписание приёма', 310, 0),
    (3, N'Журналы', 8, N'Журнал диагностики', 320, 0),
    (3, N'Журналы', 9, N'Журнал записей', 330, 0),
    (3, N'Журналы', 10, N'Журналы карт', 333, 0),
    (4, N'Администрирование', 1, N'Группы пользователей', 502, 0),
    (4, N'Администрирование', 2, N'Единицы измерения и материалы', 506, 0),
    (4, N'Администрирование', 3, N'Редактор отчётов', 507, 0),
    (4, N'Администрирование', 4, N'Бланки строгой отчётности', 581, 0),
    (4, N'Администрирование', 5, N'Скидки', 584, 0),
    (4, N'Администрирование', 6, N'Бонусы', 585, 0),
    (4, N'Администрирование', 7, N'График работы персонала', 586, 0),
    (4, N'Администрирование', 8, N'Акции', 587, 0),
    (4, N'Администрирование', 9, N'Шаблоны текстов', 588, 0),
    (4, N'Администрирование', 10, N'Шаблоны документов', 589, 0),
    (4, N'Администрирование', 11, N'Импорт данных', 578, 0),
    (4, N'Администрирование', 12, N'Видимость форм', 580, 0),
    (4, N'Администрирование', 13, N'Конструктор документов', 592, 0),
    (5, N'Помощь', 1, N'Справка', 591, 0),
    (5, N'Помощь', 2, N'О модуле', 155, 0),
    (5, N'Помощь', 3, N'О программе', 577, 0),
    (5, N'Помощь', 4, N'Картотека', 1799, 0),
    (5, N'Помощь', 5, N'Выход', 999, 0);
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
        WHILE @grp <= 5
        BEGIN
            INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
            SELECT TOP 1 @root, grpname, 0, @groupclass, NULL, grp FROM @items WHERE grp = @grp;
            SET @group = SCOPE_IDENTITY();
            INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
            SELECT @group, nameobject, codobject, @itemclass, pos % 2, pos FROM @items WHERE grp = @grp ORDER BY pos;
            SET @grp = @grp + 1;
        END
    END
END
GO
-- The card catalogue's items (module 1, configuration 1): the search first, the lists of the day, the
-- journals and the cards in the clinic's cabinets; each row is added once, by its fixed id.
DECLARE @menu TABLE (idmenu uniqueidentifier, nmenu nvarchar(150), idpos int, is_havecabs bit, idrun int, idtable int);
INSERT INTO @menu VALUES
    ('1A0E0B01-0001-4C01-8A01-000000010001', N'Поиск клиентов и животных', 1, 0, 1, NULL),
    ('1A0E0B01-0002-4C01-8A01-000000010002', N'Карточки за сегодня', 2, 0, 134, 134),
    ('1A0E0B01-0003-4C01-8A01-000000010003', N'Счета и платежи', 3, 0, 70007, NULL),
    ('1A0E0B01-0004-4C01-8A01-000000010004', N'Расписание', 4, 0, 70008, NULL),
    ('1A0E0B01-0005-4C01-8A01-000000010005', N'Планируемые события', 5, 0, 70009, NULL),
    ('1A0E0B01-0006-4C01-8A01-000000010006', N'Лист ожидания', 6, 0, 70011, NULL),
    ('1A0E0B01-0007-4C01-8A01-000000010007', N'В кабинетах', 7, 0, 1010101, NULL),
    ('1A0E0B01-0008-4C01-8A01-000000010008', N'Амбулаторный журнал', 8, 0, 135, NULL),
    ('1A0E0B01-0009-4C01-8A01-000000010009', N'Журнал документов', 9, 0, 141, NULL),
    ('1A0E0B01-0010-4C01-8A01-000000010010', N'Лечебные кабинеты', 10, 1, 100001, 100001);
INSERT INTO dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable)
SELECT m.idmenu, m.nmenu, m.idpos, m.is_havecabs, m.idrun, 1, 1, m.idtable FROM @menu m
WHERE NOT EXISTS (SELECT 1 FROM dbo.mkrt_rg_menu_left r WHERE r.idmenu = m.idmenu)
ORDER BY m.idpos;
GO
