-- Visits of the last days: a visit document for twelve animals with a diagnosis, its services, a bill
-- for each and the payments (the last two bills are still open).
INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME)
SELECT v.code, v.name
FROM (VALUES (N'QV', N'Первичный/повторный приём'), (N'QSL', N'Вызов на дом'), (N'QSG', N'Помещение в стационар'),
             (N'QSI', N'Помещение в изолятор'), (N'QSV', N'Выписка'), (N'LBR', N'Лабораторный журнал'),
             (N'LBN', N'Направление в лабораторию'), (N'XX', N'Без родительского документа')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES d WHERE d.HH_DOC_CODE = v.code);
INSERT INTO dbo.mk_Diagnos (IDDiagnos, iddc, iddc_p, DiagnosName, IsDirectory, isClose)
VALUES (1, 1, 0, N'Здоров', 0, 0), (2, 2, 0, N'Гастроэнтерит', 0, 0), (3, 3, 0, N'Отит наружный', 0, 0),
       (4, 4, 0, N'Дерматит аллергический', 0, 0), (5, 5, 0, N'Мочекаменная болезнь', 0, 0),
       (6, 6, 0, N'Травма мягких тканей', 0, 0), (7, 7, 0, N'Гельминтоз', 0, 0), (8, 8, 0, N'Плановая вакцинация', 0, 0);

DECLARE @today datetime = cast(cast(getdate() AS date) AS datetime);
DECLARE @i int = 1;
WHILE @i <= 12
BEGIN
    DECLARE @card varchar(13) = 'K' + right('00000' + cast(@i * 6 AS varchar(10)), 5);
    DECLARE @client varchar(13) = (SELECT ID_Client FROM dbo.Pacients WHERE IDKART = @card);
    DECLARE @doc nvarchar(50) = N'QV-' + right('0000' + cast(@i AS varchar(10)), 4);
    DECLARE @at datetime = dateadd(minute, 30 * (@i % 10), dateadd(hour, 9, dateadd(day, -(@i % 6) - 1, @today)));
    INSERT INTO dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKART, DatDoc, IDCLINIK_P)
    VALUES (@doc, N'XX', N'QV', @card, @at, 1 + @i % 2);
    INSERT INTO dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE)
    VALUES (@doc, 1 + @i % 8, 0);
    -- services: the reception, and one of vaccination, analysis or a procedure
    INSERT INTO dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, ID_VISITA, ID_SVC_SERVICES, SERVICE_COUNT, SERVICE_PROCENT,
                                          PRICE)
    SELECT @client, @doc, @i, s.ID_SVC_SERVICES, 1, 0, s.PRICE + s.PRICE_MAT
    FROM dbo.SVC_SERVICES s
    WHERE s.ID_SVC_SERVICES IN (CASE WHEN @i % 3 = 0 THEN 102 ELSE 101 END,
                                choose(1 + @i % 4, 109, 116, 133, 119));
    INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_CLIENTA, ID_VISITA, ID_SVC_SERVICES, IDZ, ID_SVC_MATERIALS,
                                            COUNTS, PRICE)
    SELECT cs.IND_SERVICES, @client, @i, cs.ID_SVC_SERVICES, NULL, r.ID_SVC_MATERIAL_COMB, r.MCOUNT, m.PRICE
    FROM dbo.AA_AA_CLIENT_SERVICE cs
    INNER JOIN dbo.SVC_MaterialConsumptionRate r ON r.ID_SVC_SERVICES = cs.ID_SVC_SERVICES
    INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = r.ID_SVC_MATERIAL_COMB
    WHERE cs.DOCCODE = @doc;
    INSERT INTO dbo.AA_B_BILL (ID_CLIENTA, ID_VISITA, IsNew, NOMBER_BILL, DATE_BILL, SELFPAY, SUMMA)
    SELECT @client, @i, 0, N'С-' + right('00000' + cast(@i AS varchar(10)), 5), dateadd(minute, 40, @at), 0, SUM(PRICE)
    FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE DOCCODE = @doc;
    IF @i <= 10
        INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog)
        SELECT @client, dateadd(minute, 45, @at), CASE WHEN @i % 2 = 0 THEN 2 ELSE 1 END, SUMMA, N'fedorova'
        FROM dbo.AA_B_BILL
        WHERE ID_VISITA = @i AND ID_CLIENTA = @client;
    SET @i = @i + 1;
END;
-- The clients' balances: payments less bills.
INSERT INTO dbo.AA_B_CLIENTREST (ID_CLIENTA, REST, DT)
SELECT b.ID_CLIENTA, ISNULL((SELECT SUM(p.VL) FROM dbo.AA_B_PAYS p WHERE p.ID_CLIENTA = b.ID_CLIENTA), 0) - SUM(b.SUMMA),
       getdate()
FROM dbo.AA_B_BILL b
GROUP BY b.ID_CLIENTA;
GO
