-- A year of the demo clinic for the statistics: visits of the last year before the last week (two to six a
-- day, more in the warm months) by the five doctors in their clinics, each with a diagnosis (some with a
-- concomitant or a preliminary one, a few infectious), its services and materials, a bill paid the same
-- day; vaccinations, directions to examinations, the incoming calls with who answered them, two actions,
-- the users' last shifts, an animal that died, and the standard economic indicators. Everything is
-- inserted set by set (no loops over rows), so that making a demo data root stays quick.

-- Kinds of documents, examinations, call categories, vaccines and the infectious diseases.
INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME)
SELECT v.code, v.name
FROM (VALUES (N'VC', N'Вакцинация'), (N'QR', N'Направление на исследование')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.HH_DOC_CODES d WHERE d.HH_DOC_CODE = v.code);
UPDATE dbo.cfg_HH_DOC_CODES SET H_DIAGNOS = 1 WHERE HH_DOC_CODE = N'QV';
INSERT INTO dbo.mk_Diagnos (IDDiagnos, iddc, iddc_p, DiagnosName, IsDirectory, isClose, KindDiagnos)
SELECT v.id, v.id, 0, v.name, 0, 0, 1
FROM (VALUES (9, N'Парвовирусный энтерит'), (10, N'Панлейкопения'), (11, N'Калицивироз')) v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.mk_Diagnos d WHERE d.IDDiagnos = v.id);
INSERT INTO dbo.SP_REG_KINDDO (ID_REG_KINDDO, NAME_REG_KINDDO)
SELECT v.id, v.name
FROM (VALUES (1, N'Рентген'), (2, N'УЗИ брюшной полости'), (3, N'Общий анализ крови'), (4, N'Биохимия крови')) v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.SP_REG_KINDDO k WHERE k.ID_REG_KINDDO = v.id);
INSERT INTO dbo.SPA_KATEGOR (idkategor, nkategor)
SELECT v.id, v.name
FROM (VALUES (1, N'Запись на приём'), (2, N'Консультация врача'), (3, N'Результаты анализов'), (4, N'Прочее')) v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.SPA_KATEGOR k WHERE k.idkategor = v.id);
INSERT INTO dbo.SP_VACTIN (ID_VACTIN, VACTINNAME, isdell)
SELECT v.id, v.name, 0
FROM (VALUES (901, N'Нобивак DHPPi'), (902, N'Нобивак Rabies'), (903, N'Мультифел-4')) v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.SP_VACTIN s WHERE s.ID_VACTIN = v.id);
GO

-- An animal died three weeks ago (a card without visits or appointments; the year's documents leave it out).
UPDATE dbo.Pacients SET ExLetal = 1, DataUmer = dateadd(day, -21, cast(cast(getdate() AS date) AS datetime))
WHERE IDKART = 'K00079'
  AND NOT EXISTS (SELECT 1 FROM dbo.HH_HISTORY_DOCUMENTS d WHERE d.IDKART = Pacients.IDKART)
  AND NOT EXISTS (SELECT 1 FROM dbo.repl_mkrtu_record_to_priem r WHERE r.idKart = Pacients.IDKART);
GO

-- The visits: day d (8 to 372 days ago) has 2 + d % 4 visits, one more from April to September. Six
-- slots a day; a slot k of a day is a visit when k is below the day's count.
DECLARE @today datetime = cast(cast(getdate() AS date) AS datetime);
DECLARE @slots TABLE (n int PRIMARY KEY, d int, k int);
WITH n AS (SELECT 0 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 365 * 6 - 1)
INSERT INTO @slots (n, d, k)
SELECT i + 1, 8 + i / 6, i % 6 FROM n OPTION (MAXRECURSION 0);
DELETE FROM @slots
WHERE k >= 2 + d % 4 + CASE WHEN month(dateadd(day, -d, @today)) BETWEEN 4 AND 9 THEN 1 ELSE 0 END;
DECLARE @visits TABLE (n int PRIMARY KEY, code nvarchar(50), card varchar(13), doctor int, clinic int, at datetime);
INSERT INTO @visits (n, code, card, doctor, clinic, at)
SELECT ROW_NUMBER() OVER (ORDER BY s.d DESC, s.k), NULL, NULL, 0, 0,
       dateadd(minute, 50 * s.k + 10 * (s.d % 3), dateadd(hour, 9, dateadd(day, -s.d, @today)))
FROM @slots s;
-- the card (living animals 1 to 78 in turn) and the doctor: petrov, smirnova, lebedev in the first clinic,
-- kuznetsov and volkova in the second
UPDATE @visits SET code = N'VY-' + right('00000' + cast(n AS varchar(10)), 5),
                   card = 'K' + right('00000' + cast(1 + (n * 37) % 78 AS varchar(10)), 5),
                   doctor = 102 + n % 5, clinic = CASE WHEN n % 5 < 3 THEN 1 ELSE 2 END;
INSERT INTO dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDCLINIK_P,
                                      IDDoctor, IDASSISTENT)
SELECT v.code, N'XX', N'QV', v.card, v.card, v.at, v.clinic, v.doctor, CASE WHEN v.n % 9 = 0 THEN 102 + (v.n + 2) % 5 ELSE NULL END
FROM @visits v;
-- a main diagnosis each; a concomitant one every fifth visit, a preliminary one every seventh; now and
-- then a preliminary infectious one
INSERT INTO dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE)
SELECT code, 1 + n % 8, 1 FROM @visits;
INSERT INTO dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE)
SELECT code, 1 + (n + 3) % 8, 2 FROM @visits WHERE n % 5 = 0;
INSERT INTO dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE)
SELECT code, CASE WHEN n % 49 = 0 THEN 9 + n % 3 ELSE 1 + (n + 5) % 8 END, 3 FROM @visits WHERE n % 7 = 0;
-- the reception and one more service, at the list price
INSERT INTO dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, docum_code, ID_SVC_SERVICES, SERVICE_COUNT, SERVICE_PROCENT,
                                      PRICE, PREAL, IDDoctor)
SELECT p.ID_Client, v.code, v.code, s.ID_SVC_SERVICES, 1, 0, s.PRICE + s.PRICE_MAT, s.PRICE + s.PRICE_MAT, v.doctor
FROM @visits v
INNER JOIN dbo.Pacients p ON p.IDKART = v.card
INNER JOIN dbo.SVC_SERVICES s ON s.ID_SVC_SERVICES IN (CASE WHEN v.n % 3 = 0 THEN 102 ELSE 101 END,
                                                       choose(1 + v.n % 4, 109, 116, 133, 119));
INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_CLIENTA, ID_SVC_SERVICES, ID_SVC_MATERIALS, COUNTS, PRICE,
                                        docum_code)
SELECT cs.IND_SERVICES, cs.ID_CLIENTA, cs.ID_SVC_SERVICES, r.ID_SVC_MATERIAL_COMB, r.MCOUNT, m.PRICE, cs.docum_code
FROM dbo.AA_AA_CLIENT_SERVICE cs
INNER JOIN dbo.SVC_MaterialConsumptionRate r ON r.ID_SVC_SERVICES = cs.ID_SVC_SERVICES
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = r.ID_SVC_MATERIAL_COMB
WHERE cs.docum_code LIKE N'VY-%';
-- a bill for each visit, paid at once (in cash or by card), its services marked with it
INSERT INTO dbo.AA_B_BILL (ID_CLIENTA, IsNew, NOMBER_BILL, DATE_BILL, SELFPAY, SUMMA, SUMMA_BILL, docum_code, IDDOCTOR)
SELECT min(cs.ID_CLIENTA), 0, N'Г-' + right('00000' + cast(v.n AS varchar(10)), 5), dateadd(minute, 40, v.at), 0,
       sum(cs.PRICE), sum(cs.PRICE), v.code, v.doctor
FROM @visits v
INNER JOIN dbo.AA_AA_CLIENT_SERVICE cs ON cs.docum_code = v.code
GROUP BY v.n, v.code, v.at, v.doctor;
UPDATE dbo.AA_AA_CLIENT_SERVICE
SET IDBILL = (SELECT b.ID_BILL FROM dbo.AA_B_BILL b WHERE b.docum_code = AA_AA_CLIENT_SERVICE.docum_code)
WHERE docum_code LIKE N'VY-%';
INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog)
SELECT b.ID_CLIENTA, dateadd(minute, 5, b.DATE_BILL), 1 + b.ID_BILL % 2, b.SUMMA, N'fedorova'
FROM dbo.AA_B_BILL b
WHERE b.docum_code LIKE N'VY-%';
-- the visits in the journal of their animals, each a primary visit of its clinic that opens as a document
INSERT INTO dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART, DatDoc,
                                           isDell, gl_docum_code, TDOC, N_US_KINDVIS, rsp_isSet, isReady, iddoctor)
SELECT f.idglobal_Clinic, v.code, NULL, N'QV', v.card, v.at, 0, newid(), 2, N'Первичный приём', 0, 1, v.doctor
FROM @visits v
INNER JOIN dbo.repl_listfilials f ON f.idfilial = v.clinic;
INSERT INTO dbo.repl_doc_exam (DOCUM_CODE, idglobal_clinic, IDKART)
SELECT r.docum_code, r.idglobal_clinic, r.IDKART
FROM dbo.repl_hh_history_documents r
WHERE r.docum_code LIKE N'VY-%';
GO

-- Vaccinations: every third day one, the vaccine by the species; a dose left out now and then.
DECLARE @today datetime = cast(cast(getdate() AS date) AS datetime);
DECLARE @vacc TABLE (n int PRIMARY KEY, code nvarchar(50), card varchar(13), at datetime);
WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO @vacc (n, code, card, at)
SELECT i, N'VV-' + right('0000' + cast(i AS varchar(10)), 4), 'K' + right('00000' + cast(1 + (i * 29) % 78 AS varchar(10)), 5),
       dateadd(hour, 11, dateadd(day, -(8 + 3 * i), @today))
FROM n OPTION (MAXRECURSION 0);
INSERT INTO dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDCLINIK_P, IDDoctor)
SELECT v.code, N'XX', N'VC', v.card, v.card, v.at, 1 + v.n % 2, CASE WHEN v.n % 2 = 0 THEN 102 ELSE 105 END
FROM @vacc v;
INSERT INTO dbo.HH_VACTIN (DOCUM_CODE, DTEND, ID_VACTIN, SN, DTSROK, isleft)
SELECT v.code, dateadd(year, 1, v.at), CASE WHEN p.ID_Vid = 2 THEN 903 ELSE 901 END,
       N'S' + cast(2400 + v.n % 6 AS varchar(10)), dateadd(month, 18 - v.n % 6, v.at), 0
FROM @vacc v
INNER JOIN dbo.Pacients p ON p.IDKART = v.card;
INSERT INTO dbo.HH_VACTIN (DOCUM_CODE, DTEND, ID_VACTIN, SN, DTSROK, isleft)
SELECT v.code, dateadd(year, 1, v.at), 902, N'R1807', dateadd(month, 12, v.at), CASE WHEN v.n % 10 = 0 THEN 1 ELSE 0 END
FROM @vacc v
WHERE v.n % 4 = 0;

-- Directions to an examination: every fourth day one, written by the card's doctor.
DECLARE @dirs TABLE (n int PRIMARY KEY, code nvarchar(50), card varchar(13), at datetime);
WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 90)
INSERT INTO @dirs (n, code, card, at)
SELECT i, N'VR-' + right('0000' + cast(i AS varchar(10)), 4), 'K' + right('00000' + cast(1 + (i * 17) % 78 AS varchar(10)), 5),
       dateadd(hour, 15, dateadd(day, -(9 + 4 * i), @today))
FROM n OPTION (MAXRECURSION 0);
INSERT INTO dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKART, IDKart_P, DatDoc, IDCLINIK_P, IDDoctor)
SELECT d.code, N'XX', N'QR', d.card, d.card, d.at, 1 + d.n % 2, 102 + d.n % 5
FROM @dirs d;
INSERT INTO dbo.HH_USER_PRIEM (DOCUM_CODE, ID_DO)
SELECT code, 1 + n % 4 FROM @dirs;

-- The calls: three a day over the year, taken by the reception and answered by a doctor or by the desk.
WITH n AS (SELECT 0 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 3 * 365 - 1)
INSERT INTO dbo.AAZ_NACALLS (DTCall, DTAnswer, idoperator, iddoctor, IDAnswer, idkategor, txtcall)
SELECT dateadd(minute, 10 + 170 * (i % 3) + (i * 7) % 40, dateadd(hour, 9, dateadd(day, -(1 + i / 3), @today))),
       dateadd(minute, 15 + 170 * (i % 3) + (i * 7) % 40 + i % 25, dateadd(hour, 9, dateadd(day, -(1 + i / 3), @today))),
       CASE WHEN i % 2 = 0 THEN 107 ELSE 108 END,
       CASE WHEN i % 4 = 1 THEN 102 + i % 5 ELSE NULL END,
       CASE WHEN i % 4 = 1 THEN 102 + i % 5 ELSE CASE WHEN i % 2 = 0 THEN 107 ELSE 108 END END,
       1 + i % 4, N'Звонок клиента'
FROM n OPTION (MAXRECURSION 0);
GO

-- Two actions with their cards; some cards left the spring action early.
DECLARE @today datetime = cast(cast(getdate() AS date) AS datetime);
INSERT INTO dbo.AA_MK_ACTIONS (idaction, nameaction, dtbeg, dtend)
VALUES ('7E1A0C11-5B2D-4C3E-9F40-6A7B8C9D0E11', N'Весенняя вакцинация со скидкой',
        dateadd(month, -9, @today), dateadd(month, -7, @today)),
       ('7E1A0C11-5B2D-4C3E-9F40-6A7B8C9D0E12', N'Стерилизация: месяц заботы', dateadd(month, -2, @today),
        dateadd(month, -1, @today));
INSERT INTO dbo.AA_MK_ACTIONS_KART (idaction, IDKart, isclose, dtclose)
SELECT CASE WHEN p.n % 3 = 0 THEN '7E1A0C11-5B2D-4C3E-9F40-6A7B8C9D0E12' ELSE '7E1A0C11-5B2D-4C3E-9F40-6A7B8C9D0E11' END,
       p.IDKART, CASE WHEN p.n % 7 = 0 THEN 1 ELSE 0 END,
       CASE WHEN p.n % 7 = 0 THEN dateadd(month, -8, @today) ELSE NULL END
FROM (SELECT IDKART, cast(substring(IDKART, 2, 5) AS int) AS n FROM dbo.Pacients WHERE IDKART LIKE 'K%') p
WHERE p.n % 2 = 0;

-- The staff's shifts of the last two weeks (the desk's of today still open) and their sessions.
WITH n AS (SELECT 0 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 13)
INSERT INTO dbo.aa_worksm (idwork, login, dtwbegin, dtwend)
SELECT cast(newid() AS nvarchar(64)), u.mklog, dateadd(hour, 8, dateadd(day, -n.i, @today)),
       CASE WHEN n.i = 0 THEN NULL ELSE dateadd(hour, 20, dateadd(day, -n.i, @today)) END
FROM n
CROSS JOIN dbo.mkuser u
WHERE u.mklog IN (N'novikova', N'morozova', N'fedorova')
OPTION (MAXRECURSION 0);
INSERT INTO dbo.aa_sessions (idsession, loginus, ip, dtbegin, dtend)
SELECT cast(newid() AS nvarchar(64)), w.login,
       CASE w.login WHEN N'novikova' THEN N'192.168.1.21' WHEN N'morozova' THEN N'192.168.2.11' ELSE N'192.168.1.30' END,
       dateadd(minute, 5, w.dtwbegin), CASE WHEN w.dtwend IS NULL THEN NULL ELSE dateadd(minute, -5, w.dtwend) END
FROM dbo.aa_worksm w
WHERE w.login IN (N'novikova', N'morozova', N'fedorova');

-- The standard economic indicators.
INSERT INTO dbo.AA_ADM_POKAS (IDPOK, NAMEPOK, SQLPOK, NAMEQUERY, NF_DATA, NF_CLINIK, NF_DOCTOR, NF_SUMM)
SELECT v.id, v.name, v.note, v.source, v.dt, N'IDCLINIK', N'IDDOCTOR', v.summ
FROM (VALUES (1, N'Выручка по счетам', N'Сумма выставленных счетов', N'vv_pokas_bills', N'DATE_BILL', N'SUMMA_BILL'),
             (2, N'Число документов', N'Количество документов в картах', N'vv_pokas_documents', N'DatDoc', N'ONE'),
             (3, N'Выручка без НДС', N'Сумма счетов без 20% НДС', N'vv_pokas_bills', N'DATE_BILL',
              N'SUMMA_BILL / 1.2')) v(id, name, note, source, dt, summ)
WHERE NOT EXISTS (SELECT 1 FROM dbo.AA_ADM_POKAS p WHERE p.IDPOK = v.id);
GO
