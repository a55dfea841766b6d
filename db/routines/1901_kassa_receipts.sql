-- Receipts of payment links, paybacks of a client's balance and of an unspent advance. Every record is
-- made once: a second call for the same link, check or payment changes nothing.
IF OBJECT_ID(N'dbo.fnsys_kkm_clientRest') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_clientRest
GO
-- The balance of a client: payments less the bills not deleted.
CREATE FUNCTION dbo.fnsys_kkm_clientRest (@idclienta nvarchar(50))
RETURNS money
AS
BEGIN
    RETURN ISNULL((SELECT SUM(VL) FROM dbo.AA_B_PAYS WHERE ID_CLIENTA = @idclienta), 0)
         - ISNULL((SELECT SUM(SUMMA) FROM dbo.AA_B_BILL WHERE ID_CLIENTA = @idclienta AND ISNULL(isDell, 0) = 0), 0);
END
GO
IF OBJECT_ID(N'dbo.fnsys_checkCanCreateCheck') IS NOT NULL
    DROP FUNCTION dbo.fnsys_checkCanCreateCheck
GO
CREATE FUNCTION dbo.fnsys_checkCanCreateCheck (@idlink uniqueidentifier, @idglobal_Clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_PAY_LINKS WHERE idlink = @idlink AND idglobal_clinic = @idglobal_Clinic
                   AND isPaid = 1)
        RETURN 0;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 10)
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.fnsys_checkCanReturnCheck') IS NOT NULL
    DROP FUNCTION dbo.fnsys_checkCanReturnCheck
GO
CREATE FUNCTION dbo.fnsys_checkCanReturnCheck (@idlink uniqueidentifier, @idglobal_Clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 10)
        RETURN 0;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 11)
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_printCheckBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_printCheckBills
GO
CREATE PROCEDURE dbo.prsys_kiosk_printCheckBills
    @idLink uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.NameService, p.PriceW_Skidka, p.CountService, p.summa, p.id_LIBFPTR_PARAM_TAX_TYPE
    FROM dbo.AA_PAY_LINK_POSITIONS p
    WHERE p.idlink = @idLink
    ORDER BY p.nrow;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_getPaysOfCheckForLinkBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_getPaysOfCheckForLinkBill
GO
CREATE PROCEDURE dbo.prsys_kiosk_getPaysOfCheckForLinkBill
    @idlink uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @idOperation int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idvidr) + '}' AS idvidr, VL, isPrepaid
    FROM dbo.AA_PAY_LINK_PAYS WHERE idlink = @idlink
    ORDER BY nrow;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_getCardData_byIdLinkBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_getCardData_byIdLinkBill
GO
CREATE PROCEDURE dbo.prsys_kiosk_getCardData_byIdLinkBill
    @idLink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DiscountCard, AmbCard FROM dbo.AA_PAY_LINKS WHERE idlink = @idLink;
END
GO
-- The sale receipt of a paid link (idkindoper 10); once per link.
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_prepay_makeCheckKKM') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_prepay_makeCheckKKM
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_prepay_makeCheckKKM
    @idlink uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @iddoctor int,
    @SNKKM nvarchar(50),
    @idSessionKKM uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 10)
        RETURN;
    DECLARE @sum money;
    SELECT @sum = ISNULL(SUM(summa), 0) FROM dbo.AA_PAY_LINK_POSITIONS WHERE idlink = @idlink;
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, idbill, idlink, sumsale, sumpay, sumback, dtcheck,
                               ncheck, SNKKM, idSession, iddoctor)
    SELECT NEWID(), 10, ID_CLIENTA, ID_BILL, idlink, @sum, @sum, 0, @dtcheck, @ncheck, @SNKKM, @idSessionKKM,
           @iddoctor
    FROM dbo.AA_PAY_LINKS WHERE idlink = @idlink;
END
GO
-- The return receipt of a link (idkindoper 11): once per link; every bill of the link is deleted and its
-- payments given back.
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_moneyBackReturnBill_makeCheckKKM') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_moneyBackReturnBill_makeCheckKKM
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_moneyBackReturnBill_makeCheckKKM
    @idlink uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @iddoctor int,
    @SNKKM nvarchar(50),
    @idSessionKKM uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idlink = @idlink AND idkindoper = 11)
        RETURN;
    DECLARE @sum money, @idbill int, @idclienta nvarchar(50);
    SELECT @sum = ISNULL(SUM(summa), 0) FROM dbo.AA_PAY_LINK_POSITIONS WHERE idlink = @idlink;
    SELECT @idbill = ID_BILL, @idclienta = ID_CLIENTA FROM dbo.AA_PAY_LINKS WHERE idlink = @idlink;
    BEGIN TRAN;
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, idbill, idlink, sumsale, sumpay, sumback, dtcheck,
                               ncheck, SNKKM, idSession, iddoctor)
    VALUES (NEWID(), 11, @idclienta, @idbill, @idlink, @sum, @sum, 0, @dtcheck, @ncheck, @SNKKM, @idSessionKKM,
            @iddoctor);
    UPDATE dbo.AA_B_BILL SET isDell = 1 WHERE ID_BILL = @idbill OR idLink = @idlink;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, ID_BILL, idvidr, idglobal_Clinic)
    SELECT @idclienta, @dtcheck, 2, -VL, @idbill, idvidr, ISNULL(@idglobal_clinic, dbo.getClinicID())
    FROM dbo.AA_PAY_LINK_PAYS WHERE idlink = @idlink;
    COMMIT;
END
GO
-- May the balance be paid back: a positive sum not above the client's balance.
IF OBJECT_ID(N'dbo.fnsys_kkm_canReturnLS') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_canReturnLS
GO
CREATE FUNCTION dbo.fnsys_kkm_canReturnLS (@idclienta nvarchar(50), @SummaPay money)
RETURNS bit
AS
BEGIN
    IF @SummaPay <= 0 OR @SummaPay > dbo.fnsys_kkm_clientRest(@idclienta)
        RETURN 0;
    RETURN 1;
END
GO
-- May the advance payment be given back: it exists, is positive and was not given back before.
IF OBJECT_ID(N'dbo.fnsys_kkm_canReturnPrepaid') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_canReturnPrepaid
GO
CREATE FUNCTION dbo.fnsys_kkm_canReturnPrepaid (@idpay int)
RETURNS bit
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE ID_PAY = @idpay AND VL > 0)
        RETURN 0;
    IF EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE idPayBack = @idpay)
        RETURN 0;
    RETURN 1;
END
GO
-- The payback of a client's balance: a negative payment and the receipt's row, once per check id.
IF OBJECT_ID(N'dbo.prsys_kkm_pays_ReturnLS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_pays_ReturnLS
GO
CREATE PROCEDURE dbo.prsys_kkm_pays_ReturnLS
    @idClienta nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @idBankTerminal uniqueidentifier,
    @SummaPay money,
    @idvidpay uniqueidentifier,
    @userLog nvarchar(50),
    @idSession uniqueidentifier,
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @SNKKM nvarchar(50),
    @idcheck uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idcheck = @idcheck)
        RETURN;
    IF dbo.fnsys_kkm_canReturnLS(@idClienta, @SummaPay) = 0
    BEGIN
        RAISERROR(N'Сумма возврата больше остатка на лицевом счёте', 16, 1);
        RETURN;
    END
    BEGIN TRAN;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, idcheck, idglobal_Clinic)
    VALUES (@idClienta, @dtcheck, 3, -@SummaPay, @userLog, @idvidpay, @idcheck,
            ISNULL(@idglobal_clinic, dbo.getClinicID()));
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, sumsale, sumpay, sumback, dtcheck, ncheck, SNKKM,
                               idSession, mklog, idTerminal)
    VALUES (@idcheck, 4, @idClienta, @SummaPay, @SummaPay, 0, @dtcheck, @ncheck, @SNKKM, @idSession, @userLog,
            @idBankTerminal);
    COMMIT;
END
GO
-- The return of an unspent advance payment: its negative twin, the advance marked returned and the
-- receipt's row, once per payment.
IF OBJECT_ID(N'dbo.prsys_kkm_pays_prepaidReturn') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_pays_prepaidReturn
GO
CREATE PROCEDURE dbo.prsys_kkm_pays_prepaidReturn
    @idglobal_clinic uniqueidentifier,
    @idpay int,
    @userLog nvarchar(50),
    @idSession uniqueidentifier,
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @SNKKM nvarchar(50),
    @idcheck uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idcheck = @idcheck)
        RETURN;
    IF dbo.fnsys_kkm_canReturnPrepaid(@idpay) = 0
    BEGIN
        RAISERROR(N'Аванс уже возвращён', 16, 1);
        RETURN;
    END
    DECLARE @sum money, @idclienta nvarchar(50);
    SELECT @sum = VL, @idclienta = ID_CLIENTA FROM dbo.AA_B_PAYS WHERE ID_PAY = @idpay;
    BEGIN TRAN;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, idcheck, idPayBack, idglobal_Clinic)
    SELECT ID_CLIENTA, @dtcheck, 3, -VL, @userLog, idvidr, @idcheck, @idpay,
           COALESCE(idglobal_Clinic, @idglobal_clinic, dbo.getClinicID())
    FROM dbo.AA_B_PAYS WHERE ID_PAY = @idpay;
    UPDATE dbo.AA_B_PAYS SET isReturnPrepaid = 1 WHERE ID_PAY = @idpay;
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, idpay, sumsale, sumpay, sumback, dtcheck, ncheck, SNKKM,
                               idSession, mklog)
    VALUES (@idcheck, 5, @idclienta, @idpay, @sum, @sum, 0, @dtcheck, @ncheck, @SNKKM, @idSession, @userLog);
    COMMIT;
END
GO
