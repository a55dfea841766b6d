-- Bill making from a visit document. Every bill takes only the document's lines that no bill holds yet
-- (a repeat bills nothing); its sum is the sum of those lines' totals (price times count rounded to
-- kopecks, less the line's discount); bill, lines and payment change in one transaction.
IF OBJECT_ID(N'dbo.fnsys_services_freeSumOfDocument') IS NOT NULL
    DROP FUNCTION dbo.fnsys_services_freeSumOfDocument
GO
CREATE FUNCTION dbo.fnsys_services_freeSumOfDocument (@docum_code nvarchar(50))
RETURNS money
AS
BEGIN
    RETURN (SELECT ISNULL(SUM(ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2) - ISNULL(SKIDKA_SUM, 0)), 0)
            FROM dbo.AA_AA_CLIENT_SERVICE WHERE docum_code = @docum_code AND IDBILL IS NULL);
END
GO
IF OBJECT_ID(N'dbo.prsys_services_makeBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_services_makeBill
GO
-- The bill of the document's free lines (none: nothing, @ID_BILL null); the caller holds the transaction.
CREATE PROCEDURE dbo.prsys_services_makeBill
    @ID_CLIENTA nvarchar(50),
    @DOCUM_CODE nvarchar(50),
    @NOMBER_BILL nvarchar(50),
    @DATE_BILL datetime,
    @idSvodBill nvarchar(50),
    @ID_BILL int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @ID_BILL = NULL;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE WHERE docum_code = @DOCUM_CODE AND IDBILL IS NULL)
        RETURN;
    INSERT INTO dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, DOCUM_CODE, idglobal_clinic, isDell, gl_id_bill,
                               SELFPAY, idSvodBill)
    VALUES (@ID_CLIENTA, @NOMBER_BILL, @DATE_BILL, dbo.fnsys_services_freeSumOfDocument(@DOCUM_CODE), @DOCUM_CODE,
            dbo.getClinicID(), 0, NEWID(), 0, @idSvodBill);
    SET @ID_BILL = SCOPE_IDENTITY();
    -- the bill's positions, as a receipt of the bill (and a summary bill of it) sells them
    INSERT INTO dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka,
                                         SERVICE_COUNT, SERVICE_PROCENT, SUMMA)
    SELECT @ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT,
           SUMMA
    FROM dbo.VV_SERVICES_IN_CHECK WHERE DOCUM_CODE = @DOCUM_CODE;
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET IDBILL = @ID_BILL WHERE docum_code = @DOCUM_CODE AND IDBILL IS NULL;
END
GO
IF OBJECT_ID(N'dbo.ZKW_MAKE_NEW_BILL') IS NOT NULL
    DROP PROCEDURE dbo.ZKW_MAKE_NEW_BILL
GO
-- A bill without payment.
CREATE PROCEDURE dbo.ZKW_MAKE_NEW_BILL
    @ID_CLIENTA nvarchar(50),
    @DOCUM_CODE nvarchar(50),
    @NOMBER_BILL nvarchar(50),
    @IDDOCTOR int,
    @IDUser int,
    @IDF int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @bill int;
    DECLARE @now datetime;
    SET @now = GETDATE();
    BEGIN TRANSACTION;
    EXEC dbo.prsys_services_makeBill @ID_CLIENTA, @DOCUM_CODE, @NOMBER_BILL, @now, NULL, @ID_BILL = @bill OUTPUT;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_ZKW_MAKE_NEW_BILL_DT_ofDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ZKW_MAKE_NEW_BILL_DT_ofDocument
GO
-- A bill without payment dated with the document (today when the document has no date).
CREATE PROCEDURE dbo.prsys_ZKW_MAKE_NEW_BILL_DT_ofDocument
    @idglobal_Clinic uniqueidentifier,
    @ID_CLIENTA nvarchar(50),
    @DOCUM_CODE nvarchar(19),
    @NOMBER_BILL nvarchar(50),
    @IDDOCTOR int,
    @IDUser int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @bill int;
    DECLARE @dt datetime;
    SELECT TOP 1 @dt = DatDoc FROM dbo.repl_hh_history_documents
    WHERE docum_code = @DOCUM_CODE AND idglobal_clinic = @idglobal_Clinic;
    IF @dt IS NULL
        SET @dt = GETDATE();
    BEGIN TRANSACTION;
    EXEC dbo.prsys_services_makeBill @ID_CLIENTA, @DOCUM_CODE, @NOMBER_BILL, @dt, NULL, @ID_BILL = @bill OUTPUT;
    COMMIT TRANSACTION;
    SELECT @bill AS ID_BILL; -- the caller opens the batch as a dataset
END
GO
IF OBJECT_ID(N'dbo.ZKW_MAKE_NEW_BILL_WITH_PAY') IS NOT NULL
    DROP PROCEDURE dbo.ZKW_MAKE_NEW_BILL_WITH_PAY
GO
-- A bill with its payment of the whole sum (kind 1 cash, 2 card) in one transaction; the number is the
-- clinic's next bill code after "Сч-".
CREATE PROCEDURE dbo.ZKW_MAKE_NEW_BILL_WITH_PAY
    @ID_CLIENTA nvarchar(50),
    @DOCUM_CODE nvarchar(50),
    @IDDOCTOR int,
    @IDUser int,
    @kind int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @bill int;
    DECLARE @now datetime;
    DECLARE @code nvarchar(150);
    DECLARE @clinic uniqueidentifier;
    DECLARE @nomber nvarchar(50);
    IF @kind NOT IN (1, 2)
    BEGIN
        RAISERROR(N'Неизвестный вид оплаты', 16, 1);
        RETURN;
    END
    SET @now = GETDATE();
    SET @clinic = dbo.getClinicID();
    BEGIN TRANSACTION;
    EXEC dbo.fnsys_GeneratorCode @clinic, N'AA_B_BILL', @genCode = @code OUTPUT;
    SET @nomber = N'Сч-' + @code;
    EXEC dbo.prsys_services_makeBill @ID_CLIENTA, @DOCUM_CODE, @nomber, @now, NULL, @ID_BILL = @bill OUTPUT;
    IF @bill IS NOT NULL
        INSERT INTO dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog, idvidr, ID_BILL, idglobal_Clinic)
        SELECT @ID_CLIENTA, @now, @kind - 1, SUMMA, CAST(@IDUser AS nvarchar(50)),
               CASE WHEN @kind = 1 THEN CAST('D8B8CD25-AF79-42AA-A6E1-3C004F35E910' AS uniqueidentifier)
                    ELSE CAST('41740619-8817-4BB1-BE9B-A73D693B3D8E' AS uniqueidentifier) END, ID_BILL, @clinic
        FROM dbo.AA_B_BILL WHERE ID_BILL = @bill;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_make_bill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_make_bill
GO
-- A bill of the document as a part of the client's summary bill (@nomberSBP, the card), paid later.
CREATE PROCEDURE dbo.prsys_kiosk_sbp_make_bill
    @nomberSBP nvarchar(50),
    @gl_docum_code uniqueidentifier,
    @idDoctor int,
    @idglobal_clinic uniqueidentifier,
    @idStock_input int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @doc nvarchar(50);
    DECLARE @client nvarchar(50);
    DECLARE @bill int;
    DECLARE @now datetime;
    DECLARE @code nvarchar(150);
    DECLARE @nomber nvarchar(50);
    SELECT TOP 1 @doc = docum_code FROM dbo.repl_hh_history_documents WHERE gl_docum_code = @gl_docum_code;
    IF @doc IS NULL
    BEGIN
        RAISERROR(N'Документ не найден', 16, 1);
        RETURN;
    END
    SELECT TOP 1 @client = ID_CLIENTA FROM dbo.AA_AA_CLIENT_SERVICE WHERE docum_code = @doc;
    SET @now = GETDATE();
    BEGIN TRANSACTION;
    EXEC dbo.fnsys_GeneratorCode @idglobal_clinic, N'AA_B_BILL', @genCode = @code OUTPUT;
    SET @nomber = N'Сч-' + @code;
    EXEC dbo.prsys_services_makeBill @client, @doc, @nomber, @now, @nomberSBP, @ID_BILL = @bill OUTPUT;
    COMMIT TRANSACTION;
    -- the document's materials leave the workstation's stock (0: none chosen, nothing written off)
    IF @bill IS NOT NULL AND ISNULL(@idStock_input, 0) <> 0
    BEGIN
        DECLARE @filial int = (SELECT TOP 1 idfilial FROM dbo.repl_listfilials WHERE idglobal_Clinic = @idglobal_clinic);
        EXEC dbo.pr_MAKE_AUTO_NAKLAD_TO_CLIENT_Ver2 @doc, @idStock_input, @filial;
    END
END
GO
IF OBJECT_ID(N'dbo.pr_svodReportCheckOpenReport') IS NOT NULL
    DROP PROCEDURE dbo.pr_svodReportCheckOpenReport
GO
-- 200 while the clinic's daily summary report of today is open (or not made yet), 401 with the text once
-- it is closed.
CREATE PROCEDURE dbo.pr_svodReportCheckOpenReport
    @idglobal_clinic uniqueidentifier,
    @ErrCode int OUTPUT,
    @ErrText nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @ErrCode = 200;
    SET @ErrText = N'';
    IF EXISTS (SELECT 1 FROM dbo.AA_SVOD_REPORT
               WHERE idglobal_clinic = @idglobal_clinic AND dtReport = CAST(CONVERT(varchar(8), GETDATE(), 112) AS datetime)
                 AND ISNULL(isClosed, 0) = 1)
    BEGIN
        SET @ErrCode = 401;
        SET @ErrText = N'Сводный отчет за текущий день закрыт. Формирование счетов невозможно!';
    END
END
GO
IF OBJECT_ID(N'dbo.fnsys_uds_get_isHaveFreeServicesFromUDSandBill') IS NOT NULL
    DROP FUNCTION dbo.fnsys_uds_get_isHaveFreeServicesFromUDSandBill
GO
-- The document has lines without a bill and without a loyalty operation whose service takes points.
CREATE FUNCTION dbo.fnsys_uds_get_isHaveFreeServicesFromUDSandBill (@docum_Code nvarchar(50),
                                                                     @idglobal_Clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE s
               INNER JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
               WHERE s.docum_code = @docum_Code AND s.idglobal_clinic = @idglobal_Clinic AND s.IDBILL IS NULL
                 AND s.iduds_uuid IS NULL AND ISNULL(v.useUDSCanSpis, 0) = 1)
        RETURN 1;
    RETURN 0;
END
GO
IF OBJECT_ID(N'dbo.fnsys_user_getCanMakeBillWithoutUDS') IS NOT NULL
    DROP FUNCTION dbo.fnsys_user_getCanMakeBillWithoutUDS
GO
CREATE FUNCTION dbo.fnsys_user_getCanMakeBillWithoutUDS (@mklog nvarchar(150), @idglobal_Clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.repl_mkuser
               WHERE mklog = @mklog AND idglobal_clinic = @idglobal_Clinic AND ISNULL(canBillWithoutUDS, 0) = 1)
        RETURN 1;
    RETURN 0;
END
GO
IF OBJECT_ID(N'dbo.pr_MAKE_AUTO_NAKLAD_TO_CLIENT_Ver2') IS NOT NULL
    DROP PROCEDURE dbo.pr_MAKE_AUTO_NAKLAD_TO_CLIENT_Ver2
GO
-- The stock invoice that ships the document's materials from the stock to the client: only what is not
-- written off yet of the material lines not marked "do not write off"; nothing left: no invoice.
CREATE PROCEDURE dbo.pr_MAKE_AUTO_NAKLAD_TO_CLIENT_Ver2
    @docum_code nvarchar(50),
    @idStock int,
    @idFilial int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @doc int;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_MATERIALS
                   WHERE docum_code = @docum_code AND KindStroki = 1 AND ISNULL(dntSpis, 0) = 0
                     AND ISNULL(COUNTS, 0) > ISNULL(DELTA_COUNT, 0))
        RETURN;
    BEGIN TRANSACTION;
    INSERT INTO dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT, TYPE_DOC, ID_PSTOCK, OSNOVANIE, TAG_STOCK)
    VALUES (@docum_code, dbo.getClinicID(), GETDATE(), 2, @idStock, N'Списание по документу ' + @docum_code, @idFilial);
    SET @doc = SCOPE_IDENTITY();
    INSERT INTO dbo.AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, COUNTS, ID_PSTOCK)
    SELECT @doc, ID_SVC_MATERIALS, ISNULL(COUNTS, 0) - ISNULL(DELTA_COUNT, 0), @idStock
    FROM dbo.AA_AA_CLIENT_MATERIALS
    WHERE docum_code = @docum_code AND KindStroki = 1 AND ISNULL(dntSpis, 0) = 0
      AND ISNULL(COUNTS, 0) > ISNULL(DELTA_COUNT, 0)
    ORDER BY IND_MATERIALS;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS SET DELTA_COUNT = COUNTS
    WHERE docum_code = @docum_code AND KindStroki = 1 AND ISNULL(dntSpis, 0) = 0
      AND ISNULL(COUNTS, 0) > ISNULL(DELTA_COUNT, 0);
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_ListBillsOfKarta') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ListBillsOfKarta
GO
-- The bills of the client whose card the document belongs to, newest first.
CREATE PROCEDURE dbo.prsys_ListBillsOfKarta
    @idglobal_clinic uniqueidentifier,
    @docum_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @client nvarchar(50);
    SELECT TOP 1 @client = p.ID_Client FROM dbo.repl_hh_history_documents h
    INNER JOIN dbo.Pacients p ON p.IDKART = h.IDKART
    WHERE h.docum_code = @docum_code AND h.idglobal_clinic = @idglobal_clinic;
    SELECT ID_BILL, gl_id_bill, NOMBER_BILL, DATE_BILL AS date_bill, SUMMA AS summa_bill
    FROM dbo.AA_B_BILL
    WHERE ID_CLIENTA = @client AND ISNULL(isDell, 0) = 0
    ORDER BY DATE_BILL DESC, ID_BILL DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_CopyServicesFromBillInNewDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_CopyServicesFromBillInNewDocument
GO
-- The services of a bill as new lines of the document (the bill's counts and prices, the doctor given,
-- the materials of their consumption norms), in one transaction.
CREATE PROCEDURE dbo.prsys_CopyServicesFromBillInNewDocument
    @idglobal_Clinic uniqueidentifier,
    @docum_code nvarchar(150),
    @gl_id_bill uniqueidentifier,
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @bill int;
    DECLARE @client nvarchar(50);
    DECLARE @ind int;
    DECLARE @service int;
    DECLARE @count float;
    DECLARE @price money;
    SELECT @bill = ID_BILL, @client = ID_CLIENTA FROM dbo.AA_B_BILL WHERE gl_id_bill = @gl_id_bill;
    IF @bill IS NULL
    BEGIN
        RAISERROR(N'Счет не найден', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    SET @ind = 0;
    WHILE 1 = 1
    BEGIN
        SELECT TOP 1 @ind = IND_SERVICES, @service = ID_SVC_SERVICES, @count = SERVICE_COUNT, @price = PRICE
        FROM dbo.AA_AA_CLIENT_SERVICE WHERE IDBILL = @bill AND IND_SERVICES > @ind ORDER BY IND_SERVICES;
        IF @@ROWCOUNT = 0
            BREAK;
        EXEC dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST @client, @docum_code, @service, @IDDoctor, @IDDoctor,
            @idglobal_Clinic;
        UPDATE dbo.AA_AA_CLIENT_SERVICE SET SERVICE_COUNT = @count, PRICE = @price
        WHERE IND_SERVICES = (SELECT MAX(IND_SERVICES) FROM dbo.AA_AA_CLIENT_SERVICE WHERE docum_code = @docum_code);
    END
    COMMIT TRANSACTION;
END
GO
