-- The demo price list (five groups, forty services with their materials), thirty materials with their
-- units, the clinics' stocks and their rests from a receipt a month ago.

INSERT INTO dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT)
VALUES (1, N'шт', 0, 1), (2, N'уп', 1, 10), (3, N'мл', 0, 1), (4, N'фл', 3, 100), (5, N'г', 0, 1),
       (6, N'таб', 0, 1), (7, N'амп', 0, 1), (8, N'пара', 0, 1);

-- Materials: number, name, unit, price per unit.
INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM, PRICE)
VALUES (1, N'Шприц 2 мл', 1, 12), (2, N'Шприц 5 мл', 1, 15), (3, N'Шприц 10 мл', 1, 19),
       (4, N'Катетер внутривенный 22G', 1, 95), (5, N'Система для инфузий', 1, 60),
       (6, N'Перчатки смотровые', 8, 18), (7, N'Перчатки хирургические', 8, 55),
       (8, N'Бинт марлевый 7×14', 1, 35), (9, N'Вата хирургическая 100 г', 1, 90),
       (10, N'Раствор натрия хлорида 0,9%', 3, 0.6), (11, N'Раствор Рингера', 3, 0.8),
       (12, N'Глюкоза 5%', 3, 0.7), (13, N'Хлоргексидин 0,05%', 3, 0.3), (14, N'Спирт медицинский 70%', 3, 1.2),
       (15, N'Вакцина против бешенства', 7, 240), (16, N'Вакцина комплексная для собак', 7, 780),
       (17, N'Вакцина комплексная для кошек', 7, 720), (18, N'Празиквантел 50 мг', 6, 28),
       (19, N'Антибиотик широкого спектра', 3, 9.5), (20, N'Противовоспалительное средство', 3, 14),
       (21, N'Пропофол 1%', 3, 22), (22, N'Шовный материал рассасывающийся', 1, 310),
       (23, N'Шовный материал нерассасывающийся', 1, 180), (24, N'Салфетка стерильная', 1, 14),
       (25, N'Пелёнка одноразовая 60×90', 1, 25), (26, N'Микрочип с аппликатором', 1, 650),
       (27, N'Тест-полоски мочевые', 1, 42), (28, N'Пробирка с ЭДТА', 1, 16),
       (29, N'Гель для УЗИ', 5, 0.9), (30, N'Воротник защитный', 1, 390);
INSERT INTO dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, NAME_COMB)
SELECT ID_SVC_MATERIALS, ID_SVC_MATERIALS, NAME_MATERIAL FROM dbo.SVC_MATERIALS;

-- The price list: groups 1 to 5, services 101 to 140 (number, group, name, price of the work).
INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, PRICE_MAT, ID_SVC_SERVICES_P, kind)
VALUES (1, N'Приёмы и консультации', 0, 0, NULL, 1), (2, N'Вакцинация и профилактика', 0, 0, NULL, 1),
       (3, N'Диагностика', 0, 0, NULL, 1), (4, N'Хирургия', 0, 0, NULL, 1),
       (5, N'Процедуры и стационар', 0, 0, NULL, 1);
DECLARE @svc TABLE (id int, grp int, name nvarchar(250), price money);
INSERT INTO @svc VALUES
    (101, 1, N'Первичный приём терапевта', 900), (102, 1, N'Повторный приём терапевта', 700),
    (103, 1, N'Консультация хирурга', 1000), (104, 1, N'Консультация кардиолога', 1400),
    (105, 1, N'Консультация дерматолога', 1300), (106, 1, N'Вызов врача на дом', 2500),
    (107, 1, N'Консультация по телефону', 300), (108, 1, N'Осмотр перед вакцинацией', 400),
    (109, 2, N'Вакцинация собаки комплексной вакциной', 1500), (110, 2, N'Вакцинация кошки комплексной вакциной', 1400),
    (111, 2, N'Вакцинация против бешенства', 600), (112, 2, N'Дегельминтизация', 350),
    (113, 2, N'Чипирование', 1200), (114, 2, N'Обработка от эктопаразитов', 450),
    (115, 2, N'Оформление ветеринарного паспорта', 250), (116, 3, N'Общий анализ крови', 650),
    (117, 3, N'Биохимический анализ крови', 1600), (118, 3, N'Общий анализ мочи', 500),
    (119, 3, N'УЗИ брюшной полости', 1800), (120, 3, N'УЗИ сердца', 2400),
    (121, 3, N'Рентгенография (1 проекция)', 1100), (122, 3, N'ЭКГ', 900),
    (123, 3, N'Соскоб кожи', 450), (124, 4, N'Кастрация кота', 2800),
    (125, 4, N'Стерилизация кошки', 4500), (126, 4, N'Кастрация кобеля', 4200),
    (127, 4, N'Стерилизация суки', 6900), (128, 4, N'Удаление новообразования', 5200),
    (129, 4, N'Хирургическая обработка раны', 1500), (130, 4, N'Наложение швов', 900),
    (131, 4, N'Премедикация и наркоз', 1700), (132, 5, N'Внутривенная инъекция', 250),
    (133, 5, N'Внутримышечная инъекция', 150), (134, 5, N'Подкожная инъекция', 150),
    (135, 5, N'Внутривенная инфузия (капельница)', 900), (136, 5, N'Постановка катетера', 400),
    (137, 5, N'Перевязка', 500), (138, 5, N'Снятие швов', 400),
    (139, 5, N'Стационар (сутки)', 1800), (140, 5, N'Чистка параанальных желёз', 500);
INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, PRICE_MAT, ID_SVC_SERVICES_P, kind)
SELECT id, name, price, 0, grp, 0 FROM @svc;

-- Materials of the services: number of the service, material, amount per service.
DECLARE @use TABLE (svc int, mat int, amount float);
INSERT INTO @use VALUES
    (101, 6, 1), (102, 6, 1), (103, 6, 1), (106, 6, 1), (108, 6, 1),
    (109, 1, 1), (109, 16, 1), (109, 6, 1), (110, 1, 1), (110, 17, 1), (110, 6, 1),
    (111, 1, 1), (111, 15, 1), (112, 18, 2), (113, 26, 1), (113, 14, 2),
    (116, 28, 1), (116, 2, 1), (117, 28, 1), (117, 3, 1), (118, 27, 1), (119, 29, 20), (120, 29, 25),
    (123, 24, 2), (124, 7, 1), (124, 23, 1), (124, 24, 4), (125, 7, 2), (125, 22, 2), (125, 24, 6), (125, 30, 1),
    (126, 7, 1), (126, 22, 1), (126, 24, 4), (127, 7, 2), (127, 22, 2), (127, 24, 8), (127, 30, 1),
    (128, 7, 2), (128, 23, 1), (128, 24, 6), (129, 13, 50), (129, 8, 1), (130, 23, 1), (130, 24, 2),
    (131, 21, 5), (131, 4, 1), (131, 3, 1), (132, 2, 1), (133, 1, 1), (133, 19, 2), (134, 1, 1), (134, 20, 1),
    (135, 5, 1), (135, 10, 200), (135, 11, 100), (136, 4, 1), (137, 8, 2), (137, 13, 30), (137, 24, 2),
    (138, 24, 1), (139, 25, 3), (139, 10, 100), (140, 6, 1), (140, 9, 1);
INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT, TER_ENABLE,
                                             TER_EDISM)
SELECT u.svc, u.mat, u.amount, u.amount, 1, m.ID_EDISM
FROM @use u
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = u.mat;
-- The materials' cost of a service.
UPDATE s
SET PRICE_MAT = ISNULL((SELECT SUM(r.MCOUNT * m.PRICE)
                        FROM dbo.SVC_MaterialConsumptionRate r
                        INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = r.ID_SVC_MATERIAL_COMB
                        WHERE r.ID_SVC_SERVICES = s.ID_SVC_SERVICES), 0)
FROM dbo.SVC_SERVICES s
WHERE s.kind = 0;
GO

-- Stocks: the main stock and the procedure room of each clinic.
INSERT INTO dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD, IDDOCTOR, isClose)
VALUES (1, 0, N'Склад клиники на Садовой', 110, 0), (2, 1, N'Процедурная (Садовая)', 103, 0),
       (3, 0, N'Склад клиники на Лесной', 110, 0), (4, 3, N'Процедурная (Лесная)', 106, 0);
-- A receipt a month ago on each main stock, its positions, and the rests it left.
DECLARE @a uniqueidentifier = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60';
DECLARE @b uniqueidentifier = 'B2C4E6F8-1A3B-4C5D-8E9F-0A1B2C3D4E5F';
DECLARE @day datetime = dateadd(day, -30, cast(cast(getdate() AS date) AS datetime));
INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, ID_PSTOCK,
                                  OSNOVANIE, TAG_STOCK)
VALUES (0, N'ПР-0001', @a, dateadd(hour, 10, @day), N'1', 1, 0, 1, N'Накладная поставщика № 4512', 0),
       (0, N'ПР-0002', @b, dateadd(hour, 11, @day), N'2', 1, 0, 3, N'Накладная поставщика № 4513', 0);
INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST)
SELECT 0, d.ID_DOCUM, m.ID_SVC_MATERIALS, m.ID_EDISM,
       CASE WHEN m.ID_EDISM IN (3, 5) THEN 2000 ELSE 40 + (m.ID_SVC_MATERIALS * 7) % 60 END, 0, d.ID_PSTOCK,
       CASE WHEN m.ID_EDISM IN (3, 5) THEN 1500 ELSE 20 + (m.ID_SVC_MATERIALS * 7) % 60 END
FROM dbo.AA_D_STOCKDOCUMS d
CROSS JOIN dbo.SVC_MATERIALS m
WHERE d.DOCUM_CODE IN (N'ПР-0001', N'ПР-0002');
INSERT INTO dbo.AA_F_STOCKITOGS (ID_PSTOCK, ID_SVC_MATERIALS, DTBEG, COUNTS)
SELECT p.ID_PSTOCK, p.ID_SVC_MATERIALS, @day, p.REST FROM dbo.AA_D_MATERDOCUMS p;
INSERT INTO dbo.AA_F_REALOST (ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, OST_MIN, KOF, IDP_PARENT)
SELECT p.ID_PSTOCK, p.ID_SVC_MATERIALS, p.ID_EDISM, CASE WHEN p.ID_EDISM IN (3, 5) THEN 300 ELSE 5 END, 1, 0
FROM dbo.AA_D_MATERDOCUMS p;
GO
