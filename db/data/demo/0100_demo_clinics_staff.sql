-- The demo clinic: a chain of two clinics with a branch each, their cabinets, ten staff users in five
-- access groups with their rights to the modules, and the categories of working time. Invented data;
-- it runs once, when a demo data root is made (scripts/run.sh), on the embedded engine or SQL Server.

-- Clinics: "Садовая" (the database's own, number 1) and "Лесная" (2), with the branches 4 and 3.
DECLARE @a uniqueidentifier = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60';
DECLARE @b uniqueidentifier = 'B2C4E6F8-1A3B-4C5D-8E9F-0A1B2C3D4E5F';
DECLARE @b2 uniqueidentifier = 'C3D5E7F9-2B4C-4D6E-9FA0-1B2C3D4E5F60';
DECLARE @a2 uniqueidentifier = 'D4E6F809-3C5D-4E7F-A0B1-2C3D4E5F6071';
IF NOT EXISTS (SELECT 1 FROM dbo.repl_listfilials WHERE idglobal_Clinic = @a)
    INSERT INTO dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial, ShName)
    VALUES (@a, 1, N'Клиника на Садовой', N'Садовая');
INSERT INTO dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial, ShName, nameOrgOnPrices, sms_podpis)
VALUES (@b, 2, N'Клиника на Лесной', N'Лесная', N'ООО «Ветеринарная сеть Корвалт»', N'Клиника Лесная'),
       (@b2, 3, N'Лесная, филиал у парка', N'У парка', N'ООО «Ветеринарная сеть Корвалт»', N'Клиника у парка'),
       (@a2, 4, N'Садовая, филиал на Речной', N'Речная', N'ООО «Ветеринарная сеть Корвалт»', N'Клиника Речная');
UPDATE dbo.repl_listfilials
SET nameOrgOnPrices = N'ООО «Ветеринарная сеть Корвалт»', sms_podpis = N'Клиника Садовая',
    contextfilial = N'г. Северск, ул. Садовая, 12, тел. 8 (800) 555-01-12'
WHERE idglobal_Clinic = @a;
INSERT INTO dbo.listfilials (idfilial, namefilial, contextfilial, ShName)
VALUES (1, N'Клиника на Садовой', N'г. Северск, ул. Садовая, 12', N'Садовая'),
       (2, N'Клиника на Лесной', N'г. Северск, ул. Лесная, 7', N'Лесная'),
       (3, N'Лесная, филиал у парка', N'г. Северск, Парковый пр., 3', N'У парка'),
       (4, N'Садовая, филиал на Речной', N'г. Северск, ул. Речная, 40', N'Речная');

-- Cabinets: three in each clinic, one in each branch.
INSERT INTO dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic, idglobal_clinik, idgl_idcab)
VALUES (newid(), 1, N'Терапия', 1, @a, @a, newid()),
       (newid(), 2, N'Хирургия', 1, @a, @a, newid()),
       (newid(), 3, N'Процедурная', 1, @a, @a, newid()),
       (newid(), 1, N'Терапия', 2, @b, @b, newid()),
       (newid(), 2, N'УЗИ и рентген', 2, @b, @b, newid()),
       (newid(), 3, N'Стационар', 2, @b, @b, newid()),
       (newid(), 1, N'Приёмный кабинет', 3, @b2, @b2, newid()),
       (newid(), 1, N'Приёмный кабинет', 4, @a2, @a2, newid());
GO

-- Access groups and the staff. mkuser.id is the key under which rights are granted; idkinduser names
-- the user's access group. Every demo password is "demo".
INSERT INTO dbo.mkgroup (namegroup)
VALUES (N'Администраторы'), (N'Врачи'), (N'Регистратура'), (N'Касса'), (N'Склад');
DECLARE @staff TABLE (n int, mklog nvarchar(50), NameDoc nvarchar(150), grp nvarchar(100), clinic int);
INSERT INTO @staff VALUES
    (1, N'admin', N'Соколова Анна Викторовна', N'Администраторы', 1),
    (2, N'petrov', N'Петров Игорь Сергеевич', N'Врачи', 1),
    (3, N'smirnova', N'Смирнова Ольга Павловна', N'Врачи', 1),
    (4, N'lebedev', N'Лебедев Артём Олегович', N'Врачи', 1),
    (5, N'kuznetsov', N'Кузнецов Денис Андреевич', N'Врачи', 2),
    (6, N'volkova', N'Волкова Марина Игоревна', N'Врачи', 2),
    (7, N'novikova', N'Новикова Елена Сергеевна', N'Регистратура', 1),
    (8, N'morozova', N'Морозова Татьяна Юрьевна', N'Регистратура', 2),
    (9, N'fedorova', N'Фёдорова Ирина Николаевна', N'Касса', 1),
    (10, N'egorov', N'Егоров Павел Дмитриевич', N'Склад', 1);
INSERT INTO dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc, idkinduser, isDell)
SELECT s.mklog, N'demo', 100 + s.n, s.NameDoc, g.id, 0
FROM @staff s
INNER JOIN dbo.mkgroup g ON g.namegroup = s.grp
ORDER BY s.n;
INSERT INTO dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, NameDoc, idkinduser,
                             isDell, Lock, HaveDopusk, id_mklog_global)
SELECT newid(), f.idglobal_Clinic, u.id, u.IDDoctor, u.mklog, u.mkpas, u.NameDoc, u.idkinduser, 0, 0, 1, newid()
FROM dbo.mkuser u
INNER JOIN @staff s ON s.mklog = u.mklog
INNER JOIN dbo.repl_listfilials f ON f.idfilial = s.clinic;

-- The main windows of the modules and the groups' rights to them (the administrator has all).
-- (a window that the reference database already lists, with its menus, keeps its row)
DECLARE @windows TABLE (idobject_p int, nameobject nvarchar(255), codobject int, classname nvarchar(100), idicon int,
                        pnomber int);
INSERT INTO @windows (idobject_p, nameobject, codobject, classname, idicon, pnomber)
VALUES (0, N'Регистратура', 0, N'Tfrm_Reseption', 0, 1),
       (0, N'Расписание и карты', 0, N'TnewMorda', 0, 2),
       (0, N'Администрирование', 0, N'Tfr_newadmin', 0, 3),
       (0, N'Склад', 0, N'Tfrm_stock', 0, 4),
       (0, N'Касса', 0, N'Tfr_kassa', 0, 5),
       (0, N'Конструктор документов', 0, N'Tfr_neweditor', 0, 6),
       (0, N'Отчёты', 0, N'Tfr_report', 0, 7),
       (0, N'Колл-центр', 0, N'Tfr_callcenter', 0, 8),
       (0, N'Кабинет врача', 0, N'Tfrm_cabinet', 0, 9),
       (0, N'Финансы', 0, N'Tfrm_Finance', 0, 10);
INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
SELECT w.idobject_p, w.nameobject, w.codobject, w.classname, w.idicon, w.pnomber FROM @windows w
WHERE NOT EXISTS (SELECT 1 FROM dbo.mkclasses c WHERE c.classname = w.classname)
ORDER BY w.pnomber;
DECLARE @grants TABLE (grp nvarchar(100), classname nvarchar(100));
INSERT INTO @grants VALUES
    (N'Врачи', N'TnewMorda'), (N'Врачи', N'Tfrm_cabinet'), (N'Врачи', N'Tfrm_Reseption'),
    (N'Врачи', N'Tfr_report'),
    (N'Регистратура', N'Tfrm_Reseption'), (N'Регистратура', N'TnewMorda'), (N'Регистратура', N'Tfr_callcenter'),
    (N'Касса', N'Tfr_kassa'), (N'Касса', N'Tfrm_Finance'), (N'Касса', N'Tfrm_Reseption'),
    (N'Склад', N'Tfrm_stock'), (N'Склад', N'Tfr_report');
INSERT INTO dbo.mkuscl (id, idclass, isenable)
SELECT u.id, c.idobject, 1
FROM dbo.mkuser u
INNER JOIN dbo.mkgroup g ON g.id = u.idkinduser
INNER JOIN dbo.mkclasses c ON g.namegroup = N'Администраторы'
    OR EXISTS (SELECT 1 FROM @grants r WHERE r.grp = g.namegroup AND r.classname = c.classname);
GO

-- Doctors in cabinets.
INSERT INTO dbo.repl_xv_CabDoct (gl_IDPPP, IDPPP, IDCab, IDDoctor, DB, idglobal_Clinic)
SELECT newid(), u.IDDoctor, CASE u.mklog WHEN N'lebedev' THEN 2 WHEN N'smirnova' THEN 3
                                         WHEN N'volkova' THEN 2 ELSE 1 END,
       u.IDDoctor, dateadd(month, -6, cast(cast(getdate() AS date) AS datetime)), r.idglobal_clinic
FROM dbo.mkuser u
INNER JOIN dbo.repl_mkuser r ON r.mklog = u.mklog
WHERE u.mklog IN (N'petrov', N'smirnova', N'lebedev', N'kuznetsov', N'volkova');

-- Categories of working time.
INSERT INTO dbo.cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP)
VALUES ('0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0', N'Приём', N'$00C8F0C8'),
       ('1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D', N'Хирургия', N'$00F0D8B0'),
       ('2B3C4D5E-6F7A-4B8C-9D0E-1F2A3B4C5D6E', N'Дежурство', N'$00B0D0F8');
GO
