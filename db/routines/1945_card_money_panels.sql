-- The money panels of the client card: the summary bills of a card (links of bills paid together) with
-- their bills and payments, the undoing of a summary bill, and the bills a fast-payment link may pay.
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_ListSvodBills_ofKart') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_ListSvodBills_ofKart
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_ListSvodBills_ofKart
    @idKart nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT l.idlink,
           (SELECT MIN(y.DTP) FROM dbo.AA_B_PAYS y WHERE y.idLink = l.idlink) AS dtlink,
           ISNULL((SELECT SUM(y.VL) FROM dbo.AA_B_PAYS y WHERE y.idLink = l.idlink), 0) AS sumPays,
           ISNULL((SELECT SUM(b.SUMMA) FROM dbo.AA_B_BILL b WHERE b.idLink = l.idlink), 0) AS sumBills,
           (SELECT TOP 1 k.idcheck FROM dbo.AA_MKASSA k WHERE k.idlink = l.idlink AND k.idkindoper = 10) AS idcheck,
           (SELECT TOP 1 k.idcheck FROM dbo.AA_MKASSA k WHERE k.idlink = l.idlink AND k.idkindoper = 11) AS idcheckReturn,
           N'' AS SGS1, N'' AS SGS_idcheck, N'' AS SGS_idcheckReturn
    FROM dbo.AA_PAY_LINKS l
    WHERE l.ID_CLIENTA = @idKart AND l.idglobal_clinic = @idglobal_Clinic
    ORDER BY dtlink;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_ListBills_ofLinkBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_ListBills_ofLinkBills
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_ListBills_ofLinkBills
    @idLink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, (SELECT MIN(y.DTP) FROM dbo.AA_B_PAYS y WHERE y.idLink = @idLink) AS dtput,
           b.SUMMA AS sumBill, b.DATE_BILL, b.NOMBER_BILL, b.DOCUM_CODE, b.ID_BILL
    FROM dbo.AA_B_BILL b
    WHERE b.idLink = @idLink
    ORDER BY b.DATE_BILL, b.ID_BILL;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_ListPays_ofLinkBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_ListPays_ofLinkBills
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_ListPays_ofLinkBills
    @idLink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, y.DTP AS dtput, y.VL AS sumPay, v.namevidr AS namePayment, y.ID_PAY AS gl_id_pay,
           y.idLink AS idreclink
    FROM dbo.AA_B_PAYS y
    LEFT JOIN dbo.sp_vidr v ON v.idvidr = y.idvidr
    WHERE y.idLink = @idLink
    ORDER BY y.DTP, y.ID_PAY;
END
GO
-- Undoes a summary bill: its payments are deleted, its bills are free again, the link goes with its
-- positions and payments; all or nothing. A summary bill whose sale receipt was printed and not returned
-- stays.
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_kill_idlink') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_kill_idlink
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_kill_idlink
    @idlink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 10)
       AND NOT EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 11)
    BEGIN
        RAISERROR(N'По сводному счету напечатан чек', 16, 1);
        RETURN;
    END
    BEGIN TRAN;
    DELETE FROM dbo.AA_B_PAYS WHERE idLink = @idlink;
    UPDATE dbo.AA_B_BILL SET idLink = NULL WHERE idLink = @idlink;
    DELETE FROM dbo.AA_PAY_LINK_PAYS WHERE idlink = @idlink;
    DELETE FROM dbo.AA_PAY_LINK_POSITIONS WHERE idlink = @idlink;
    DELETE FROM dbo.AA_PAY_LINKS WHERE idlink = @idlink;
    COMMIT;
    SELECT 200 AS errcode;
END
GO
-- The payments of a summary bill become ordinary payments of the card.
IF OBJECT_ID(N'dbo.prsys_sbplink_unlinkPays') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sbplink_unlinkPays
GO
CREATE PROCEDURE dbo.prsys_sbplink_unlinkPays
    @idlink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_PAYS SET idLink = NULL WHERE idLink = @idlink;
    SELECT 200 AS errcode;
END
GO
-- The bills of a card a fast-payment link may pay: not deleted and not paid in full, none selected yet.
IF OBJECT_ID(N'dbo.prsys_kiosk_listBillsForPay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_listBillsForPay
GO
CREATE PROCEDURE dbo.prsys_kiosk_listBillsForPay
    @idKart nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, CAST(0 AS bit) AS isCheck, b.gl_id_bill, b.idLink AS idlink, b.DATE_BILL AS Date_bill,
           u.NameDoc AS nameAvtor, b.NOMBER_BILL AS Nomber_bill, b.SUMMA AS summa_bill
    FROM dbo.AA_B_BILL b
    LEFT JOIN dbo.mkuser u ON u.IDDoctor = b.IDDOCTOR
    WHERE b.ID_CLIENTA = @idKart AND (b.idglobal_clinic IS NULL OR b.idglobal_clinic = @idglobal_Clinic)
      AND ISNULL(b.isDell, 0) = 0 AND dbo.fnsys_websvc_billRest(b.ID_BILL) > 0
    ORDER BY b.DATE_BILL, b.ID_BILL;
END
GO
