-- The copy wizard of working time (its employee and month lists and the two copies of a month) and the
-- writer of the assistants' hours.

-- The employees of this clinic that have a global login, by name.
IF OBJECT_ID(N'dbo.prsys_rasp_listUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_listUsers
GO
CREATE PROCEDURE dbo.prsys_rasp_listUsers
AS
BEGIN
    SET NOCOUNT ON;
    SELECT NameDoc, id_mklog_global, IDDoctor
    FROM dbo.repl_mkuser
    WHERE idglobal_clinic = dbo.getClinicID() AND id_mklog_global IS NOT NULL AND IDDoctor IS NOT NULL
      AND (isDell = 0 OR isDell IS NULL)
    ORDER BY NameDoc;
END
GO
-- The months to copy from: the first day of each month from two years back to one year ahead of the
-- current month, with its Russian name and year, the latest first.
IF OBJECT_ID(N'dbo.prsys_rasp_Calendar') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_Calendar
GO
CREATE PROCEDURE dbo.prsys_rasp_Calendar
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @months TABLE (dtBeg datetime NOT NULL PRIMARY KEY, mName nvarchar(50) NOT NULL);
    DECLARE @first datetime, @n int, @d datetime;
    SET @first = DATEADD(month, DATEDIFF(month, 0, GETDATE()), 0);
    SET @n = -24;
    WHILE @n <= 12
    BEGIN
        SET @d = DATEADD(month, @n, @first);
        INSERT INTO @months (dtBeg, mName)
        VALUES (@d, CASE MONTH(@d)
                        WHEN 1 THEN N'Январь' WHEN 2 THEN N'Февраль' WHEN 3 THEN N'Март' WHEN 4 THEN N'Апрель'
                        WHEN 5 THEN N'Май' WHEN 6 THEN N'Июнь' WHEN 7 THEN N'Июль' WHEN 8 THEN N'Август'
                        WHEN 9 THEN N'Сентябрь' WHEN 10 THEN N'Октябрь' WHEN 11 THEN N'Ноябрь'
                        ELSE N'Декабрь' END + N' ' + CAST(YEAR(@d) AS nvarchar(4)));
        SET @n = @n + 1;
    END
    SELECT dtBeg, mName FROM @months ORDER BY dtBeg DESC;
END
GO
-- Copies the intervals of a doctor's month (those beginning from its first to its last day) to another
-- doctor of the clinic, the month's first day placed on @dt_tag: every interval moves by as many days.
-- An interval that would begin after the end of @dt_tag's month is dropped, and one the target already
-- has (same begin and end) is not written twice.
IF OBJECT_ID(N'dbo.prsys_raspis_CopyMonthOfDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_CopyMonthOfDoctor
GO
CREATE PROCEDURE dbo.prsys_raspis_CopyMonthOfDoctor
    @idglobal_clinic uniqueidentifier,
    @source_doctor int,
    @source_dt datetime,
    @target_doctor int,
    @dt_tag datetime
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @src_first datetime, @src_next datetime, @tag_day datetime, @tag_next datetime, @shift int;
    SET @src_first = DATEADD(month, DATEDIFF(month, 0, @source_dt), 0);
    SET @src_next = DATEADD(month, 1, @src_first);
    SET @tag_day = DATEADD(day, DATEDIFF(day, 0, @dt_tag), 0);
    SET @tag_next = DATEADD(month, DATEDIFF(month, 0, @tag_day) + 1, 0);
    SET @shift = DATEDIFF(day, @src_first, @tag_day);
    INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema, Prim)
    SELECT NEWID(), @idglobal_clinic, @target_doctor, DATEADD(day, @shift, s.DTBeg), DATEADD(day, @shift, s.DTEnd),
           s.idCategorRSP, ISNULL(s.KindPriema, 0), s.Prim
    FROM dbo.repl_AAV_LISTGWORK s
    WHERE s.idglobal_Clinic = @idglobal_clinic AND s.IDDoctor = @source_doctor
      AND s.DTBeg >= @src_first AND s.DTBeg < @src_next
      AND DATEADD(day, @shift, s.DTBeg) < @tag_next
      AND NOT EXISTS (SELECT 1 FROM dbo.repl_AAV_LISTGWORK t
                      WHERE t.idglobal_Clinic = @idglobal_clinic AND t.IDDoctor = @target_doctor
                        AND t.DTBeg = DATEADD(day, @shift, s.DTBeg) AND t.DTEnd = DATEADD(day, @shift, s.DTEnd));
END
GO
-- The month of another employee (by global login) into the edited doctor.
IF OBJECT_ID(N'dbo.prsys_raspis_CopyDoctorGraficToCurrent') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_CopyDoctorGraficToCurrent
GO
CREATE PROCEDURE dbo.prsys_raspis_CopyDoctorGraficToCurrent
    @dt_tag datetime,
    @id_TagDoctor int,
    @idglobal_clinic uniqueidentifier,
    @source_id_global_login uniqueidentifier,
    @source_dt datetime
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @source_doctor int;
    SELECT @source_doctor = IDDoctor FROM dbo.repl_mkuser
    WHERE idglobal_clinic = @idglobal_clinic AND id_mklog_global = @source_id_global_login;
    IF @source_doctor IS NULL
    BEGIN
        RAISERROR(N'Сотрудник, с которого копируется сетка, не найден в клинике', 16, 1);
        RETURN;
    END
    EXEC dbo.prsys_raspis_CopyMonthOfDoctor @idglobal_clinic, @source_doctor, @source_dt, @id_TagDoctor, @dt_tag;
END
GO
-- The month of the edited doctor into another employee (by global login).
IF OBJECT_ID(N'dbo.prsys_raspis_CopyDoctorGraficFromCurrent') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_CopyDoctorGraficFromCurrent
GO
CREATE PROCEDURE dbo.prsys_raspis_CopyDoctorGraficFromCurrent
    @dt_tag datetime,
    @id_TagDoctor uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @source_id_login int,
    @source_dt datetime
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @target_doctor int;
    SELECT @target_doctor = IDDoctor FROM dbo.repl_mkuser
    WHERE idglobal_clinic = @idglobal_clinic AND id_mklog_global = @id_TagDoctor;
    IF @target_doctor IS NULL
    BEGIN
        RAISERROR(N'Сотрудник, которому копируется сетка, не найден в клинике', 16, 1);
        RETURN;
    END
    EXEC dbo.prsys_raspis_CopyMonthOfDoctor @idglobal_clinic, @source_id_login, @source_dt, @target_doctor, @dt_tag;
END
GO
-- The hours of an assistant for a period, the clinic given by its name: a second call for the same
-- assistant and period replaces the first. An unknown clinic name is an error.
IF OBJECT_ID(N'dbo.pr_xum_count_chasov_assov') IS NOT NULL
    DROP PROCEDURE dbo.pr_xum_count_chasov_assov
GO
CREATE PROCEDURE dbo.pr_xum_count_chasov_assov
    @namefilial nvarchar(150),
    @IDDoctor int,
    @dtbeg datetime,
    @dtend datetime,
    @count_chasov int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier, @msg nvarchar(400);
    SELECT TOP 1 @clinic = idglobal_Clinic FROM dbo.repl_listfilials WHERE namefilial = @namefilial;
    IF @clinic IS NULL
    BEGIN
        SET @msg = N'Клиника не найдена: ' + ISNULL(@namefilial, N'');
        RAISERROR(@msg, 16, 1);
        RETURN;
    END
    DELETE FROM dbo.xum_count_chasov_assov
    WHERE idglobal_clinic = @clinic AND IDDoctor = @IDDoctor AND dtbeg = @dtbeg AND dtend = @dtend;
    INSERT INTO dbo.xum_count_chasov_assov (idr, idglobal_clinic, IDDoctor, dtbeg, dtend, count_chasov)
    VALUES (NEWID(), @clinic, @IDDoctor, @dtbeg, @dtend, @count_chasov);
END
GO
