-- The receipt printing frame and the refund frame: the positions of a document on a receipt, the advance
-- tax, and the records of a sale, a deposit, a return of the unused balance and the refund of a bill.
-- Every record is made once: a second call for the same check id (or, for a refund, the same bill and
-- receipt) changes nothing; bill, payment and receipt row are written in one transaction.
IF OBJECT_ID(N'dbo.VV_SERVICES_IN_CHECK') IS NOT NULL
    DROP VIEW dbo.VV_SERVICES_IN_CHECK
GO
-- The services of a document that no bill holds yet, as receipt positions: the price, the discounted price
-- and the sum. A line with a discount in money (SKIDKA_SUM) sums to its price times its count rounded to
-- kopecks less that discount, as its bill does; otherwise the discounted price times the count, rounded
-- once (so that it may differ from the rounded price times the count). The register a line is sold
-- through rides along (idkkm).
CREATE VIEW dbo.VV_SERVICES_IN_CHECK
AS
SELECT s.IND_SERVICES AS nrow, COALESCE(s.docum_code, s.DOCCODE) AS DOCUM_CODE, v.NAME_SERVICE AS NameServices,
       CAST(s.PRICE AS money) AS SERVICE_PRICE,
       CAST(CASE WHEN s.SKIDKA_SUM IS NULL THEN ROUND(s.PRICE * (100 - ISNULL(s.SERVICE_PROCENT, 0)) / 100, 2)
                 WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN s.PRICE
                 ELSE ROUND((ROUND(s.PRICE * s.SERVICE_COUNT, 2) - s.SKIDKA_SUM) / s.SERVICE_COUNT, 2)
            END AS money) AS PriceW_Skidka,
       CAST(s.PRICE - CASE WHEN s.SKIDKA_SUM IS NULL THEN ROUND(s.PRICE * (100 - ISNULL(s.SERVICE_PROCENT, 0)) / 100, 2)
                           WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN s.PRICE
                           ELSE ROUND((ROUND(s.PRICE * s.SERVICE_COUNT, 2) - s.SKIDKA_SUM) / s.SERVICE_COUNT, 2)
                      END AS money) AS Price_Skidka,
       s.SERVICE_COUNT, ISNULL(s.SERVICE_PROCENT, 0) AS SERVICE_PROCENT,
       CAST(CASE WHEN s.SKIDKA_SUM IS NULL
                 THEN ROUND(s.PRICE * (100 - ISNULL(s.SERVICE_PROCENT, 0)) / 100 * ISNULL(s.SERVICE_COUNT, 0), 2)
                 ELSE ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) - s.SKIDKA_SUM END AS money) AS SUMMA,
       0 AS NalogProcent, s.idkkm
FROM dbo.AA_AA_CLIENT_SERVICE s
LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
WHERE s.IDBILL IS NULL
GO
IF OBJECT_ID(N'dbo.VV_MATERIALS_IN_CHECK') IS NOT NULL
    DROP VIEW dbo.VV_MATERIALS_IN_CHECK
GO
-- The materials of a materials document ("AP-...") as receipt positions, at the price list's price.
CREATE VIEW dbo.VV_MATERIALS_IN_CHECK
AS
SELECT m.ID_POSITION AS nrow, d.DOCUM_CODE, sm.NAME_MATERIAL AS NameServices, CAST(sm.PRICE AS money) AS SERVICE_PRICE,
       CAST(sm.PRICE AS money) AS PriceW_Skidka, CAST(0 AS money) AS Price_Skidka, m.COUNTS AS SERVICE_COUNT,
       0 AS SERVICE_PROCENT, CAST(ROUND(sm.PRICE * ISNULL(m.COUNTS, 0), 2) AS money) AS SUMMA, 0 AS NalogProcent
FROM dbo.AA_D_MATERDOCUMS m
INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = m.ID_DOCUM
LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
GO
-- The positions of a services document that go through one register: its lines without a bill bound to
-- that register.
IF OBJECT_ID(N'dbo.prsys_bill_kkm_listServicesOfDocumentForCheck') IS NOT NULL
    DROP PROCEDURE dbo.prsys_bill_kkm_listServicesOfDocumentForCheck
GO
CREATE PROCEDURE dbo.prsys_bill_kkm_listServicesOfDocumentForCheck
    @idglobal_Clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @idkkm uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.VV_SERVICES_IN_CHECK WHERE DOCUM_CODE = @docum_code AND idkkm = @idkkm ORDER BY nrow;
END
GO
IF OBJECT_ID(N'dbo.prsys_bill_kkm_getSummBillOfDocumentForCheck') IS NOT NULL
    DROP PROCEDURE dbo.prsys_bill_kkm_getSummBillOfDocumentForCheck
GO
CREATE PROCEDURE dbo.prsys_bill_kkm_getSummBillOfDocumentForCheck
    @idglobal_Clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @idkkm uniqueidentifier,
    @SummaBill money OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @SummaBill = SUM(SUMMA) FROM dbo.VV_SERVICES_IN_CHECK WHERE DOCUM_CODE = @docum_code AND idkkm = @idkkm;
END
GO
-- The tax type code of advance payments (deposits and their returns): VAT 20/120.
IF OBJECT_ID(N'dbo.fnsys_get_Avance_id_NdsTax') IS NOT NULL
    DROP FUNCTION dbo.fnsys_get_Avance_id_NdsTax
GO
CREATE FUNCTION dbo.fnsys_get_Avance_id_NdsTax ()
RETURNS int
AS
BEGIN
    RETURN 6;
END
GO
-- The kind of payment (sp_vidr) of a receipt's payment kind: 0 cash, 1 card, 2 the settlement account.
IF OBJECT_ID(N'dbo.fnsys_kkm_vidrOfKind') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_vidrOfKind
GO
CREATE FUNCTION dbo.fnsys_kkm_vidrOfKind (@kind int)
RETURNS uniqueidentifier
AS
BEGIN
    RETURN CASE @kind WHEN 0 THEN CAST('D8B8CD25-AF79-42AA-A6E1-3C004F35E910' AS uniqueidentifier)
                      WHEN 1 THEN CAST('41740619-8817-4BB1-BE9B-A73D693B3D8E' AS uniqueidentifier)
                      WHEN 2 THEN CAST('D7B5244B-5F19-419D-A7CE-02AC213B3DBD' AS uniqueidentifier) END;
END
GO
-- The sale of a document: its bill with the positions sold, the payment and the receipt's row. A services
-- document's bill takes its lines without a bill (by register: only those bound to @idkkm), which then
-- carry the bill.
IF OBJECT_ID(N'dbo.pr_KKM_InsertNew') IS NOT NULL
    DROP PROCEDURE dbo.pr_KKM_InsertNew
GO
CREATE PROCEDURE dbo.pr_KKM_InsertNew
    @idcheck uniqueidentifier,
    @idkindoper int,
    @idclient nvarchar(50),
    @docum_code nvarchar(50),
    @idbill nvarchar(50),
    @idpay nvarchar(50),
    @idlink nvarchar(50),
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @iddoctor int,
    @idsvodbill nvarchar(50),
    @sumsale money,
    @sumpay money,
    @sumback money,
    @summa money,
    @mklog nvarchar(50),
    @idoper nvarchar(50),
    @idfilial int,
    @SNKKM nvarchar(50),
    @idSession uniqueidentifier,
    @idvidpay int,
    @idTerminal uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @isByKKM bit,
    @idkkm uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idcheck = @idcheck)
        RETURN;
    DECLARE @newbill int;
    BEGIN TRAN;
    INSERT INTO dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, DOCUM_CODE, idglobal_clinic, isDell,
                               gl_id_bill)
    VALUES (@idclient, @ncheck, @dtcheck, @summa, @docum_code, @idglobal_clinic, 0, NEWID());
    SET @newbill = SCOPE_IDENTITY();
    IF LEFT(@docum_code, 3) = 'AP-'
        INSERT INTO dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka,
                                             SERVICE_COUNT, SERVICE_PROCENT, SUMMA)
        SELECT @newbill, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka, SERVICE_COUNT,
               SERVICE_PROCENT, SUMMA
        FROM dbo.VV_MATERIALS_IN_CHECK WHERE DOCUM_CODE = @docum_code;
    ELSE
        INSERT INTO dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka,
                                             SERVICE_COUNT, SERVICE_PROCENT, SUMMA)
        SELECT @newbill, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka, SERVICE_COUNT,
               SERVICE_PROCENT, SUMMA
        FROM dbo.VV_SERVICES_IN_CHECK
        WHERE DOCUM_CODE = @docum_code AND (ISNULL(@isByKKM, 0) = 0 OR idkkm = @idkkm);
    IF LEFT(@docum_code, 3) <> 'AP-'
        UPDATE dbo.AA_AA_CLIENT_SERVICE SET IDBILL = @newbill
        WHERE COALESCE(docum_code, DOCCODE) = @docum_code AND IDBILL IS NULL
          AND (ISNULL(@isByKKM, 0) = 0 OR idkkm = @idkkm);
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, idcheck, ID_BILL, idglobal_Clinic)
    VALUES (@idclient, @dtcheck, 1, @summa, @mklog, dbo.fnsys_kkm_vidrOfKind(@idvidpay), @idcheck, @newbill,
            ISNULL(@idglobal_clinic, dbo.getClinicID()));
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, iddoctor, idbill, docum_code, sumsale, sumpay, sumback,
                               dtcheck, ncheck, SNKKM, idSession, idvidpay, mklog, idTerminal, idfilial,
                               idglobal_clinic, isByKKM, idkkm)
    VALUES (@idcheck, @idkindoper, @idclient, @iddoctor, @newbill, @docum_code, @sumsale, @sumpay, @sumback, @dtcheck,
            @ncheck, @SNKKM, @idSession, @idvidpay, @mklog, @idTerminal, @idfilial, @idglobal_clinic, @isByKKM,
            @idkkm);
    COMMIT;
END
GO
-- A deposit to the personal account: the payment and the receipt's row.
IF OBJECT_ID(N'dbo.pr_KKM_Insert') IS NOT NULL
    DROP PROCEDURE dbo.pr_KKM_Insert
GO
CREATE PROCEDURE dbo.pr_KKM_Insert
    @idcheck uniqueidentifier,
    @idkindoper int,
    @idclient nvarchar(50),
    @docum_code nvarchar(50),
    @idbill nvarchar(50),
    @idpay nvarchar(50),
    @idlink nvarchar(50),
    @dtcheck datetime,
    @ncheck nvarchar(50),
    @iddoctor int,
    @idsvodbill nvarchar(50),
    @sumsale money,
    @sumpay money,
    @sumback money,
    @summa money,
    @mklog nvarchar(50),
    @idTerminal uniqueidentifier,
    @idfilial int,
    @SNKKM nvarchar(50),
    @idSession uniqueidentifier,
    @idvidpay int
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idcheck = @idcheck)
        RETURN;
    BEGIN TRAN;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, idcheck, idglobal_Clinic)
    VALUES (@idclient, @dtcheck, 1, @summa, @mklog, dbo.fnsys_kkm_vidrOfKind(@idvidpay), @idcheck,
            dbo.getClinicID());
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, iddoctor, sumsale, sumpay, sumback, dtcheck, ncheck,
                               SNKKM, idSession, idvidpay, mklog, idTerminal, idfilial)
    VALUES (@idcheck, @idkindoper, @idclient, @iddoctor, @sumsale, @sumpay, @sumback, @dtcheck, @ncheck, @SNKKM,
            @idSession, @idvidpay, @mklog, @idTerminal, @idfilial);
    COMMIT;
END
GO
-- The return of the client's unused balance (idkindoper 2): the whole balance paid back by the kind
-- (1 cash, 2 card, 3 settlement account), once per check id; nothing to return is refused.
IF OBJECT_ID(N'dbo.ZQ_RETURN_REST_LT_TO_CLIENT') IS NOT NULL
    DROP PROCEDURE dbo.ZQ_RETURN_REST_LT_TO_CLIENT
GO
CREATE PROCEDURE dbo.ZQ_RETURN_REST_LT_TO_CLIENT
    @idcheck uniqueidentifier,
    @idclient nvarchar(50),
    @vidpay int,
    @isKassa int,
    @idSession uniqueidentifier,
    @dtcheck datetime,
    @iddoctor int,
    @ncheck nvarchar(50),
    @idfilial int
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idcheck = @idcheck)
        RETURN;
    DECLARE @rest money = dbo.fnsys_kkm_clientRest(@idclient);
    IF @rest <= 0
    BEGIN
        RAISERROR(N'Нет остатка на лицевом счёте клиента', 16, 1);
        RETURN;
    END
    BEGIN TRAN;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, idcheck, idglobal_Clinic)
    VALUES (@idclient, @dtcheck, 3, -@rest, dbo.fnsys_kkm_vidrOfKind(@vidpay - 1), @idcheck, dbo.getClinicID());
    INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, iddoctor, sumsale, sumpay, sumback, dtcheck, ncheck,
                               idSession, idvidpay, idfilial)
    VALUES (@idcheck, 2, @idclient, @iddoctor, -@rest, -@rest, 0, @dtcheck, @ncheck, @idSession, @vidpay - 1,
            @idfilial);
    COMMIT;
END
GO
-- The positions of a bill for its refund; a deleted bill has none.
IF OBJECT_ID(N'dbo.prsys_listServicesInBill_ForMoneyBack') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listServicesInBill_ForMoneyBack
GO
CREATE PROCEDURE dbo.prsys_listServicesInBill_ForMoneyBack
    @idBill int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.NameServices, p.SERVICE_COUNT, p.SERVICE_PROCENT, p.Price_Skidka, p.SERVICE_PRICE, p.PriceW_Skidka,
           p.SUMMA
    FROM dbo.AA_B_BILL_POSITIONS p
    INNER JOIN dbo.AA_B_BILL b ON b.ID_BILL = p.ID_BILL
    WHERE p.ID_BILL = @idBill AND ISNULL(b.isDell, 0) = 0
    ORDER BY p.nrow;
END
GO
-- The refund of a bill (idkindoper 3): the bill is deleted, its payments are given back by the kind
-- (0 cash, 1 card) and the receipt's row is written. A deleted bill is refused, unless it is the same
-- refund again (same bill, shift and receipt number), which changes nothing.
IF OBJECT_ID(N'dbo.ZQ_DELETE_BILL') IS NOT NULL
    DROP PROCEDURE dbo.ZQ_DELETE_BILL
GO
CREATE PROCEDURE dbo.ZQ_DELETE_BILL
    @ID_BILL int,
    @isKassa int,
    @idSession uniqueidentifier,
    @dtcheck datetime,
    @iddoctor int,
    @ncheck nvarchar(50),
    @idfilial int,
    @idvidpay int
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_B_BILL WHERE ID_BILL = @ID_BILL)
    BEGIN
        RAISERROR(N'Счёт не найден', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_B_BILL WHERE ID_BILL = @ID_BILL AND ISNULL(isDell, 0) = 1)
    BEGIN
        IF EXISTS (SELECT 1 FROM dbo.AA_MKASSA WHERE idbill = @ID_BILL AND idkindoper = 3 AND ncheck = @ncheck
                   AND idSession = @idSession)
            RETURN;
        RAISERROR(N'Счёт уже удалён', 16, 1);
        RETURN;
    END
    -- without a refund receipt a bill paid through the register stays
    IF ISNULL(@isKassa, 0) = 0 AND EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE ID_BILL = @ID_BILL AND idcheck IS NOT NULL
                                             AND VL > 0)
    BEGIN
        RAISERROR(N'Счёт оплачен через ККМ: удаление только с возвратом', 16, 1);
        RETURN;
    END
    DECLARE @idclient nvarchar(50), @docum nvarchar(50), @sum money;
    SELECT @idclient = ID_CLIENTA, @docum = DOCUM_CODE FROM dbo.AA_B_BILL WHERE ID_BILL = @ID_BILL;
    SELECT @sum = ISNULL(SUM(SUMMA), 0) FROM dbo.AA_B_BILL_POSITIONS WHERE ID_BILL = @ID_BILL;
    BEGIN TRAN;
    UPDATE dbo.AA_B_BILL SET isDell = 1 WHERE ID_BILL = @ID_BILL;
    INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, ID_BILL, idPayBack, idglobal_Clinic)
    SELECT p.ID_CLIENTA, @dtcheck, 2, -p.VL, dbo.fnsys_kkm_vidrOfKind(@idvidpay), p.ID_BILL, p.ID_PAY,
           ISNULL(p.idglobal_Clinic, dbo.getClinicID())
    FROM dbo.AA_B_PAYS p
    WHERE p.ID_BILL = @ID_BILL AND p.VL > 0
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_B_PAYS r WHERE r.idPayBack = p.ID_PAY);
    IF ISNULL(@isKassa, 0) <> 0
        INSERT INTO dbo.AA_MKASSA (idcheck, idkindoper, idclient, iddoctor, idbill, docum_code, sumsale, sumpay, sumback,
                                   dtcheck, ncheck, idSession, idvidpay, idfilial)
        VALUES (NEWID(), 3, @idclient, @iddoctor, @ID_BILL, @docum, @sum, @sum, 0, @dtcheck, @ncheck, @idSession,
                @idvidpay, @idfilial);
    COMMIT;
END
GO
