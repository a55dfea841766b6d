-- The printed outpatient card, the own organisations of a clinic and the two HTML prints of the card
-- toolbar (the detail of services for a period and the feeding history).

-- One row per animal card with its owner, as the printed outpatient card shows them.
IF OBJECT_ID(N'dbo.VVV_Q_KARTSEE') IS NOT NULL
    DROP VIEW dbo.VVV_Q_KARTSEE
GO
CREATE VIEW dbo.VVV_Q_KARTSEE
AS
SELECT p.IDKART, p.OldKartID, p.NewPole, p.SHORTNAME AS ShortName, p.DayRozhd, v.Vid_name, r.Poroda_Name,
       s.Polname, c.Color_name AS color_name, p.UNI_COD, p.UNI_TATU, p.pf, p.pm, p.pz, k.ID_Client AS ID_CLIENT,
       k.FAMIL AS NCLIENTA, k.Adress AS ADRESS, k.Tel_dom, k.tel_sot AS Tel_sot, k.Tel_rab, k.Fax, k.Email
FROM dbo.Pacients p
LEFT JOIN dbo.Clients k ON k.ID_Client = p.ID_Client
LEFT JOIN dbo.xum_sp_Pets_vid v ON v.Id_vid = p.ID_Vid
LEFT JOIN dbo.poroda r ON r.IDP = p.IDP
LEFT JOIN dbo.xum_sp_pol s ON s.Id_pol = p.id_pol
LEFT JOIN dbo.xum_sp_color c ON c.Id_Color = p.id_color
GO
IF OBJECT_ID(N'dbo.prsys_ListClinicSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ListClinicSelfOrg
GO
CREATE PROCEDURE dbo.prsys_ListClinicSelfOrg
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    -- the clinic's own entities, then the chain's organisations linked to it
    SELECT idSelfOrg AS idrec, idSelfOrg, CAST(NULL AS nvarchar(20)) AS INN, ShName, idPosition, 0 AS linked
    FROM dbo.repl_aa_SelfOrgs WHERE idglobal_clinic = @idglobal_Clinic
    UNION ALL
    SELECT l.idrec, o.idSelfOrg, o.INN, o.ShName, NULL AS idPosition, 1 AS linked
    FROM dbo.repl_cfg_ClinicSelfOrgs l JOIN dbo.cfg_listSelfOrg o ON o.idSelfOrg = l.idSelfOrg
    WHERE l.idglobal_clinic = @idglobal_Clinic
    ORDER BY linked, idPosition, ShName;
END
GO
-- The documents of a client between two moments as an HTML page.
IF OBJECT_ID(N'dbo.fn_HTML_DETALISATION') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_DETALISATION
GO
CREATE FUNCTION dbo.fn_HTML_DETALISATION (@idClient nvarchar(100), @dtBegin datetime, @dtEnd datetime)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @rows nvarchar(max), @code nvarchar(50), @dt datetime;
    SET @rows = N'';
    -- the documents in date order, one row at a time
    SELECT TOP 1 @code = d.DOCUM_CODE, @dt = d.DatDoc
    FROM dbo.HH_HISTORY_DOCUMENTS d JOIN dbo.Pacients p ON p.IDKART = d.IDKART
    WHERE p.ID_Client = @idClient AND d.DatDoc >= @dtBegin AND d.DatDoc <= @dtEnd
    ORDER BY d.DatDoc, d.DOCUM_CODE;
    WHILE @code IS NOT NULL
    BEGIN
        SET @rows = @rows + N'<tr><td>' + @code + N'</td><td>' + CONVERT(nvarchar(30), @dt, 120) + N'</td></tr>';
        DECLARE @last nvarchar(50), @lastDt datetime;
        SET @last = @code;
        SET @lastDt = @dt;
        SET @code = NULL;
        SELECT TOP 1 @code = d.DOCUM_CODE, @dt = d.DatDoc
        FROM dbo.HH_HISTORY_DOCUMENTS d JOIN dbo.Pacients p ON p.IDKART = d.IDKART
        WHERE p.ID_Client = @idClient AND d.DatDoc <= @dtEnd
          AND (d.DatDoc > @lastDt OR (d.DatDoc = @lastDt AND d.DOCUM_CODE > @last))
        ORDER BY d.DatDoc, d.DOCUM_CODE;
    END
    RETURN N'<html><body><h3>' + @idClient + N'</h3><table>' + @rows + N'</table></body></html>';
END
GO
-- The feeding history of an animal card as an HTML page.
IF OBJECT_ID(N'dbo.fn_HTML_HISTORY_KORMLENIYA') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_HISTORY_KORMLENIYA
GO
CREATE FUNCTION dbo.fn_HTML_HISTORY_KORMLENIYA (@idKart nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN N'<html><body><h3>' + @idKart + N'</h3></body></html>';
END
GO
