-- The reception's daily summary reports: the list of a clinic's reports, the time range of a new one,
-- creating, deleting, signing and sending a report, the automatic receipts of a sent report, its
-- expenses with their writes, its indicators, the counterparties and the page the clinic web service
-- shows of a report.
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_mkfm_svodReports') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_mkfm_svodReports
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_mkfm_svodReports @idcl uniqueidentifier, @dtBeg datetime, @dtEnd datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT r.idSvodReport, CAST(NULL AS int) AS SGS1, r.dtPeriod, r.dtbegin, r.dtend,
           ISNULL(u.NameDoc, r.doctorLogin) AS Avtor, r.dtMakeReport,
           CASE WHEN r.dtSend IS NULL THEN N'Сформирован' ELSE N'Отправлен' END AS sostoyanie, r.dtSend
    FROM dbo.mkfm_svodReports r
    LEFT JOIN dbo.mkuser u ON u.mklog = r.doctorLogin
    WHERE r.idglobal_clinic = @idcl AND r.dtPeriod >= CAST(@dtBeg AS date) AND r.dtPeriod <= CAST(@dtEnd AS date)
    ORDER BY r.dtPeriod DESC, r.dtMakeReport DESC;
END
GO
IF OBJECT_ID(N'dbo.pr_svodReportGetDatas') IS NOT NULL
    DROP PROCEDURE dbo.pr_svodReportGetDatas
GO
-- The range of a report of the day by the clinic's settings; the whole day without them.
CREATE PROCEDURE dbo.pr_svodReportGetDatas
    @idglobal_clinic uniqueidentifier,
    @dtPeriod date,
    @dtBegin datetime OUTPUT,
    @dtEnd datetime OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @b time, @e time, @next bit;
    SELECT @b = time_begin, @e = time_end, @next = isNextday
    FROM dbo.mkfm_svodReportClinicSettings WHERE idglobal_clinic = @idglobal_clinic;
    SET @dtBegin = DATEADD(second, DATEDIFF(second, CAST('00:00:00' AS time), ISNULL(@b, CAST('00:00:00' AS time))),
                           CAST(@dtPeriod AS datetime));
    SET @dtEnd = DATEADD(second, DATEDIFF(second, CAST('00:00:00' AS time), ISNULL(@e, CAST('23:59:59' AS time))),
                         DATEADD(day, CASE WHEN ISNULL(@next, 0) = 1 THEN 1 ELSE 0 END, CAST(@dtPeriod AS datetime)));
END
GO
IF OBJECT_ID(N'dbo.pr_SvodReportsCreateNew') IS NOT NULL
    DROP PROCEDURE dbo.pr_SvodReportsCreateNew
GO
-- One row: the status (0 made, 1 not made), the message and the new report's key.
CREATE PROCEDURE dbo.pr_SvodReportsCreateNew
    @dtPeriod date,
    @dtbeg datetime,
    @dtend datetime,
    @doctorLogin nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.mkfm_svodReports WHERE idglobal_clinic = @idglobal_clinic AND dtPeriod = @dtPeriod)
    BEGIN
        SELECT 1 AS status, N'Отчет за ' + CONVERT(nvarchar(10), @dtPeriod, 104) + N' уже существует' AS message,
               CAST(NULL AS uniqueidentifier) AS idSvodReport;
        RETURN;
    END
    IF @dtend <= @dtbeg
    BEGIN
        SELECT 2 AS status, N'Окончание диапазона раньше его начала' AS message, CAST(NULL AS uniqueidentifier) AS idSvodReport;
        RETURN;
    END
    DECLARE @id uniqueidentifier = NEWID();
    INSERT INTO dbo.mkfm_svodReports (idSvodReport, idglobal_clinic, dtPeriod, dtbegin, dtend, doctorLogin, dtMakeReport)
    VALUES (@id, @idglobal_clinic, @dtPeriod, @dtbeg, @dtend, @doctorLogin, GETDATE());
    SELECT 0 AS status, N'Отчет за ' + CONVERT(nvarchar(10), @dtPeriod, 104) + N' создан' AS message, @id AS idSvodReport;
END
GO
IF OBJECT_ID(N'dbo.pr_deleteSvodReportById') IS NOT NULL
    DROP PROCEDURE dbo.pr_deleteSvodReportById
GO
-- A sent report stays.
CREATE PROCEDURE dbo.pr_deleteSvodReportById @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.mkfm_svodReports WHERE idSvodReport = @idSvodReport AND dtSend IS NOT NULL)
        THROW 50001, N'Отправленный отчет не удаляется', 1;
    DELETE FROM dbo.mkfm_svodReportRashod WHERE idSvodReport = @idSvodReport;
    UPDATE dbo.AA_B_PAYS SET idSvodReport = NULL WHERE idSvodReport = @idSvodReport;
    DELETE FROM dbo.mkfm_svodReports WHERE idSvodReport = @idSvodReport;
END
GO
IF OBJECT_ID(N'dbo.prsys_svodReport_Dell_AutoBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_svodReport_Dell_AutoBills
GO
CREATE PROCEDURE dbo.prsys_svodReport_Dell_AutoBills @idSvodReport uniqueidentifier, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.mkfm_svodReportAutoReceipts WHERE idSvodReport = @idSvodReport AND idglobal_clinic = @idglobal_Clinic;
    SELECT @@ROWCOUNT AS deleted;
END
GO
IF OBJECT_ID(N'dbo.pr_svodReportPodisAndSend') IS NOT NULL
    DROP PROCEDURE dbo.pr_svodReportPodisAndSend
GO
-- Signs and sends a report: 200 sent (the payments of its range marked, an automatic receipt per
-- expense), 401 the login may not sign the clinic's reports (a grant of kind 3), 404 no such report.
CREATE PROCEDURE dbo.pr_svodReportPodisAndSend
    @idSvodReport uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @DoctorLogin nvarchar(50),
    @ErrCode int OUTPUT,
    @txtError nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @b datetime, @e datetime;
    SELECT @b = dtbegin, @e = dtend FROM dbo.mkfm_svodReports
    WHERE idSvodReport = @idSvodReport AND idglobal_clinic = @idglobal_Clinic AND dtSend IS NULL;
    IF @b IS NULL
    BEGIN
        SELECT @ErrCode = 404, @txtError = N'Отчет не найден или уже отправлен';
        RETURN;
    END
    IF ISNULL((SELECT HaveDo FROM dbo.mkrt_rightsSeeReport
               WHERE idglobal_clinic = @idglobal_Clinic AND mklog = @DoctorLogin AND kindOper = 3), 0) = 0
    BEGIN
        SELECT @ErrCode = 401, @txtError = N'Нет права подписи сводного отчета: ' + ISNULL(@DoctorLogin, N'');
        RETURN;
    END
    UPDATE dbo.mkfm_svodReports SET dtSend = GETDATE(), sendLogin = @DoctorLogin WHERE idSvodReport = @idSvodReport;
    -- the register's records leave a payment without its clinic: such a payment is this database's clinic's
    UPDATE dbo.AA_B_PAYS SET idSvodReport = @idSvodReport
    WHERE ISNULL(idglobal_Clinic, dbo.getClinicID()) = @idglobal_Clinic AND DTP BETWEEN @b AND @e
      AND idSvodReport IS NULL;
    INSERT INTO dbo.mkfm_svodReportAutoReceipts (idReceipt, idSvodReport, idglobal_clinic, idRashod, sumReceipt, dtReceipt)
    SELECT NEWID(), @idSvodReport, @idglobal_Clinic, idRashod, sumRashoda, GETDATE()
    FROM dbo.mkfm_svodReportRashod WHERE idSvodReport = @idSvodReport;
    SELECT @ErrCode = 200, @txtError = N'';
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_select_mkfm_svodReports') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_select_mkfm_svodReports
GO
CREATE PROCEDURE dbo.pr_cl_tab_select_mkfm_svodReports @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT r.*, N'C ' + CONVERT(nvarchar(10), r.dtbegin, 104) + N' ' + CONVERT(nvarchar(8), r.dtbegin, 108) + N' по ' +
           CONVERT(nvarchar(10), r.dtend, 104) + N' ' + CONVERT(nvarchar(8), r.dtend, 108) AS Period
    FROM dbo.mkfm_svodReports r WHERE r.idSvodReport = @idSvodReport;
END
GO
IF OBJECT_ID(N'dbo.pr_svodReportRashod_selectByIdSvodReport') IS NOT NULL
    DROP PROCEDURE dbo.pr_svodReportRashod_selectByIdSvodReport
GO
CREATE PROCEDURE dbo.pr_svodReportRashod_selectByIdSvodReport @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT x.idRashod, x.idSvodReport, x.sumRashoda, x.id_Artical, x.idContrAgent, x.comment, a.namerashodArtical,
           c.nameContragent, c.nameContragent AS nameContrAgent, x.sumRashoda AS SumRashoda
    FROM dbo.mkfm_svodReportRashod x
    LEFT JOIN dbo.cfg_local_xumfin_spArticalRashod a ON a.idrashodArtical = x.id_Artical
    LEFT JOIN dbo.cfg_local_xumfin_listContragent c ON c.idContragent = x.idContrAgent
    WHERE x.idSvodReport = @idSvodReport
    ORDER BY a.namerashodArtical, x.sumRashoda;
END
GO
IF OBJECT_ID(N'dbo.pr_svodReportListPokasatels') IS NOT NULL
    DROP PROCEDURE dbo.pr_svodReportListPokasatels
GO
-- The report's figures: the payments of its range by payment type and its expenses.
CREATE PROCEDURE dbo.pr_svodReportListPokasatels @idSvodReport uniqueidentifier, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @b datetime, @e datetime;
    SELECT @b = dtbegin, @e = dtend FROM dbo.mkfm_svodReports WHERE idSvodReport = @idSvodReport;
    SELECT ISNULL(v.namevidr, N'Без типа') AS namePokasatel, SUM(p.VL) AS valuePokasatel
    FROM dbo.AA_B_PAYS p
    LEFT JOIN dbo.sp_vidr v ON v.idvidr = p.idvidr
    WHERE ISNULL(p.idglobal_Clinic, dbo.getClinicID()) = @idglobal_Clinic AND p.DTP BETWEEN @b AND @e
    GROUP BY v.namevidr
    UNION ALL
    SELECT N'Расходы', ISNULL(SUM(sumRashoda), 0) FROM dbo.mkfm_svodReportRashod WHERE idSvodReport = @idSvodReport;
END
GO
-- The generic writes of an expense and of a clinic's range.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_mkfm_svodReportRashod') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportRashod
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_mkfm_svodReportRashod
    @idRashod uniqueidentifier,
    @idSvodReport uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @sumRashoda money,
    @id_Artical uniqueidentifier,
    @idContrAgent uniqueidentifier,
    @comment nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mkfm_svodReportRashod (idRashod, idSvodReport, idglobal_clinic, sumRashoda, id_Artical, idContrAgent, comment)
    VALUES (@idRashod, @idSvodReport, @idglobal_clinic, @sumRashoda, @id_Artical, @idContrAgent, @comment);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mkfm_svodReportRashod') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportRashod
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportRashod
    @idRashod uniqueidentifier,
    @idSvodReport uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @sumRashoda money,
    @id_Artical uniqueidentifier,
    @idContrAgent uniqueidentifier,
    @comment nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkfm_svodReportRashod
    SET sumRashoda = @sumRashoda, id_Artical = @id_Artical, idContrAgent = @idContrAgent, comment = @comment
    WHERE idRashod = @idRashod;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_mkfm_svodReportClinicSettings') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportClinicSettings
GO
-- A clinic without its row gets one.
CREATE PROCEDURE dbo.pr_cl_tab_upd_mkfm_svodReportClinicSettings
    @idglobal_clinic uniqueidentifier,
    @time_begin time,
    @time_end time,
    @isNextday bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkfm_svodReportClinicSettings SET time_begin = @time_begin, time_end = @time_end, isNextday = @isNextday
    WHERE idglobal_clinic = @idglobal_clinic;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.mkfm_svodReportClinicSettings (idglobal_clinic, time_begin, time_end, isNextday)
        VALUES (@idglobal_clinic, @time_begin, @time_end, @isNextday);
END
GO
-- The counterparties: found by a part of the name or the taxpayer number, written and deleted.
IF OBJECT_ID(N'dbo.pr_xumfin_seachContragent') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumfin_seachContragent
GO
CREATE PROCEDURE dbo.pr_xumfin_seachContragent @str_seach nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(NULL AS int) AS SGS1, idContragent, nameContragent, innContragent, kppContragent, idMainContragent
    FROM dbo.cfg_local_xumfin_listContragent
    WHERE nameContragent LIKE N'%' + ISNULL(@str_seach, N'') + N'%' OR innContragent LIKE ISNULL(@str_seach, N'') + N'%'
    ORDER BY nameContragent;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_xumfin_listContragent') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_xumfin_listContragent
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_xumfin_listContragent @idContragent uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_local_xumfin_listContragent WHERE idContragent = @idContragent AND idMainContragent IS NULL;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_local_xumfin_listContragent') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_local_xumfin_listContragent
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_local_xumfin_listContragent
    @idContragent uniqueidentifier,
    @nameContragent nvarchar(250),
    @innContragent nvarchar(20),
    @kppContragent nvarchar(20)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_local_xumfin_listContragent (idContragent, nameContragent, innContragent, kppContragent)
    VALUES (@idContragent, @nameContragent, @innContragent, @kppContragent);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_local_xumfin_listContragent') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_local_xumfin_listContragent
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_local_xumfin_listContragent
    @idContragent uniqueidentifier,
    @nameContragent nvarchar(250),
    @innContragent nvarchar(20),
    @kppContragent nvarchar(20)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_local_xumfin_listContragent
    SET nameContragent = @nameContragent, innContragent = @innContragent, kppContragent = @kppContragent
    WHERE idContragent = @idContragent AND idMainContragent IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_websvc_summaryReport') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_summaryReport
GO
-- What the clinic web service shows of a report: its range, the payments of the range and its expenses.
CREATE PROCEDURE dbo.prsys_websvc_summaryReport @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @b datetime, @e datetime, @c uniqueidentifier;
    SELECT @b = dtbegin, @e = dtend, @c = idglobal_clinic FROM dbo.mkfm_svodReports WHERE idSvodReport = @idSvodReport;
    SELECT CONVERT(nvarchar(19), @b, 120) AS dtbegin, CONVERT(nvarchar(19), @e, 120) AS dtend,
           (SELECT ISNULL(SUM(VL), 0) FROM dbo.AA_B_PAYS
            WHERE ISNULL(idglobal_Clinic, dbo.getClinicID()) = @c AND DTP BETWEEN @b AND @e) AS pays,
           (SELECT ISNULL(SUM(sumRashoda), 0) FROM dbo.mkfm_svodReportRashod WHERE idSvodReport = @idSvodReport) AS expenses
    WHERE @b IS NOT NULL;
END
GO
