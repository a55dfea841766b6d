-- The administration window's rights menus: its row in mkclasses (when no other script made it), the
-- group bar's root "TMenu" and the top menu's root "TMainMenu", each with the same groups and coded items
-- (codobject: the code the window dispatches; idicon one of the two menu icons). Added once: a root that
-- exists is left as it is.
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE classname = N'Tfr_newadmin')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (0, N'Администрирование', 0, N'Tfr_newadmin', 0, 3);
GO
DECLARE @window int;
SELECT @window = MIN(idobject) FROM dbo.mkclasses WHERE classname = N'Tfr_newadmin';
DECLARE @items TABLE (grp int, grpname nvarchar(100), pos int, nameobject nvarchar(255), codobject int, idicon int);
INSERT INTO @items (grp, grpname, pos, nameobject, codobject, idicon) VALUES
    (1, N'Доступ', 1, N'Пользователи', 501, 0),
    (1, N'Доступ', 2, N'Группы пользователей', 502, 1),
    (1, N'Доступ', 3, N'Интерфейсные объекты', 503, 2),
    (1, N'Доступ', 4, N'Структура клиники', 504, 3),
    (1, N'Доступ', 5, N'Смены и сеансы пользователей', 582, 4),
    (2, N'Установки системы', 1, N'Справочники', 508, 5),
    (2, N'Установки системы', 2, N'Экономические показатели', 510, 6),
    (2, N'Установки системы', 3, N'Бланки строгой отчётности', 581, 7),
    (2, N'Установки системы', 4, N'Сводная статистика', 583, 8),
    (2, N'Установки системы', 5, N'График работы персонала', 586, 9),
    (2, N'Установки системы', 6, N'Шаблоны текстов', 588, 10),
    (2, N'Установки системы', 7, N'Шаблоны документов', 589, 11),
    (2, N'Установки системы', 8, N'Настройки почты', 590, 12),
    (2, N'Установки системы', 9, N'Синхронизация таблиц', 600, 13),
    (2, N'Установки системы', 10, N'Импорт данных', 578, 14),
    (2, N'Установки системы', 11, N'Видимость форм', 580, 15),
    (2, N'Установки системы', 12, N'Конструктор документов', 592, 16),
    (3, N'Ценовая политика', 1, N'Прайс-лист услуг', 505, 17),
    (3, N'Ценовая политика', 2, N'Единицы измерения и материалы', 506, 18),
    (3, N'Ценовая политика', 3, N'Скидки', 584, 19),
    (3, N'Ценовая политика', 4, N'Бонусы', 585, 20),
    (3, N'Ценовая политика', 5, N'Акции', 587, 21),
    (3, N'Ценовая политика', 6, N'Редактор отчётов', 507, 22),
    (4, N'Помощь', 1, N'Справка', 591, 23),
    (4, N'Помощь', 2, N'О программе', 577, 24),
    (4, N'Помощь', 3, N'Выход', 999, 25);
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
        WHILE @grp <= 4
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
