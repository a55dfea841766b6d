-- The summary payment of a card's open bills: the lists of its frame, and the clinic web service's own
-- side of "bills.details" and "bills.prepay" (the sum of the open bills, and the payment link with its
-- positions and payments).
-- The terminals of the clinic come from prsys_admin_listTerminals (2142_clinics.sql).
IF OBJECT_ID(N'dbo.prsys_admin_kkmKvoList') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_kkmKvoList
GO
CREATE PROCEDURE dbo.prsys_admin_kkmKvoList
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idkkm) + '}' AS idkkm, kkm_discribtion FROM dbo.AA_LISTKASS
    WHERE idglobal_clinic = @idglobal_clinic AND ISNULL(isDell, 0) = 0
    ORDER BY kkm_discribtion;
END
GO
-- What is still to pay on a bill: its sum less its payments.
IF OBJECT_ID(N'dbo.fnsys_websvc_billRest') IS NOT NULL
    DROP FUNCTION dbo.fnsys_websvc_billRest
GO
CREATE FUNCTION dbo.fnsys_websvc_billRest (@idbill int)
RETURNS money
AS
BEGIN
    RETURN ISNULL((SELECT SUMMA FROM dbo.AA_B_BILL WHERE ID_BILL = @idbill), 0)
         - ISNULL((SELECT SUM(VL) FROM dbo.AA_B_PAYS WHERE ID_BILL = @idbill), 0);
END
GO
-- The open bills of a card (not deleted, in no summary bill, not paid in full), oldest first, with what
-- is left to pay on each.
IF OBJECT_ID(N'dbo.prsys_websvc_bills_openBills') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_bills_openBills
GO
CREATE PROCEDURE dbo.prsys_websvc_bills_openBills
    @idcard nvarchar(50),
    @idclinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CONVERT(nvarchar(36), gl_id_bill) AS glidbill, dbo.fnsys_websvc_billRest(ID_BILL) AS rest
    FROM dbo.AA_B_BILL
    WHERE ID_CLIENTA = @idcard AND ISNULL(isDell, 0) = 0 AND idLink IS NULL AND gl_id_bill IS NOT NULL
      AND (idglobal_clinic IS NULL OR idglobal_clinic = @idclinic) AND dbo.fnsys_websvc_billRest(ID_BILL) > 0
    ORDER BY DATE_BILL, ID_BILL;
END
GO
-- The balance of a card and the advance it may spend on bills of this sum: what it had before the
-- bills, at most the sum.
IF OBJECT_ID(N'dbo.prsys_websvc_bills_rest') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_bills_rest
GO
CREATE PROCEDURE dbo.prsys_websvc_bills_rest
    @idcard nvarchar(50),
    @sumBills money
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rest money = dbo.fnsys_kkm_clientRest(@idcard);
    DECLARE @imprest money = @rest + @sumBills;
    IF @imprest > @sumBills SET @imprest = @sumBills;
    IF @imprest < 0 SET @imprest = 0;
    SELECT @rest AS lsrest, @imprest AS imprest;
END
GO
-- The payment of bills as one summary bill by the clinic web service: the request's params as they came
-- ({"bills": [{"glidbill": ...}, ...], "pays": {"sumcash", "sumcard", "idterminal", "sumprepays"},
-- "iduser", "idcard", "idclinic"}). The bills must be open and the parts must pay them exactly; then the
-- link with the bills' positions, its payments (the advance part marked as such), a payment of the card
-- per cash and card part, and the bills put into the link, all or nothing.
IF OBJECT_ID(N'dbo.prsys_websvc_bills_prepay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_bills_prepay
GO
CREATE PROCEDURE dbo.prsys_websvc_bills_prepay
    @params nvarchar(max),
    @idlink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @idcard nvarchar(50) = JSON_VALUE(@params, '$.idcard');
    DECLARE @idclinic uniqueidentifier = TRY_CONVERT(uniqueidentifier, JSON_VALUE(@params, '$.idclinic'));
    DECLARE @iduser int = TRY_CONVERT(int, JSON_VALUE(@params, '$.iduser'));
    DECLARE @cash money = ISNULL(TRY_CONVERT(money, JSON_VALUE(@params, '$.pays.sumcash')), 0);
    DECLARE @card money = ISNULL(TRY_CONVERT(money, JSON_VALUE(@params, '$.pays.sumcard')), 0);
    DECLARE @prepaid money = ISNULL(TRY_CONVERT(money, JSON_VALUE(@params, '$.pays.sumprepays')), 0);
    DECLARE @terminal uniqueidentifier = TRY_CONVERT(uniqueidentifier, JSON_VALUE(@params, '$.pays.idterminal'));
    DECLARE @bills TABLE (nb int, ID_BILL int NULL, rest money NULL);
    INSERT INTO @bills (nb, ID_BILL, rest)
    SELECT CAST(j.[key] AS int), b.ID_BILL, dbo.fnsys_websvc_billRest(b.ID_BILL)
    FROM OPENJSON(@params, '$.bills') j
    LEFT JOIN dbo.AA_B_BILL b ON b.gl_id_bill = TRY_CONVERT(uniqueidentifier, JSON_VALUE(j.[value], '$.glidbill'))
        AND b.ID_CLIENTA = @idcard AND ISNULL(b.isDell, 0) = 0 AND b.idLink IS NULL;
    IF @idcard IS NULL OR @idclinic IS NULL OR NOT EXISTS (SELECT 1 FROM @bills)
    BEGIN
        RAISERROR(N'Нет счетов для оплаты', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM @bills WHERE ID_BILL IS NULL OR rest <= 0)
    BEGIN
        RAISERROR(N'Счет уже оплачен или не найден', 16, 1);
        RETURN;
    END
    IF @cash < 0 OR @card < 0 OR @prepaid < 0 OR @cash + @card + @prepaid <> (SELECT SUM(rest) FROM @bills)
    BEGIN
        RAISERROR(N'Сумма оплаты не равна сумме счетов', 16, 1);
        RETURN;
    END
    IF @prepaid > 0 AND @prepaid > dbo.fnsys_kkm_clientRest(@idcard) + (SELECT SUM(rest) FROM @bills)
    BEGIN
        RAISERROR(N'Аванса клиента недостаточно', 16, 1);
        RETURN;
    END
    DECLARE @first int = (SELECT TOP 1 ID_BILL FROM @bills ORDER BY nb);
    DECLARE @now datetime = GETDATE();
    DECLARE @login nvarchar(50) = (SELECT TOP 1 mklog FROM dbo.mkuser WHERE IDDoctor = @iduser);
    BEGIN TRAN;
    INSERT INTO dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, DiscountCard, AmbCard)
    VALUES (@idlink, @idclinic, @idcard, @first, 1, NULL, @idcard);
    INSERT INTO dbo.AA_PAY_LINK_POSITIONS (idlink, nrow, NameService, PriceW_Skidka, CountService, summa,
                                           id_LIBFPTR_PARAM_TAX_TYPE)
    SELECT @idlink, ROW_NUMBER() OVER (ORDER BY b.nb, p.nrow), p.NameServices, p.PriceW_Skidka,
           CAST(p.SERVICE_COUNT AS int), p.SUMMA, 0
    FROM @bills b JOIN dbo.AA_B_BILL_POSITIONS p ON p.ID_BILL = b.ID_BILL;
    INSERT INTO dbo.AA_PAY_LINK_PAYS (idlink, nrow, idvidr, VL, isPrepaid)
    SELECT @idlink, ROW_NUMBER() OVER (ORDER BY k.n), k.idvidr, k.VL, k.isPrepaid
    FROM (VALUES (1, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', @cash, 0),
                 (2, '41740619-8817-4BB1-BE9B-A73D693B3D8E', @card, 0),
                 (3, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', @prepaid, 1)) k (n, idvidr, VL, isPrepaid)
    WHERE k.VL > 0;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, ID_BILL, idLink, IDKASSA, IDDOCTOR,
                               idglobal_Clinic)
    SELECT @idcard, @now, 1, k.VL, @login, k.idvidr, @first, @idlink, k.terminal, @iduser, @idclinic
    FROM (VALUES (1, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', @cash, NULL),
                 (2, '41740619-8817-4BB1-BE9B-A73D693B3D8E', @card, @terminal)) k (n, idvidr, VL, terminal)
    WHERE k.VL > 0;
    UPDATE dbo.AA_B_BILL SET idLink = @idlink WHERE ID_BILL IN (SELECT ID_BILL FROM @bills);
    COMMIT;
    SELECT CONVERT(nvarchar(36), @idlink) AS idlink;
END
GO
-- The bill as the clinic web service prints it: its header and its positions.
IF OBJECT_ID(N'dbo.prsys_websvc_billprint') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_billprint
GO
CREATE PROCEDURE dbo.prsys_websvc_billprint
    @glidbill uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT b.NOMBER_BILL, b.DATE_BILL, b.SUMMA, b.ID_CLIENTA, p.nrow, p.NameServices, p.SERVICE_COUNT, p.SUMMA AS sumRow
    FROM dbo.AA_B_BILL b LEFT JOIN dbo.AA_B_BILL_POSITIONS p ON p.ID_BILL = b.ID_BILL
    WHERE b.gl_id_bill = @glidbill
    ORDER BY p.nrow;
END
GO
