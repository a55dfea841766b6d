-- Working time of the five doctors for the current and the next month (weekdays, the surgeon also on
-- Saturdays; the Lesnaya doctors alternate morning and evening shifts), and a week of records to
-- reception from today.
DECLARE @first datetime = dateadd(day, 1 - day(getdate()), cast(cast(getdate() AS date) AS datetime));
DECLARE @last datetime = dateadd(month, 2, @first);
DECLARE @reception uniqueidentifier = '0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0';
DECLARE @surgery uniqueidentifier = '1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D';
DECLARE @d datetime = @first;
WHILE @d < @last
BEGIN
    -- 0 Monday ... 6 Sunday, whatever the server's first day of the week
    DECLARE @wd int = (datediff(day, '19000101', @d)) % 7;
    IF @wd < 5
        INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema, Prim)
        SELECT newid(), r.idglobal_clinic, u.IDDoctor,
               dateadd(hour, CASE WHEN u.mklog IN (N'kuznetsov', N'volkova')
                                       AND (day(@d) + CASE u.mklog WHEN N'volkova' THEN 1 ELSE 0 END) % 2 = 1
                                  THEN 14 ELSE 9 END, @d),
               dateadd(hour, CASE WHEN u.mklog IN (N'kuznetsov', N'volkova')
                                       AND (day(@d) + CASE u.mklog WHEN N'volkova' THEN 1 ELSE 0 END) % 2 = 1
                                  THEN 21 ELSE 18 END, @d),
               CASE u.mklog WHEN N'lebedev' THEN @surgery ELSE @reception END, 0, NULL
        FROM dbo.mkuser u
        INNER JOIN dbo.repl_mkuser r ON r.mklog = u.mklog
        WHERE u.mklog IN (N'petrov', N'smirnova', N'lebedev', N'kuznetsov', N'volkova');
    ELSE IF @wd = 5
        INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema, Prim)
        SELECT newid(), r.idglobal_clinic, u.IDDoctor, dateadd(hour, 10, @d), dateadd(hour, 15, @d), @surgery, 0,
               N'Плановые операции'
        FROM dbo.mkuser u
        INNER JOIN dbo.repl_mkuser r ON r.mklog = u.mklog
        WHERE u.mklog = N'lebedev';
    SET @d = dateadd(day, 1, @d);
END;
-- Days already worked: the plan as the fact.
UPDATE dbo.repl_AAV_LISTGWORK SET fact_DTBeg = DTBeg, fact_DTEnd = DTEnd WHERE DTEnd < getdate();

-- Records: each working doctor sees four clients a day, every 45 minutes from the start of the shift.
DECLARE @today datetime = cast(cast(getdate() AS date) AS datetime);
DECLARE @n int = 0;
DECLARE @slot int;
DECLARE @k int = 0;
WHILE @n < 7
BEGIN
    SET @slot = 0;
    WHILE @slot < 4
    BEGIN
        INSERT INTO dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, dtcreate,
                                                    dtsynchr, id_operator_global_clinic, idoperator, isRealKart,
                                                    idKart, idglobal_clinic_Kart, id_recordstatus, client_fio,
                                                    client_phone, pet_info)
        SELECT newid(), w.idglobal_Clinic, w.IDDoctor, dateadd(minute, 45 * @slot, w.DTBeg),
               dateadd(minute, 45 * @slot + 30, w.DTBeg), getdate(), dateadd(day, -2, getdate()), getdate(),
               -- the operator: the receptionist of the record's clinic (a user of the clinic, not a doctor's code)
               w.idglobal_Clinic,
               (SELECT TOP 1 o.ID FROM dbo.repl_mkuser o INNER JOIN dbo.mkgroup g ON g.id = o.idkinduser
                WHERE g.namegroup = N'Регистратура' AND o.idglobal_clinic = w.idglobal_Clinic ORDER BY o.ID),
               1, p.IDKART, w.idglobal_Clinic,
               CASE WHEN (@n + @slot) % 3 = 0 THEN 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE'
                    ELSE 'C33F3983-8003-4BC2-A415-C268FB469DEA' END,
               c.FAMIL, N'+7 900 ' + right('000' + cast(100 + (w.IDDoctor * 13 + @slot) % 900 AS varchar(10)), 3)
                   + N'-' + right('00' + cast((@n * 17 + @slot * 5) % 100 AS varchar(10)), 2) + N'-'
                   + right('00' + cast((w.IDDoctor + @n * 3) % 100 AS varchar(10)), 2),
               p.SHORTNAME
        FROM dbo.repl_AAV_LISTGWORK w
        INNER JOIN dbo.Pacients p ON p.IDKART = 'K' + right('00000' + cast(1 + (w.IDDoctor * 7 + @n * 11 + @slot * 3) % 80
                                                                            AS varchar(10)), 5)
        INNER JOIN dbo.Clients c ON c.ID_Client = p.ID_Client
        WHERE w.DTBeg >= dateadd(day, @n, @today) AND w.DTBeg < dateadd(day, @n + 1, @today)
          AND dateadd(minute, 45 * @slot + 30, w.DTBeg) <= w.DTEnd;
        SET @slot = @slot + 1;
    END;
    SET @n = @n + 1;
END;
GO
