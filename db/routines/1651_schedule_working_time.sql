-- The doctors' working time: the hour counters of a period, the category list, the toggle, insert, clear
-- and correction procedures of the month editor, and the per-table procedures of the categories and the
-- intervals. An interval ends on the next day when its end time is not after its begin time.

-- Planned hours of a doctor's intervals beginning within the period.
IF OBJECT_ID(N'dbo.repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth
GO
CREATE FUNCTION dbo.repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth (@idglobal_clinic uniqueidentifier, @IDDoctor int,
                                                          @dtFrom datetime, @dtTo datetime)
RETURNS decimal(10, 2)
AS
BEGIN
    DECLARE @minutes int;
    SELECT @minutes = SUM(DATEDIFF(minute, DTBeg, DTEnd)) FROM dbo.repl_AAV_LISTGWORK
    WHERE idglobal_Clinic = @idglobal_clinic AND IDDoctor = @IDDoctor AND DTBeg BETWEEN @dtFrom AND @dtTo;
    RETURN CAST(ISNULL(@minutes, 0) AS decimal(10, 2)) / 60;
END
GO
-- Actually worked hours of the same intervals (those with both actual times).
IF OBJECT_ID(N'dbo.repl_fn_mkrtu_GetCOUNT_FACT_CHASOV_inMonth') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_mkrtu_GetCOUNT_FACT_CHASOV_inMonth
GO
CREATE FUNCTION dbo.repl_fn_mkrtu_GetCOUNT_FACT_CHASOV_inMonth (@idglobal_clinic uniqueidentifier, @IDDoctor int,
                                                               @dtFrom datetime, @dtTo datetime)
RETURNS decimal(10, 2)
AS
BEGIN
    DECLARE @minutes int;
    SELECT @minutes = SUM(DATEDIFF(minute, fact_DTBeg, fact_DTEnd)) FROM dbo.repl_AAV_LISTGWORK
    WHERE idglobal_Clinic = @idglobal_clinic AND IDDoctor = @IDDoctor AND DTBeg BETWEEN @dtFrom AND @dtTo
      AND fact_DTBeg IS NOT NULL AND fact_DTEnd IS NOT NULL;
    RETURN CAST(ISNULL(@minutes, 0) AS decimal(10, 2)) / 60;
END
GO
-- The categories of working time, by name.
IF OBJECT_ID(N'dbo.prrasp_ListCategorRSP') IS NOT NULL
    DROP PROCEDURE dbo.prrasp_ListCategorRSP
GO
CREATE PROCEDURE dbo.prrasp_ListCategorRSP
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idCategorRSP, NameCategorRSP, ColorCategorRSP, CAST(ISNULL(isDef, 0) AS bit) AS isDef
    FROM dbo.cfg_CategorRSP
    ORDER BY NameCategorRSP;
END
GO
-- Planned hours of a doctor's period by category.
IF OBJECT_ID(N'dbo.prsys_grafwork_loadDataAboutTimeByKategors') IS NOT NULL
    DROP PROCEDURE dbo.prsys_grafwork_loadDataAboutTimeByKategors
GO
CREATE PROCEDURE dbo.prsys_grafwork_loadDataAboutTimeByKategors
    @idglobal_clinic uniqueidentifier,
    @IDDoctor int,
    @DTBEG datetime,
    @DTEND datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(c.NameCategorRSP, N'') AS NameCategorRSP,
           CAST(SUM(DATEDIFF(minute, a.DTBeg, a.DTEnd)) AS decimal(10, 2)) / 60 AS count_hours
    FROM dbo.repl_AAV_LISTGWORK a
    LEFT JOIN dbo.cfg_CategorRSP c ON c.idCategorRSP = a.idCategorRSP
    WHERE a.idglobal_Clinic = @idglobal_clinic AND a.IDDoctor = @IDDoctor AND a.DTBeg BETWEEN @DTBEG AND @DTEND
    GROUP BY c.NameCategorRSP
    ORDER BY c.NameCategorRSP;
END
GO
-- One interval of a day from a range "hh:nn - hh:nn": inserts it when the day has none of that range,
-- deletes it otherwise.
IF OBJECT_ID(N'dbo.repl_pr_mkrtu_changeDataGRW') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_mkrtu_changeDataGRW
GO
CREATE PROCEDURE dbo.repl_pr_mkrtu_changeDataGRW
    @idglobal_clinic uniqueidentifier,
    @IDDoctor int,
    @diapason_name nvarchar(150),
    @day datetime,
    @idCategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @range nvarchar(150), @beg datetime, @end datetime;
    SET @range = LTRIM(RTRIM(@diapason_name));
    SET @beg = DATEADD(minute, DATEDIFF(minute, 0, CAST(LEFT(@range, 5) AS datetime)), DATEADD(day, DATEDIFF(day, 0, @day), 0));
    SET @end = DATEADD(minute, DATEDIFF(minute, 0, CAST(LTRIM(SUBSTRING(@range, 8, 150)) AS datetime)), DATEADD(day, DATEDIFF(day, 0, @day), 0));
    IF @end <= @beg SET @end = DATEADD(day, 1, @end);
    IF EXISTS (SELECT 1 FROM dbo.repl_AAV_LISTGWORK
               WHERE idglobal_Clinic = @idglobal_clinic AND IDDoctor = @IDDoctor AND DTBeg = @beg AND DTEnd = @end)
        DELETE FROM dbo.repl_AAV_LISTGWORK
        WHERE idglobal_Clinic = @idglobal_clinic AND IDDoctor = @IDDoctor AND DTBeg = @beg AND DTEnd = @end;
    ELSE
        INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema)
        VALUES (NEWID(), @idglobal_clinic, @IDDoctor, @beg, @end, @idCategorRSP, 0);
END
GO
-- One interval as given.
IF OBJECT_ID(N'dbo.repl_pr_ins_NewDayInGRafikWork') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_ins_NewDayInGRafikWork
GO
CREATE PROCEDURE dbo.repl_pr_ins_NewDayInGRafikWork
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @DTBeg datetime,
    @DTEnd datetime,
    @KindPriema int,
    @id_kategors uniqueidentifier,
    @id_CategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF @DTEnd <= @DTBeg
    BEGIN
        RAISERROR(N'Окончание интервала должно быть позже начала', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema)
    VALUES (NEWID(), @idglobal_Clinic, @IDDoctor, @DTBeg, @DTEnd, @id_CategorRSP, @KindPriema);
END
GO
-- The intervals of the chosen days of a month: @days holds one character per day of the month, '1' for a
-- day to fill. The times come from @dtbeg_time and @dtend_time (an end on a later date ends the next day).
IF OBJECT_ID(N'dbo.prsys_raspis_insDaysOfMonth') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_insDaysOfMonth
GO
CREATE PROCEDURE dbo.prsys_raspis_insDaysOfMonth
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @MESDATA datetime,
    @days varchar(31),
    @dtbeg_time datetime,
    @dtend_time datetime,
    @KindPriema int,
    @id_CategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @first datetime, @n int, @count int, @d datetime, @span int, @begMinute int;
    SET @first = DATEADD(month, DATEDIFF(month, 0, @MESDATA), 0);
    SET @count = DAY(EOMONTH(@first));
    SET @begMinute = DATEDIFF(minute, DATEADD(day, DATEDIFF(day, 0, @dtbeg_time), 0), @dtbeg_time);
    SET @span = DATEDIFF(minute, @dtbeg_time, @dtend_time);
    IF @span <= 0 SET @span = @span + 1440;
    SET @n = 1;
    WHILE @n <= @count
    BEGIN
        IF SUBSTRING(@days, @n, 1) = '1'
        BEGIN
            SET @d = DATEADD(minute, @begMinute, DATEADD(day, @n - 1, @first));
            INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema)
            VALUES (NEWID(), @idglobal_Clinic, @IDDoctor, @d, DATEADD(minute, @span, @d), @id_CategorRSP, @KindPriema);
        END
        SET @n = @n + 1;
    END
END
GO
-- Every even (@CHETNOST 2) or odd (1) day of the month.
IF OBJECT_ID(N'dbo.repl_pr_ins_ChetnostDayInGRafikWork') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_ins_ChetnostDayInGRafikWork
GO
CREATE PROCEDURE dbo.repl_pr_ins_ChetnostDayInGRafikWork
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @MESDATA datetime,
    @CHETNOST int,
    @dtbeg_time datetime,
    @dtend_time datetime,
    @KindPriema int,
    @id_kategors uniqueidentifier,
    @id_CategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @days varchar(31), @n int;
    SET @days = '';
    SET @n = 1;
    WHILE @n <= 31
    BEGIN
        SET @days = @days + CASE WHEN @n % 2 = CASE WHEN @CHETNOST = 2 THEN 0 ELSE 1 END THEN '1' ELSE '0' END;
        SET @n = @n + 1;
    END
    EXEC dbo.prsys_raspis_insDaysOfMonth @idglobal_Clinic, @IDDoctor, @MESDATA, @days, @dtbeg_time, @dtend_time,
        @KindPriema, @id_CategorRSP;
END
GO
-- The ticked weekdays (@is_D1 Monday .. @is_D7 Sunday) of the month.
IF OBJECT_ID(N'dbo.repl_pr_ins_DaysOfWeek_InGRafikWork') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_ins_DaysOfWeek_InGRafikWork
GO
CREATE PROCEDURE dbo.repl_pr_ins_DaysOfWeek_InGRafikWork
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @MESDATA datetime,
    @dtbeg_time datetime,
    @dtend_time datetime,
    @is_D1 bit, @is_D2 bit, @is_D3 bit, @is_D4 bit, @is_D5 bit, @is_D6 bit, @is_D7 bit,
    @KindPriema int,
    @id_kategors uniqueidentifier,
    @id_CategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @days varchar(31), @n int, @first datetime, @wd int, @week varchar(7);
    SET @week = CAST(ISNULL(@is_D1, 0) AS char(1)) + CAST(ISNULL(@is_D2, 0) AS char(1)) + CAST(ISNULL(@is_D3, 0) AS char(1))
        + CAST(ISNULL(@is_D4, 0) AS char(1)) + CAST(ISNULL(@is_D5, 0) AS char(1)) + CAST(ISNULL(@is_D6, 0) AS char(1))
        + CAST(ISNULL(@is_D7, 0) AS char(1));
    SET @first = DATEADD(month, DATEDIFF(month, 0, @MESDATA), 0);
    SET @days = '';
    SET @n = 1;
    WHILE @n <= 31
    BEGIN
        -- 1900-01-01 was a Monday
        SET @wd = DATEDIFF(day, '19000101', DATEADD(day, @n - 1, @first)) % 7 + 1;
        SET @days = @days + SUBSTRING(@week, @wd, 1);
        SET @n = @n + 1;
    END
    EXEC dbo.prsys_raspis_insDaysOfMonth @idglobal_Clinic, @IDDoctor, @MESDATA, @days, @dtbeg_time, @dtend_time,
        @KindPriema, @id_CategorRSP;
END
GO
-- Clears one range of the month.
IF OBJECT_ID(N'dbo.prsys_raspis_dellCurrentDiapasonOfGrafDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_dellCurrentDiapasonOfGrafDoctor
GO
CREATE PROCEDURE dbo.prsys_raspis_dellCurrentDiapasonOfGrafDoctor
    @dt datetime,
    @idglobal_Clinic uniqueidentifier,
    @idDoctor int,
    @diapasone_name nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_AAV_LISTGWORK
    WHERE idglobal_Clinic = @idglobal_Clinic AND IDDoctor = @idDoctor
      AND DTBeg >= DATEADD(month, DATEDIFF(month, 0, @dt), 0) AND DTBeg < DATEADD(month, DATEDIFF(month, 0, @dt) + 1, 0)
      AND CONVERT(varchar(5), DTBeg, 108) + ' - ' + CONVERT(varchar(5), DTEnd, 108) = LTRIM(RTRIM(@diapasone_name));
END
GO
-- Clears the whole month.
IF OBJECT_ID(N'dbo.prsys_raspis_deleteAllGrafsWorkOfDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_deleteAllGrafsWorkOfDoctor
GO
CREATE PROCEDURE dbo.prsys_raspis_deleteAllGrafsWorkOfDoctor
    @dt datetime,
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_AAV_LISTGWORK
    WHERE idglobal_Clinic = @idglobal_Clinic AND IDDoctor = @idDoctor
      AND DTBeg >= DATEADD(month, DATEDIFF(month, 0, @dt), 0) AND DTBeg < DATEADD(month, DATEDIFF(month, 0, @dt) + 1, 0);
END
GO
-- Moves the plan of this clinic's intervals of the doctor that were worked for as many hours at other
-- times onto the actual times.
IF OBJECT_ID(N'dbo.pr_local_correct_graf_work_of_doctor') IS NOT NULL
    DROP PROCEDURE dbo.pr_local_correct_graf_work_of_doctor
GO
CREATE PROCEDURE dbo.pr_local_correct_graf_work_of_doctor
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AAV_LISTGWORK SET DTBeg = fact_DTBeg, DTEnd = fact_DTEnd
    WHERE idglobal_Clinic = dbo.getClinicID() AND IDDoctor = @IDDoctor
      AND fact_DTBeg IS NOT NULL AND fact_DTEnd IS NOT NULL
      AND (fact_DTBeg <> DTBeg OR fact_DTEnd <> DTEnd)
      AND DATEDIFF(minute, fact_DTBeg, fact_DTEnd) = DATEDIFF(minute, DTBeg, DTEnd);
END
GO
-- Per-table procedures of the generic row insert and update.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_CategorRSP') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_CategorRSP
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_CategorRSP
    @idCategorRSP uniqueidentifier,
    @NameCategorRSP nvarchar(100),
    @ColorCategorRSP nvarchar(50),
    @isDef bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef)
    VALUES (@idCategorRSP, @NameCategorRSP, @ColorCategorRSP, @isDef);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_CategorRSP') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_CategorRSP
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_CategorRSP
    @idCategorRSP uniqueidentifier,
    @NameCategorRSP nvarchar(100),
    @ColorCategorRSP nvarchar(50),
    @isDef bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_CategorRSP SET NameCategorRSP = @NameCategorRSP, ColorCategorRSP = @ColorCategorRSP, isDef = @isDef
    WHERE idCategorRSP = @idCategorRSP;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_CategorRSP') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_CategorRSP
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_CategorRSP
    @idCategorRSP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_CategorRSP WHERE idCategorRSP = @idCategorRSP;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AAV_LISTGWORK') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AAV_LISTGWORK
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AAV_LISTGWORK
    @idr uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @DTBeg datetime,
    @DTEnd datetime,
    @fact_DTBeg datetime,
    @fact_DTEnd datetime,
    @idCategorRSP uniqueidentifier,
    @KindPriema int,
    @Prim nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd,
        idCategorRSP, KindPriema, Prim)
    VALUES (@idr, @idglobal_Clinic, @IDDoctor, @DTBeg, @DTEnd, @fact_DTBeg, @fact_DTEnd, @idCategorRSP, @KindPriema,
        @Prim);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AAV_LISTGWORK') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AAV_LISTGWORK
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AAV_LISTGWORK
    @idr uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @IDDoctor int,
    @DTBeg datetime,
    @DTEnd datetime,
    @fact_DTBeg datetime,
    @fact_DTEnd datetime,
    @idCategorRSP uniqueidentifier,
    @KindPriema int,
    @Prim nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AAV_LISTGWORK SET IDDoctor = @IDDoctor, DTBeg = @DTBeg, DTEnd = @DTEnd, fact_DTBeg = @fact_DTBeg,
        fact_DTEnd = @fact_DTEnd, idCategorRSP = @idCategorRSP, KindPriema = @KindPriema, Prim = @Prim
    WHERE idr = @idr AND idglobal_Clinic = @idglobal_Clinic;
END
GO
