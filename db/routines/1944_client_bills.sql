-- The bills of a client as the card lists them (every bill with its marks, and the total per animal card),
-- the bills of one animal card and the summary acts of a card's bills for a period.
IF OBJECT_ID(N'dbo.prsys_kata_listBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kata_listBills
GO
CREATE PROCEDURE dbo.prsys_kata_listBills
    @idClienta nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT b.ID_BILL, b.gl_id_bill, b.DOCUM_CODE, b.DATE_BILL, b.NOMBER_BILL, b.SUMMA AS SUMMA_BILL, b.TaxValue,
           b.TaxSum, u.NameDoc AS USER_NAME, d.IDKART, p.SHORTNAME AS PetInfo, b.idSvodReport,
           CAST(ISNULL(b.isDell, 0) AS bit) AS IsDell, b.id_sost_SBP, b.idLink AS idlink,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_B_PAYS y WHERE y.ID_BILL = b.ID_BILL AND y.idcheck IS NOT NULL)
                     THEN 1 ELSE 0 END AS bit) AS hCheck,
           N'' AS xSGS, N'' AS SGS, N'' AS SGSsbp, N'' AS SGSLink, N'' AS SGS3
    FROM dbo.AA_B_BILL b
    LEFT JOIN dbo.HH_HISTORY_DOCUMENTS d ON d.DOCUM_CODE = b.DOCUM_CODE
    LEFT JOIN dbo.Pacients p ON p.IDKART = d.IDKART
    LEFT JOIN dbo.mkuser u ON u.IDDoctor = b.IDDOCTOR
    WHERE b.ID_CLIENTA = @idClienta AND (b.idglobal_clinic IS NULL OR b.idglobal_clinic = @idglobal_Clinic)
    ORDER BY b.DATE_BILL, b.ID_BILL;
END
GO
IF OBJECT_ID(N'dbo.prsys_kata_listGroupBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kata_listGroupBills
GO
CREATE PROCEDURE dbo.prsys_kata_listGroupBills
    @idClienta nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.IDKART AS IDKArt, MAX(p.SHORTNAME) AS PetInfo, SUM(b.SUMMA) AS sumbills, N'' AS SGS
    FROM dbo.AA_B_BILL b
    JOIN dbo.HH_HISTORY_DOCUMENTS d ON d.DOCUM_CODE = b.DOCUM_CODE
    LEFT JOIN dbo.Pacients p ON p.IDKART = d.IDKART
    WHERE b.ID_CLIENTA = @idClienta AND (b.idglobal_clinic IS NULL OR b.idglobal_clinic = @idglobal_Clinic)
      AND ISNULL(b.isDell, 0) = 0
    GROUP BY d.IDKART
    ORDER BY d.IDKART;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_ListBillsOfKarta') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_ListBillsOfKarta
GO
CREATE PROCEDURE dbo.prsys_karta_ListBillsOfKarta
    @idkart_p nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(0 AS bit) AS isChecked, b.DATE_BILL AS Date_bill, b.SUMMA AS SUMMA_BILL, b.DATE_BILL AS dtlch,
           b.DOCUM_CODE, b.ID_BILL
    FROM dbo.AA_B_BILL b
    JOIN dbo.HH_HISTORY_DOCUMENTS d ON d.DOCUM_CODE = b.DOCUM_CODE
    WHERE d.IDKART = @idkart_p AND (b.idglobal_clinic IS NULL OR b.idglobal_clinic = @idglobal_Clinic)
      AND ISNULL(b.isDell, 0) = 0
    ORDER BY b.DATE_BILL, b.ID_BILL;
END
GO
-- The summary act of a card's bills made between the two moments (both included).
IF OBJECT_ID(N'dbo.fnsys_karta_HTML_ActBills') IS NOT NULL
    DROP FUNCTION dbo.fnsys_karta_HTML_ActBills
GO
CREATE FUNCTION dbo.fnsys_karta_HTML_ActBills (@title nvarchar(100), @idKart nvarchar(50),
                                               @idglobal_Clinic uniqueidentifier, @dtBeg datetime, @dtEnd datetime)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @count int, @sum money;
    SELECT @count = COUNT(*), @sum = ISNULL(SUM(b.SUMMA), 0)
    FROM dbo.AA_B_BILL b
    JOIN dbo.HH_HISTORY_DOCUMENTS d ON d.DOCUM_CODE = b.DOCUM_CODE
    WHERE d.IDKART = @idKart AND (b.idglobal_clinic IS NULL OR b.idglobal_clinic = @idglobal_Clinic)
      AND ISNULL(b.isDell, 0) = 0 AND b.DATE_BILL >= @dtBeg AND b.DATE_BILL <= @dtEnd;
    RETURN N'<html><body><h1>' + @title + N'</h1><p id="card">' + @idKart + N'</p><p id="period">'
         + CONVERT(nvarchar(19), @dtBeg, 120) + N' - ' + CONVERT(nvarchar(19), @dtEnd, 120) + N'</p><p id="bills">'
         + CAST(@count AS nvarchar(10)) + N'</p><p id="sum">' + CAST(@sum AS nvarchar(30)) + N'</p></body></html>';
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_HTML_ActBillsKvoServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_HTML_ActBillsKvoServices
GO
CREATE PROCEDURE dbo.prsys_karta_HTML_ActBillsKvoServices
    @idKart nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @dtBeg datetime,
    @dtEnd datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_karta_HTML_ActBills(N'Сводный акт выполненных работ (ветуслуги)', @idKart, @idglobal_Clinic,
                                         @dtBeg, @dtEnd) AS html;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_HTML_ActBillsLaboration') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_HTML_ActBillsLaboration
GO
CREATE PROCEDURE dbo.prsys_karta_HTML_ActBillsLaboration
    @idKart nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @dtBeg datetime,
    @dtEnd datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dbo.fnsys_karta_HTML_ActBills(N'Сводный акт выполненных работ (лаборатория)', @idKart, @idglobal_Clinic,
                                         @dtBeg, @dtEnd) AS html;
END
GO
