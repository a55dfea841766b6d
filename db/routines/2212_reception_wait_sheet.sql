-- The waiting list of the clinic: the visit documents put on it (rsp_isSet, taken off by
-- pr_MoveDocumentFromWaitSheet) and today's records to reception (their client came: status code 11, did
-- not come: 32, set by prsys_waitSheet_ClientCome / _ClientNonCome); a record linked to a real card.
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
        D.N_US_KINDVIS AS Prichina, dbo.repl_fn_getDoctorFIO(D.iddoctor, D.idglobal_clinic) AS Spetial,
        CAST(DATEDIFF(minute, D.DatDoc, getdate()) AS nvarchar(20)) + N' мин.' AS TimeWait,
        N'Ожидает' AS NameStatus, CAST(0 AS bit) AS isCallRecord, CAST(NULL AS uniqueidentifier) AS idrrr_CallRecord,
        CAST(1 AS bit) AS isRealKart, D.IDKART AS idKart, D.idglobal_clinic AS idglobal_Clinic, D.docum_code AS docum_Code,
        CASE WHEN D.TDOC IN (2, 3) THEN 1 ELSE 0 END AS kindPut, D.DatDoc AS dtsort
    FROM dbo.repl_hh_history_documents D
    LEFT JOIN dbo.repl_Pacients P ON P.IDKART = D.IDKART AND P.idglobal_clinic = D.idglobal_clinic
    WHERE D.idglobal_clinic = @clinic AND D.rsp_isSet = 1 AND ISNULL(D.isDell, 0) = 0
    UNION ALL
    SELECT N'', N'', CAST(CASE WHEN R.codestatus = 11 THEN 1 ELSE 0 END AS bit), CONVERT(nvarchar(5), R.dtbeg, 108),
        R.pet_info, R.client_fio, CAST(NULL AS nvarchar(250)), dbo.repl_fn_getDoctorFIO(R.iddoctor, R.idglobal_clinic),
        CAST(NULL AS nvarchar(20)),
        CASE R.codestatus WHEN 11 THEN N'Пришел' WHEN 32 THEN N'Не явился' ELSE N'Записан' END,
        CAST(1 AS bit), R.idrrr, CAST(ISNULL(R.isRealKart, 0) AS bit), R.idKart, R.idglobal_clinic_Kart,
        CAST(NULL AS nvarchar(50)), CAST(NULL AS int), R.dtbeg
    FROM dbo.repl_mkrtu_record_to_priem R
    WHERE R.idglobal_clinic = @clinic AND R.dtbeg >= @today AND R.dtbeg < DATEADD(day, 1, @today)
    ORDER BY dtsort;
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
