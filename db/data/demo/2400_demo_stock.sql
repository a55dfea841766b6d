-- The stock module's view of the demo stocks: each clinic's stocks in the stocks of every clinic (the main
-- stock and its procedure room), two suppliers, the receipts of a month ago as receipts from suppliers
-- with their global keys, and a transfer from each main stock to its procedure room, not yet received.
DECLARE @a uniqueidentifier = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60';
DECLARE @b uniqueidentifier = 'B2C4E6F8-1A3B-4C5D-8E9F-0A1B2C3D4E5F';
INSERT INTO dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, IDDOCTOR, isClose)
SELECT CASE WHEN s.ID_SCLAD IN (1, 2) THEN @a ELSE @b END, s.ID_SCLAD, s.ID_PARENT, s.N_SCLAD, s.IDDOCTOR, s.isClose
FROM dbo.AA_D_SCLADTREE s
WHERE NOT EXISTS (SELECT 1 FROM dbo.repl_AA_D_SCLADTREE r WHERE r.ID_SCLAD = s.ID_SCLAD);
INSERT INTO dbo.AA_D_POSTAVLIST (ID_POSTAV, gl_id_postav, idglobal_Clinic, N_POSTAV, N_POSTAV_L, INN, KPP, AdressUr)
SELECT p.id, newid(), p.clinic, p.n, p.l, p.inn, p.kpp, p.adr
FROM (VALUES (1, @a, N'ВетСнаб', N'ООО "ВетСнаб"', N'7701234567', N'770101001', N'Москва, ул. Заводская, 4'),
             (2, @b, N'Зоофарм', N'АО "Зоофарм"', N'5409876543', N'540901001', N'Новосибирск, пр. Мира, 12'))
     p (id, clinic, n, l, inn, kpp, adr)
WHERE NOT EXISTS (SELECT 1 FROM dbo.AA_D_POSTAVLIST x WHERE x.ID_POSTAV = p.id);
UPDATE dbo.AA_D_STOCKDOCUMS
SET SUBTYPE_DOC = 1, gl_ID_DOCUM = newid(), TAG_POSTAV = CASE WHEN idglobal_clinic = @a THEN 1 ELSE 2 END,
    seeUchet = N'False', SOST_DOCUM = 0
WHERE TYPE_DOC = 1 AND SUBTYPE_DOC = 0;
DECLARE @day datetime = dateadd(day, -2, cast(cast(getdate() AS date) AS datetime));
INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC,
                                  ID_PSTOCK, OSNOVANIE, TAG_STOCK, SOST_DOCUM)
SELECT 0, t.code, newid(), t.clinic, dateadd(hour, 12, @day), t.nb, 2, 6, t.src, N'Пополнение процедурной', t.dst, 0
FROM (VALUES (N'РС-0001', @a, N'П-1', 1, 2), (N'РС-0002', @b, N'П-2', 3, 4)) t (code, clinic, nb, src, dst)
WHERE NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.DOCUM_CODE = t.code);
INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST,
                                  idglobal_clinic, gl_id_position)
SELECT p.ID_POSITION, d.ID_DOCUM, p.ID_SVC_MATERIALS, p.ID_EDISM, 5, 0, d.ID_PSTOCK, NULL, d.idglobal_clinic, newid()
FROM dbo.AA_D_STOCKDOCUMS d
INNER JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_PSTOCK = d.ID_PSTOCK AND p.ID_POSITION_P = 0
WHERE d.DOCUM_CODE IN (N'РС-0001', N'РС-0002') AND p.ID_SVC_MATERIALS % 3 = 0
  AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS x WHERE x.ID_DOCUM = d.ID_DOCUM);
GO
