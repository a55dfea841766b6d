-- Hospital stays of a period, the hospitals and places of a clinic with their editing rows and per-table
-- procedures, and the HTML history of stays.
IF OBJECT_ID(N'dbo.prsys_stationar_ListPetsOnDTs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stationar_ListPetsOnDTs
GO
-- The stays of the current clinic that overlap the period (a stay not ended yet lasts), newest first:
-- TypeStat 1 hospital, 2 isolation ward; the sums of the stay's services and bills.
CREATE PROCEDURE dbo.prsys_stationar_ListPetsOnDTs @dtbeg datetime, @dtend datetime
AS
BEGIN
    SELECT '' AS SGS1, ISNULL(p.SHORTNAME, d.txShortName) + N' (' + d.IDKART + N')' AS PetInfo, d.DatDoc,
           d.docum_code AS DOCUM_CODE, d.PeriodDTBeg AS dtput, d.PeriodDTEnd AS dtoutput,
           (SELECT ISNULL(SUM(s.PRICE * s.SERVICE_COUNT), 0) FROM dbo.repl_AA_AA_CLIENT_SERVICE s
            WHERE s.idglobal_clinic = d.idglobal_clinic AND s.docum_code = d.docum_code) AS sumServices,
           (SELECT ISNULL(SUM(b.SUMMA), 0) FROM dbo.repl_AA_B_BILL b
            WHERE b.idglobal_clinic = d.idglobal_clinic AND b.docum_code = d.docum_code
              AND ISNULL(b.isDell, 0) = 0) AS sumBills,
           d.IDKART, CAST(ISNULL(d.isReady, 0) AS bit) AS isReady,
           CASE d.HH_DOC_CODE WHEN 'QSG' THEN 1 WHEN 'QSI' THEN 2 END AS TypeStat, d.kindAttention
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = d.idglobal_clinic AND p.IDKART = d.IDKART
    WHERE d.idglobal_clinic = dbo.getClinicID() AND d.HH_DOC_CODE IN ('QSG', 'QSI') AND ISNULL(d.isDell, 0) = 0
      AND d.PeriodDTBeg <= @dtend AND (d.PeriodDTEnd IS NULL OR d.PeriodDTEnd >= @dtbeg)
    ORDER BY d.PeriodDTBeg DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_stat_SeeList') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stat_SeeList
GO
-- The hospitals of a clinic with the clinic's name and the count of their places in use.
CREATE PROCEDURE dbo.prsys_stat_SeeList @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SELECT '' AS SGS1, s.id_stat, s.idglobal_Clinic, s.name_stat, s.isInf, f.namefilial,
           (SELECT COUNT(*) FROM dbo.repl_stat_places p WHERE p.id_stat = s.id_stat AND ISNULL(p.isDell, 0) = 0)
               AS countPlaces
    FROM dbo.repl_stat_list s
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_clinic = s.idglobal_Clinic
    WHERE s.idglobal_Clinic = @idglobal_Clinic
    ORDER BY s.name_stat;
END
GO
IF OBJECT_ID(N'dbo.prsys_stat_SeeListPlaces') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stat_SeeListPlaces
GO
CREATE PROCEDURE dbo.prsys_stat_SeeListPlaces @idglobal_Clinic uniqueidentifier, @id_stat uniqueidentifier
AS
BEGIN
    SELECT '' AS SGS1, id_place, id_stat, idglobal_Clinic, name_place, haveCamera, isDell
    FROM dbo.repl_stat_places
    WHERE idglobal_Clinic = @idglobal_Clinic AND id_stat = @id_stat
    ORDER BY name_place;
END
GO
IF OBJECT_ID(N'dbo.prsys_stat_forEditStat_list') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stat_forEditStat_list
GO
-- The row of one hospital for editing (none for a new one).
CREATE PROCEDURE dbo.prsys_stat_forEditStat_list @id_stat uniqueidentifier, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SELECT id_stat, idglobal_Clinic, name_stat, isInf FROM dbo.repl_stat_list
    WHERE id_stat = @id_stat AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_stat_forEditStat_Place') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stat_forEditStat_Place
GO
CREATE PROCEDURE dbo.prsys_stat_forEditStat_Place @id_stat uniqueidentifier, @id_Place uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SELECT id_place, id_stat, idglobal_Clinic, name_place, haveCamera, isDell FROM dbo.repl_stat_places
    WHERE id_place = @id_Place AND id_stat = @id_stat AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_stat_list') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_stat_list
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_stat_list @id_stat uniqueidentifier, @idglobal_Clinic uniqueidentifier,
    @name_stat nvarchar(150), @isInf bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_stat_list (id_stat, idglobal_Clinic, name_stat, isInf)
    VALUES (@id_stat, @idglobal_Clinic, @name_stat, @isInf);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_stat_list') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_stat_list
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_stat_list @id_stat uniqueidentifier, @idglobal_Clinic uniqueidentifier,
    @name_stat nvarchar(150), @isInf bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_stat_list SET idglobal_Clinic = @idglobal_Clinic, name_stat = @name_stat, isInf = @isInf
    WHERE id_stat = @id_stat;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_stat_places') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_stat_places
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_stat_places @id_place uniqueidentifier, @id_stat uniqueidentifier,
    @idglobal_Clinic uniqueidentifier, @name_place nvarchar(150), @haveCamera bit, @isDell bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_stat_places (id_place, id_stat, idglobal_Clinic, name_place, haveCamera, isDell)
    VALUES (@id_place, @id_stat, @idglobal_Clinic, @name_place, @haveCamera, @isDell);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_stat_places') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_stat_places
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_stat_places @id_place uniqueidentifier, @id_stat uniqueidentifier,
    @idglobal_Clinic uniqueidentifier, @name_place nvarchar(150), @haveCamera bit, @isDell bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_stat_places SET id_stat = @id_stat, idglobal_Clinic = @idglobal_Clinic, name_place = @name_place,
        haveCamera = @haveCamera, isDell = @isDell
    WHERE id_place = @id_place;
END
GO
IF OBJECT_ID(N'dbo.prsys_pit_html_historyOfPit') IS NOT NULL
    DROP PROCEDURE dbo.prsys_pit_html_historyOfPit
GO
-- The stays of a clinic in a period as an HTML page: one table row per stay (animal, card, from, to).
CREATE PROCEDURE dbo.prsys_pit_html_historyOfPit @idglobal_Clinic uniqueidentifier, @dtBeg datetime, @dtEnd datetime,
    @html_code nvarchar(max) OUTPUT
AS
BEGIN
    DECLARE @rows nvarchar(max);
    SELECT @rows = STRING_AGG(CAST(N'<tr><td>' + ISNULL(d.txShortName, N'') + N'</td><td>' + ISNULL(d.IDKART, N'') +
                                   N'</td><td>' + ISNULL(CONVERT(nvarchar(20), d.PeriodDTBeg, 120), N'') +
                                   N'</td><td>' + ISNULL(CONVERT(nvarchar(20), d.PeriodDTEnd, 120), N'') +
                                   N'</td></tr>' AS nvarchar(max)), N'')
    FROM dbo.repl_hh_history_documents d
    WHERE d.idglobal_clinic = @idglobal_Clinic AND d.HH_DOC_CODE IN ('QSG', 'QSI') AND ISNULL(d.isDell, 0) = 0
      AND d.PeriodDTBeg <= @dtEnd AND (d.PeriodDTEnd IS NULL OR d.PeriodDTEnd >= @dtBeg);
    SET @html_code = N'<html><body><h3>История стационара</h3><table border="1"><tr><th>Животное</th><th>Карта</th>'
        + N'<th>С</th><th>По</th></tr>' + ISNULL(@rows, N'') + N'</table></body></html>';
END
GO
