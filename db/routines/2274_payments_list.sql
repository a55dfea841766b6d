-- The reception's list of payments: the client's full name of a card code and the totals of a period by
-- object (clinic or pharmacy), payment type, kind of payment document and terminal.
IF OBJECT_ID(N'dbo.fn_getClientFIONew') IS NOT NULL
    DROP FUNCTION dbo.fn_getClientFIONew
GO
CREATE FUNCTION dbo.fn_getClientFIONew (@id_client nvarchar(50))
RETURNS nvarchar(150)
AS
BEGIN
    RETURN (SELECT TOP 1 FAMIL FROM dbo.Clients WHERE ID_Client = @id_client);
END
GO
IF OBJECT_ID(N'dbo.prsys_reception_listPays') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_listPays
GO
-- Payments of the clinic in the period without a card code are no one's and not counted.
CREATE PROCEDURE dbo.prsys_reception_listPays @dtbeg datetime, @dtend datetime, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CASE WHEN A.ID_CLIENTA LIKE '99-%' THEN N'Аптека' ELSE N'Клиника' END AS Obj, V.namevidr AS nvidr,
           G.nkindpay, B.nkassa, SUM(A.VL) AS cnsum
    FROM dbo.AA_B_PAYS A
    LEFT JOIN dbo.AA_LISTKASS B ON B.idkassa = A.idkassa
    LEFT JOIN dbo.SPK_KINDPAY G ON G.idkindpay = A.IDKINDPAY
    LEFT JOIN dbo.sp_vidr V ON V.idvidr = A.idvidr
    WHERE A.DTP BETWEEN @dtbeg AND @dtend AND A.idglobal_Clinic = @idglobal_Clinic AND A.ID_CLIENTA IS NOT NULL
    GROUP BY CASE WHEN A.ID_CLIENTA LIKE '99-%' THEN N'Аптека' ELSE N'Клиника' END, V.namevidr, G.nkindpay, B.nkassa
    ORDER BY 1, 2, 3, 4;
END
GO
