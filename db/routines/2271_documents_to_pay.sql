-- The reception's documents to pay: the services of one document that no bill carries yet, and the
-- documents of a period that carry such services.
IF OBJECT_ID(N'dbo.fn_GetPRE_BillsSoder') IS NOT NULL
    DROP FUNCTION dbo.fn_GetPRE_BillsSoder
GO
-- The unbilled services of a document with their price after the discount (negative) or markup
-- (positive) percentage and their sum; the materials of a service are in its price.
CREATE FUNCTION dbo.fn_GetPRE_BillsSoder (@docum_code nvarchar(50))
RETURNS TABLE
AS
RETURN (
    SELECT s.IND_SERVICES, v.NAME_SERVICE AS NAMESODER, s.SERVICE_COUNT AS COUNTSODER, N'усл.' AS EDISM,
           s.PRICE, ISNULL(s.SERVICE_PROCENT, 0) AS SERVICE_PROCENT,
           CAST(s.PRICE * (100 + ISNULL(s.SERVICE_PROCENT, 0)) / 100 AS money) AS PRICE_WSK,
           CAST(s.PRICE * (100 + ISNULL(s.SERVICE_PROCENT, 0)) / 100 * ISNULL(s.SERVICE_COUNT, 0) AS money) AS SUMMA_SVC
    FROM dbo.AA_AA_CLIENT_SERVICE s
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    WHERE s.DOCCODE = @docum_code AND s.IDBILL IS NULL
)
GO
IF OBJECT_ID(N'dbo.prsys_reception_KartsForPay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_KartsForPay
GO
-- The documents of the period with unbilled services: the card, its owner and animal, the doctor of the
-- services, the document's sum (SR), the sum over every document of the client (SUMUSL) and the card's
-- latest state.
CREATE PROCEDURE dbo.prsys_reception_KartsForPay @dtbeg datetime, @dtend datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.DatDoc, d.IDKART AS IDKart_P, c.FAMIL AS ClientInfo, p.SHORTNAME AS PetInfo, d.DOCUM_CODE,
           d.DOCUM_CODE AS docum_code,
           (SELECT TOP 1 u.NameDoc FROM dbo.AA_AA_CLIENT_SERVICE s JOIN dbo.mkuser u ON u.IDDOCTOR = s.IDDoctor
            WHERE s.DOCCODE = d.DOCUM_CODE) AS NameDoc,
           (SELECT SUM(f.SUMMA_SVC) FROM dbo.fn_GetPRE_BillsSoder(d.DOCUM_CODE) f) AS SR,
           (SELECT CAST(SUM(s.PRICE * (100 + ISNULL(s.SERVICE_PROCENT, 0)) / 100 * ISNULL(s.SERVICE_COUNT, 0)) AS money)
            FROM dbo.AA_AA_CLIENT_SERVICE s JOIN dbo.HH_HISTORY_DOCUMENTS d2 ON d2.DOCUM_CODE = s.DOCCODE
            JOIN dbo.Pacients p2 ON p2.IDKART = d2.IDKART
            WHERE p2.ID_Client = p.ID_Client AND s.IDBILL IS NULL) AS SUMUSL,
           (SELECT TOP 1 k.IDSOST FROM dbo.HH_KART_SOST k WHERE k.IDKART = d.IDKART ORDER BY k.DT DESC, k.ID DESC) AS IDSOST,
           (SELECT TOP 1 k.TXTSOST FROM dbo.HH_KART_SOST k WHERE k.IDKART = d.IDKART ORDER BY k.DT DESC, k.ID DESC) AS txtsost
    FROM dbo.HH_HISTORY_DOCUMENTS d
    LEFT JOIN dbo.Pacients p ON p.IDKART = d.IDKART
    LEFT JOIN dbo.Clients c ON c.ID_Client = p.ID_Client
    WHERE d.DatDoc >= @dtbeg AND d.DatDoc <= @dtend
      AND EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE s WHERE s.DOCCODE = d.DOCUM_CODE AND s.IDBILL IS NULL)
    ORDER BY d.DatDoc;
END
GO
