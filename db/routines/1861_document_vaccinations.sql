-- Vaccinations: the serial numbers given before with a vaccine (newest first by the vaccination date of
-- their document) and the date of the document's animal from which the intervals with CalcFromDTR count
-- (its birth date).
IF OBJECT_ID(N'dbo.fn_tab_listTop5LastSNOfVActin') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_listTop5LastSNOfVActin
GO
CREATE FUNCTION dbo.fn_tab_listTop5LastSNOfVActin (@id_vactin int)
RETURNS TABLE
AS
RETURN (
    SELECT V.SN, MAX(V.DTSROK) AS DTSROK, MAX(COALESCE(H.DTBEG, H.DatDoc, V.DTBEG)) AS DTBEG
    FROM dbo.HH_VACTIN_NEW V
    LEFT JOIN dbo.repl_hh_history_documents H ON H.docum_code = V.DOCUM_CODE
    WHERE V.ID_VACTIN = @id_vactin AND V.SN IS NOT NULL AND ISNULL(V.isdell, 0) = 0
    GROUP BY V.SN
)
GO
IF OBJECT_ID(N'dbo.fn_get_DTR_byDOCUM_CODE') IS NOT NULL
    DROP FUNCTION dbo.fn_get_DTR_byDOCUM_CODE
GO
CREATE FUNCTION dbo.fn_get_DTR_byDOCUM_CODE (@docum_code nvarchar(50))
RETURNS datetime
AS
BEGIN
    RETURN (SELECT TOP 1 P.DayRozhd FROM dbo.repl_hh_history_documents H
            JOIN dbo.Pacients P ON P.IDKART = COALESCE(H.IDKart_P, H.IDKART)
            WHERE H.docum_code = @docum_code);
END
GO
