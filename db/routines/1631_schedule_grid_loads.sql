-- The loaders of the day grid.

-- The records of a doctor of a clinic whose start lies in the period, in order of their start, with their
-- status code and the name of the operator who wrote them.
IF OBJECT_ID(N'dbo.prsys_raspis_get_list_mkrtu_record_to_priem') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_get_list_mkrtu_record_to_priem
GO
CREATE PROCEDURE dbo.prsys_raspis_get_list_mkrtu_record_to_priem
    @dtbeg datetime, @dtend datetime, @idglobal_Clinic uniqueidentifier, @idDoctor int
AS
BEGIN
    SELECT dbo.fn_rsp_codestatus(r.codestatus, r.id_recordstatus) AS codestatus, r.idrrr, r.idglobal_clinic, r.iddoctor,
           r.dtbeg, r.dtend, r.dtrec, r.dtcreate, r.id_operator_global_clinic, r.idoperator, r.isRealKart,
           r.idKart, r.idglobal_clinic_Kart, r.id_recordstatus, r.client_fio, r.client_phone, r.pet_info,
           (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u
            WHERE u.IDDoctor = r.idoperator AND u.idglobal_clinic = r.id_operator_global_clinic) AS NameOperator
    FROM dbo.repl_mkrtu_record_to_priem r
    WHERE r.idglobal_clinic = @idglobal_Clinic AND r.iddoctor = @idDoctor AND r.dtbeg BETWEEN @dtbeg AND @dtend
    ORDER BY r.dtbeg;
END
GO
-- The doctors of a clinic (not deleted), by name, with the clinic's name.
IF OBJECT_ID(N'dbo.prsys_raspis_getListDoctors') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_getListDoctors
GO
CREATE PROCEDURE dbo.prsys_raspis_getListDoctors @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SELECT u.IDDoctor, u.NameDoc, u.idglobal_clinic, f.namefilial AS ClinicName,
           CAST(NULL AS nvarchar(max)) AS txtAlgorRecByCall
    FROM dbo.repl_mkuser u
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = u.idglobal_clinic
    WHERE u.idglobal_clinic = @idglobal_Clinic AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
    ORDER BY u.NameDoc;
END
GO
-- The doctors of a clinic who have working time in the period, of the speciality given (any speciality for
-- none; repl_mkuser.iddoctorspecial, db/schema/1670), by name.
IF OBJECT_ID(N'dbo.prsys_rsp_LoadData_of_All_DoctorsInDay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rsp_LoadData_of_All_DoctorsInDay
GO
CREATE PROCEDURE dbo.prsys_rsp_LoadData_of_All_DoctorsInDay
    @idglobal_clinic uniqueidentifier, @idglobal_special uniqueidentifier, @dtbeg datetime, @dtend datetime
AS
BEGIN
    SELECT u.IDDoctor, u.NameDoc, u.idglobal_clinic, CAST(NULL AS nvarchar(max)) AS txtAlgorRecByCall
    FROM dbo.repl_mkuser u
    WHERE u.idglobal_clinic = @idglobal_clinic AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
      AND (@idglobal_special IS NULL OR u.iddoctorspecial = @idglobal_special)
      AND EXISTS (SELECT 1 FROM dbo.repl_AAV_LISTGWORK w
                  WHERE w.idglobal_Clinic = u.idglobal_clinic AND w.IDDoctor = u.IDDoctor
                    AND w.DTBeg >= @dtbeg AND w.DTEnd <= @dtend)
    ORDER BY u.NameDoc;
END
GO
-- A text as HTML character data: &, < and > written as entities.
IF OBJECT_ID(N'dbo.fn_rsp_html') IS NOT NULL
    DROP FUNCTION dbo.fn_rsp_html
GO
CREATE FUNCTION dbo.fn_rsp_html (@text nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN REPLACE(REPLACE(REPLACE(ISNULL(@text, N''), N'&', N'&amp;'), N'<', N'&lt;'), N'>', N'&gt;');
END
GO
-- The print list of a day of a clinic: one HTML table of the records by doctor and time (the texts of the
-- records escaped, so that a typed name never becomes markup).
IF OBJECT_ID(N'dbo.repl_fn_HTML_PRINT_NonBaseClientRecords') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_HTML_PRINT_NonBaseClientRecords
GO
CREATE FUNCTION dbo.repl_fn_HTML_PRINT_NonBaseClientRecords (@idglobal_clinic uniqueidentifier, @dt datetime)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @lines TABLE (n int IDENTITY(1, 1) PRIMARY KEY, line nvarchar(max));
    INSERT INTO @lines (line)
    SELECT N'<tr><td>' + dbo.fn_rsp_html(u.NameDoc) + N'</td><td>' + CONVERT(nvarchar(5), r.dtbeg, 108) + N'-'
           + CONVERT(nvarchar(5), r.dtend, 108) + N'</td><td>' + dbo.fn_rsp_html(r.client_fio) + N'</td><td>'
           + dbo.fn_rsp_html(r.client_phone) + N'</td><td>' + dbo.fn_rsp_html(r.pet_info) + N'</td></tr>'
    FROM dbo.repl_mkrtu_record_to_priem r
    LEFT JOIN dbo.repl_mkuser u ON u.IDDoctor = r.iddoctor AND u.idglobal_clinic = r.idglobal_clinic
    WHERE r.idglobal_clinic = @idglobal_clinic AND r.dtbeg >= @dt AND r.dtbeg < DATEADD(day, 1, @dt)
    ORDER BY u.NameDoc, r.dtbeg;
    DECLARE @rows nvarchar(max) = N'', @i int = 1, @count int;
    SELECT @count = COUNT(*) FROM @lines;
    WHILE @i <= @count
    BEGIN
        SELECT @rows = @rows + line FROM @lines WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN N'<html><body><table border="1">' + @rows + N'</table></body></html>';
END
GO
