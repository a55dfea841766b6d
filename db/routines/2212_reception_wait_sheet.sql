-- The waiting list of the clinic: the cards on the list and today's records to reception; a record's
-- client marked as come or not come, a record linked to a real card, a card taken off the list.
IF OBJECT_ID(N'dbo.pr_tbl_seeWaitSheet') IS NOT NULL
    DROP PROCEDURE dbo.pr_tbl_seeWaitSheet
GO
CREATE PROCEDURE dbo.pr_tbl_seeWaitSheet
AS
BEGIN
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    DECLARE @today datetime = CAST(CONVERT(nvarchar(8), getdate(), 112) AS datetime);
    SELECT N'' AS sgs1, N'' AS sgs2, CAST(0 AS bit) AS isRec, CAST(NULL AS nvarchar(5)) AS TimeRec,
        P.SHORTNAME AS ShortName, dbo.repl_fn_getClientFio(P.ID_CLIENT, P.idglobal_clinic) AS OwnerName,
        W.Prichina, W.Spetial, CAST(DATEDIFF(minute, W.dtput, getdate()) AS nvarchar(20)) + N' мин.' AS TimeWait,
        N'Ожидает' AS NameStatus, CAST(0 AS bit) AS isCallRecord, CAST(NULL AS uniqueidentifier) AS idrrr_CallRecord,
        CAST(1 AS bit) AS isRealKart, W.idKart, W.idglobal_Clinic, W.docum_code AS docum_Code, W.kindPut,
        W.dtput AS dtsort
    FROM dbo.repl_wait_sheet W
    LEFT JOIN dbo.repl_Pacients P ON P.IDKART = W.idKart AND P.idglobal_clinic = W.idglobal_Clinic
    WHERE W.idglobal_Clinic = @clinic AND ISNULL(W.isdell, 0) = 0
    UNION ALL
    SELECT N'', N'', CAST(CASE WHEN R.waitStatus = 1 THEN 1 ELSE 0 END AS bit), CONVERT(nvarchar(5), R.dtbeg, 108),
        R.pet_info, R.client_fio, CAST(NULL AS nvarchar(250)), dbo.repl_fn_getDoctorFIO(R.iddoctor, R.idglobal_clinic),
        CAST(NULL AS nvarchar(20)),
        CASE R.waitStatus WHEN 1 THEN N'Пришел' WHEN 2 THEN N'Не явился' ELSE N'Записан' END,
        CAST(1 AS bit), R.idrrr, CAST(ISNULL(R.isRealKart, 0) AS bit), R.idKart, R.idglobal_clinic_Kart,
        CAST(NULL AS nvarchar(50)), CAST(NULL AS int), R.dtbeg
    FROM dbo.repl_mkrtu_record_to_priem R
    WHERE R.idglobal_clinic = @clinic AND R.dtbeg >= @today AND R.dtbeg < DATEADD(day, 1, @today)
    ORDER BY dtsort;
END
GO
IF OBJECT_ID(N'dbo.prsys_waitSheet_ClientCome') IS NOT NULL
    DROP PROCEDURE dbo.prsys_waitSheet_ClientCome
GO
CREATE PROCEDURE dbo.prsys_waitSheet_ClientCome @idRecord uniqueidentifier
AS
BEGIN
    UPDATE dbo.repl_mkrtu_record_to_priem SET waitStatus = 1 WHERE idrrr = @idRecord;
END
GO
IF OBJECT_ID(N'dbo.prsys_waitSheet_ClientNonCome') IS NOT NULL
    DROP PROCEDURE dbo.prsys_waitSheet_ClientNonCome
GO
CREATE PROCEDURE dbo.prsys_waitSheet_ClientNonCome @idRecord uniqueidentifier
AS
BEGIN
    UPDATE dbo.repl_mkrtu_record_to_priem SET waitStatus = 2 WHERE idrrr = @idRecord;
END
GO
IF OBJECT_ID(N'dbo.prsys_recordtopriem_LinkToKarta') IS NOT NULL
    DROP PROCEDURE dbo.prsys_recordtopriem_LinkToKarta
GO
CREATE PROCEDURE dbo.prsys_recordtopriem_LinkToKarta
    @idRecord uniqueidentifier, @client_fio nvarchar(150), @pet_info nvarchar(150), @idkart nvarchar(50),
    @idglobal_Clinic_kart uniqueidentifier
AS
BEGIN
    UPDATE dbo.repl_mkrtu_record_to_priem
    SET isRealKart = 1, client_fio = @client_fio, pet_info = @pet_info, idKart = @idkart,
        idglobal_clinic_Kart = @idglobal_Clinic_kart
    WHERE idrrr = @idRecord;
END
GO
IF OBJECT_ID(N'dbo.pr_MoveDocumentFromWaitSheet') IS NOT NULL
    DROP PROCEDURE dbo.pr_MoveDocumentFromWaitSheet
GO
CREATE PROCEDURE dbo.pr_MoveDocumentFromWaitSheet
    @docum_code nvarchar(50), @idglobal_Clinic uniqueidentifier, @UserLog nvarchar(50)
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_wait_sheet WHERE docum_code = @docum_code AND idglobal_Clinic = @idglobal_Clinic
                   AND ISNULL(isdell, 0) = 0)
        RAISERROR(N'Документ %s не стоит в листе ожидания', 16, 1, @docum_code);
    UPDATE dbo.repl_wait_sheet SET isdell = 1, userdell = @UserLog
    WHERE docum_code = @docum_code AND idglobal_Clinic = @idglobal_Clinic;
END
GO
