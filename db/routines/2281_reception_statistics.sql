-- The reception's statistics: the menu, the services rendered in the clinic's bills of a period (each,
-- by service, by doctor, with a search by the service's name) and the chart pages.
IF OBJECT_ID(N'dbo.treeFn_alfa_config_MenuItems_statistica') IS NOT NULL
    DROP FUNCTION dbo.treeFn_alfa_config_MenuItems_statistica
GO
CREATE FUNCTION dbo.treeFn_alfa_config_MenuItems_statistica ()
RETURNS TABLE
AS
RETURN (SELECT idMenuItem, idMenuItem_p, nameMenuItem, idPosition FROM dbo.cfg_alfa_config_MenuItems_statistica)
GO
IF OBJECT_ID(N'dbo.fn_statist_servicesWithDoctors') IS NOT NULL
    DROP FUNCTION dbo.fn_statist_servicesWithDoctors
GO
-- The services of the clinic's bills of the period with the document's doctor; the cost split into work,
-- materials and services of other organisations by the price list.
CREATE FUNCTION dbo.fn_statist_servicesWithDoctors (@dtBeg datetime, @dtEnd datetime, @idglobal_Clinic uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT b.DATE_BILL, u.NameDoc, v.NameServices, g.NameServices AS NameGroup,
           s.SERVICE_COUNT * (ISNULL(v.PRICE, 0) + ISNULL(v.PRICE_MAT, 0) + ISNULL(v.PriceOther, 0)) AS Stoim_all,
           s.SERVICE_COUNT * ISNULL(v.PRICE, 0) AS Stoim_Wrk, s.SERVICE_COUNT * ISNULL(v.PRICE_MAT, 0) AS Stoim_mat,
           s.SERVICE_COUNT * ISNULL(v.PriceOther, 0) AS Stoim_other
    FROM dbo.repl_AA_B_BILL b
    JOIN dbo.repl_AA_AA_CLIENT_SERVICE s ON s.idglobal_clinic = b.idglobal_clinic AND s.docum_code = b.docum_code
    JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = v.ID_SVC_SERVICES_P
    LEFT JOIN dbo.repl_hh_history_documents d ON d.idglobal_clinic = b.idglobal_clinic AND d.docum_code = b.docum_code
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = d.idglobal_clinic AND u.IDDoctor = d.iddoctor
    WHERE b.idglobal_clinic = @idglobal_Clinic AND b.DATE_BILL BETWEEN @dtBeg AND @dtEnd AND ISNULL(b.isDell, 0) = 0
)
GO
IF OBJECT_ID(N'dbo.prsys_statist_listServicesWithDoctors') IS NOT NULL
    DROP PROCEDURE dbo.prsys_statist_listServicesWithDoctors
GO
CREATE PROCEDURE dbo.prsys_statist_listServicesWithDoctors @dtBeg datetime, @dtEnd datetime,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.fn_statist_servicesWithDoctors(@dtBeg, @dtEnd, @idglobal_Clinic) ORDER BY DATE_BILL, NameServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_statist_listServicesWithDoctors_GroupByServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_statist_listServicesWithDoctors_GroupByServices
GO
CREATE PROCEDURE dbo.prsys_statist_listServicesWithDoctors_GroupByServices @dtBeg datetime, @dtEnd datetime,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT NameServices, SUM(Stoim_all) AS Sum_Stoim_all, SUM(Stoim_Wrk) AS Sum_Stoim_Wrk, SUM(Stoim_mat) AS Sum_Stoim_mat,
           SUM(Stoim_other) AS Sum_Stoim_other
    FROM dbo.fn_statist_servicesWithDoctors(@dtBeg, @dtEnd, @idglobal_Clinic) GROUP BY NameServices ORDER BY NameServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_statist_listServicesWithDoctors_GroupByDoctors') IS NOT NULL
    DROP PROCEDURE dbo.prsys_statist_listServicesWithDoctors_GroupByDoctors
GO
CREATE PROCEDURE dbo.prsys_statist_listServicesWithDoctors_GroupByDoctors @dtBeg datetime, @dtEnd datetime,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT NameDoc, SUM(Stoim_all) AS Sum_Stoim_all, SUM(Stoim_Wrk) AS Sum_Stoim_Wrk, SUM(Stoim_mat) AS Sum_Stoim_mat,
           SUM(Stoim_other) AS Sum_Stoim_other
    FROM dbo.fn_statist_servicesWithDoctors(@dtBeg, @dtEnd, @idglobal_Clinic) GROUP BY NameDoc ORDER BY NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_statist_listBillsAndServWithFindService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_statist_listBillsAndServWithFindService
GO
-- The same services, only those whose name holds the text (every one for an empty text).
CREATE PROCEDURE dbo.prsys_statist_listBillsAndServWithFindService @NameServiceLike nvarchar(150), @dtBeg datetime,
    @dtEnd datetime, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DATE_BILL, NameDoc, NameServices, Stoim_all, Stoim_Wrk, Stoim_mat, Stoim_other
    FROM dbo.fn_statist_servicesWithDoctors(@dtBeg, @dtEnd, @idglobal_Clinic)
    WHERE NameServices LIKE N'%' + ISNULL(@NameServiceLike, N'') + N'%'
    ORDER BY DATE_BILL, NameServices;
END
GO
IF OBJECT_ID(N'dbo.prsys_statist_html_ChartUniversal') IS NOT NULL
    DROP PROCEDURE dbo.prsys_statist_html_ChartUniversal
GO
-- The chart page of a statistics menu item: the clinic's payments of the period by day.
CREATE PROCEDURE dbo.prsys_statist_html_ChartUniversal @idPage uniqueidentifier, @dtbeg datetime, @dtend datetime,
    @idglobal_Clinic uniqueidentifier, @html_code nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @name nvarchar(150), @rows nvarchar(max) = N'';
    SELECT @name = nameMenuItem FROM dbo.cfg_alfa_config_MenuItems_statistica WHERE idMenuItem = @idPage;
    SELECT @rows = @rows + N'<tr><td>' + CONVERT(nvarchar(10), d, 104) + N'</td><td>' + CONVERT(nvarchar(30), s) + N'</td></tr>'
    FROM (SELECT CAST(DTP AS date) AS d, SUM(VL) AS s FROM dbo.AA_B_PAYS
          WHERE idglobal_Clinic = @idglobal_Clinic AND DTP BETWEEN @dtbeg AND @dtend GROUP BY CAST(DTP AS date)) x
    ORDER BY d;
    SET @html_code = N'<html><body><h1 id="chart">' + ISNULL(@name, N'Статистика') + N'</h1><p id="period">' +
                     CONVERT(nvarchar(10), @dtbeg, 104) + N' - ' + CONVERT(nvarchar(10), @dtend, 104) +
                     N'</p><table id="rows">' + @rows + N'</table></body></html>';
END
GO
