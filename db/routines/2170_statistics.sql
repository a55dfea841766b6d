-- The statistics screens' functions and the procedures that rebuild their work tables. A month is
-- written everywhere as the year, "-" and the two-digit month (dbo.fn_stat_month).
IF OBJECT_ID(N'dbo.fn_stat_month') IS NOT NULL
    DROP FUNCTION dbo.fn_stat_month
GO
CREATE FUNCTION dbo.fn_stat_month (@d datetime)
RETURNS nvarchar(7)
AS
BEGIN
    RETURN CAST(YEAR(@d) AS nvarchar(4)) + N'-' + RIGHT(N'0' + CAST(MONTH(@d) AS nvarchar(2)), 2);
END
GO
IF OBJECT_ID(N'dbo.fn_getDoctorFIO') IS NOT NULL
    DROP FUNCTION dbo.fn_getDoctorFIO
GO
CREATE FUNCTION dbo.fn_getDoctorFIO (@IDDoctor int)
RETURNS nvarchar(150)
AS
BEGIN
    RETURN (SELECT TOP 1 NameDoc FROM dbo.mkuser WHERE IDDoctor = @IDDoctor);
END
GO
-- The name of the age group of an age in whole months (NULL: no group).
IF OBJECT_ID(N'dbo.fn_gettimename') IS NOT NULL
    DROP FUNCTION dbo.fn_gettimename
GO
CREATE FUNCTION dbo.fn_gettimename (@months int)
RETURNS nvarchar(100)
AS
BEGIN
    RETURN (SELECT TOP 1 NAMEVOSRAST FROM dbo.SP_SOSTVOSRAST
            WHERE @months >= MONTH_FROM AND @months <= MONTH_TO ORDER BY MONTH_FROM);
END
GO
-- Cards per species and per breed, the dead ones (ExLetal) counted apart; bills per client.
IF OBJECT_ID(N'dbo.pr_prepear_stat001') IS NOT NULL
    DROP PROCEDURE dbo.pr_prepear_stat001
GO
CREATE PROCEDURE dbo.pr_prepear_stat001
AS
BEGIN
    DELETE FROM dbo.TT_TEMP_STVID;
    DELETE FROM dbo.TT_TEMP_STPOROD;
    INSERT INTO dbo.TT_TEMP_STVID (id_vid, vid_name, count_all, count_dye)
    SELECT p.ID_Vid, v.Vid_Name, COUNT(*), SUM(CASE WHEN p.ExLetal = 1 THEN 1 ELSE 0 END)
    FROM dbo.Pacients p LEFT JOIN dbo.pets_vid v ON v.id_Vid = p.ID_Vid
    GROUP BY p.ID_Vid, v.Vid_Name;
    INSERT INTO dbo.TT_TEMP_STPOROD (id_vid, idp, poroda_name, count_all, count_dye)
    SELECT p.ID_Vid, p.IDP, r.Poroda_Name, COUNT(*), SUM(CASE WHEN p.ExLetal = 1 THEN 1 ELSE 0 END)
    FROM dbo.Pacients p LEFT JOIN dbo.poroda r ON r.IDP = p.IDP
    GROUP BY p.ID_Vid, p.IDP, r.Poroda_Name;
    -- bills by client, and the time of the preparation
    DELETE FROM dbo.AA_STAT001;
    INSERT INTO dbo.AA_STAT001 (ID_CLIENTA, BILLS, SUMMA)
    SELECT ID_CLIENTA, COUNT(*), ISNULL(SUM(SUMMA), 0) FROM dbo.AA_B_BILL GROUP BY ID_CLIENTA;
    INSERT INTO dbo.AA_STAT001_RUNS (DT) VALUES (GETDATE());
END
GO
-- Diagnoses of the documents per month and diagnosis, by kind.
IF OBJECT_ID(N'dbo.pr_GLOBALSTAT03') IS NOT NULL
    DROP PROCEDURE dbo.pr_GLOBALSTAT03
GO
CREATE PROCEDURE dbo.pr_GLOBALSTAT03
AS
BEGIN
    DELETE FROM dbo.TEMP_GLOBALC5;
    INSERT INTO dbo.TEMP_GLOBALC5 (pername, diagnosname, iddiagnos, cv0, cv1, cv2, cv3)
    SELECT dbo.fn_stat_month(h.DatDoc), d.DiagnosName, g.IDDIAGNOS,
           SUM(CASE WHEN g.IDTYPE = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN g.IDTYPE = 1 THEN 1 ELSE 0 END),
           SUM(CASE WHEN g.IDTYPE = 2 THEN 1 ELSE 0 END), SUM(CASE WHEN g.IDTYPE = 3 THEN 1 ELSE 0 END)
    FROM dbo.HH_DIAGNOS_DOCUMS g
    INNER JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = g.DOCUM_CODE
    LEFT JOIN dbo.mk_Diagnos d ON d.IDDiagnos = g.IDDIAGNOS
    WHERE h.DatDoc IS NOT NULL
    GROUP BY dbo.fn_stat_month(h.DatDoc), d.DiagnosName, g.IDDIAGNOS;
END
GO
-- Visits ("QV" documents) per month: the first visit of a card and its repeat visits.
IF OBJECT_ID(N'dbo.pr_GLOBALSTAT02') IS NOT NULL
    DROP PROCEDURE dbo.pr_GLOBALSTAT02
GO
CREATE PROCEDURE dbo.pr_GLOBALSTAT02
AS
BEGIN
    DELETE FROM dbo.TEMP_PARGLOBAL2;
    DELETE FROM dbo.TEMP_PARGLOBAL3;
    INSERT INTO dbo.TEMP_PARGLOBAL3 (Y, M)
    SELECT DISTINCT YEAR(DatDoc), MONTH(DatDoc) FROM dbo.HH_HISTORY_DOCUMENTS
    WHERE HH_DOC_CODE = N'QV' AND DatDoc IS NOT NULL;
    INSERT INTO dbo.TEMP_PARGLOBAL2 (Y, M, PNAM, CVAL)
    SELECT v.Y, v.M, v.PNAM, COUNT(*)
    FROM (SELECT YEAR(h.DatDoc) AS Y, MONTH(h.DatDoc) AS M,
                 CASE WHEN EXISTS (SELECT 1 FROM dbo.HH_HISTORY_DOCUMENTS e WHERE e.HH_DOC_CODE = N'QV'
                                   AND e.IDKart_P = h.IDKart_P AND e.DatDoc < h.DatDoc)
                      THEN N'VIS2' ELSE N'VIS1' END AS PNAM
          FROM dbo.HH_HISTORY_DOCUMENTS h
          WHERE h.HH_DOC_CODE = N'QV' AND h.DatDoc IS NOT NULL) v
    GROUP BY v.Y, v.M, v.PNAM;
END
GO
-- The months of the documents with services, and per month and group (the parent of the service) the
-- count and the sum (with materials) of the services.
IF OBJECT_ID(N'dbo.pr_prepear_statdat1') IS NOT NULL
    DROP PROCEDURE dbo.pr_prepear_statdat1
GO
CREATE PROCEDURE dbo.pr_prepear_statdat1
AS
BEGIN
    DELETE FROM dbo.TEMP_SERVICESPERIOD1;
    DELETE FROM dbo.TEMP_PERSERVICES2;
    INSERT INTO dbo.TEMP_SERVICESPERIOD1 (PER)
    SELECT DISTINCT CONVERT(varchar(6), h.DatDoc, 112)
    FROM dbo.AA_AA_CLIENT_SERVICE s INNER JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = s.docum_code
    WHERE h.DatDoc IS NOT NULL;
    INSERT INTO dbo.TEMP_PERSERVICES2 (PER, ID_SVC_SERVICES, COUNTSERVICES, SUMSERVICES)
    SELECT CONVERT(varchar(6), h.DatDoc, 112), v.ID_SVC_SERVICES_P, SUM(ISNULL(s.SERVICE_COUNT, 0)),
           SUM(ISNULL(s.PREAL, 0))
    FROM dbo.AA_AA_CLIENT_SERVICE s INNER JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = s.docum_code
    INNER JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    WHERE h.DatDoc IS NOT NULL AND v.ID_SVC_SERVICES_P IS NOT NULL
    GROUP BY CONVERT(varchar(6), h.DatDoc, 112), v.ID_SVC_SERVICES_P;
END
GO
-- A date carried to a unit of time: mode 2 gives the first day of its month; any other mode the day.
IF OBJECT_ID(N'dbo.fn_transdata') IS NOT NULL
    DROP FUNCTION dbo.fn_transdata
GO
CREATE FUNCTION dbo.fn_transdata (@d datetime, @mode int)
RETURNS datetime
AS
BEGIN
    IF @d IS NULL RETURN NULL;
    IF @mode = 2 RETURN DATEADD(day, 1 - DAY(@d), CAST(CONVERT(varchar(8), @d, 112) AS datetime));
    RETURN CAST(CONVERT(varchar(8), @d, 112) AS datetime);
END
GO
