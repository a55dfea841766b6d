-- The bills of a document and of a client with their commands, the stock invoices of a document, the acts.
IF OBJECT_ID(N'dbo.fnsys_bill_isCash') IS NOT NULL
    DROP FUNCTION dbo.fnsys_bill_isCash
GO
-- A bill paid through the register: one of its payments has a receipt.
CREATE FUNCTION dbo.fnsys_bill_isCash(@idbill int)
RETURNS bit
AS
BEGIN
    RETURN CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE ID_BILL = @idbill AND idcheck IS NOT NULL AND VL > 0)
                THEN 1 ELSE 0 END
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_select_list_bills_in_document') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_select_list_bills_in_document
GO
CREATE PROCEDURE dbo.pr_cl_tab_select_list_bills_in_document
    @docum_Code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT b.ID_BILL, b.gl_id_bill, b.idglobal_clinic, b.DOCUM_CODE AS docum_code, b.ID_CLIENTA AS id_clienta,
           b.NOMBER_BILL, b.DATE_BILL, b.SUMMA AS SUMMA_BILL, b.TaxValue, b.TaxSum, u.NameDoc, b.idSvodReport,
           r.isDontSendReport, CAST(ISNULL(b.isDell, 0) AS bit) AS IsDell, dbo.fnsys_bill_isCash(b.ID_BILL) AS hCash,
           CAST(ISNULL(b.isUDS, 0) AS bit) AS isUDS, ISNULL(b.id_sostCode, 0) AS id_sostCode, b.id_sost_SBP, b.idLink,
           b.id_uni_templink_code, 0 AS xSGS, 0 AS SGS, 0 AS SGS2, 0 AS SGS3, 0 AS SGS_CODE, 0 AS SGSsbp
    FROM dbo.AA_B_BILL b
    LEFT JOIN dbo.AA_SVOD_REPORT r ON r.idSvodReport = b.idSvodReport
    LEFT JOIN dbo.mkuser u ON u.IDDOCTOR = b.IDDOCTOR
    WHERE b.DOCUM_CODE = @docum_Code
    ORDER BY b.DATE_BILL, b.ID_BILL;
END
GO
IF OBJECT_ID(N'dbo.VV_MK_LISTNAKLAD') IS NOT NULL
    DROP VIEW dbo.VV_MK_LISTNAKLAD
GO
-- The stock invoices written off for a document (TAG_DOCUMENT: the document's code).
CREATE VIEW dbo.VV_MK_LISTNAKLAD
AS
SELECT s.ID_DOCUM, s.DT, s.NB, CAST(s.ID_PSTOCK AS nvarchar(50)) AS NAME_SCLADA, s.DOCUM_CODE, s.OSNOVANIE AS TAG_DOCUMENT
FROM dbo.AA_D_STOCKDOCUMS s
GO
IF OBJECT_ID(N'dbo.pr_ZQ_EDIT_NDT_BILL') IS NOT NULL
    DROP PROCEDURE dbo.pr_ZQ_EDIT_NDT_BILL
GO
CREATE PROCEDURE dbo.pr_ZQ_EDIT_NDT_BILL
    @ID_BILL int,
    @DATE_BILL datetime,
    @NOMBER_BILL nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_BILL SET DATE_BILL = @DATE_BILL, NOMBER_BILL = @NOMBER_BILL WHERE ID_BILL = @ID_BILL;
    UPDATE dbo.repl_AA_B_BILL SET DATE_BILL = @DATE_BILL, NOMBER_BILL = @NOMBER_BILL WHERE ID_BILL = @ID_BILL;
END
GO
-- 0 for a bill joined into a summary bill, 1 otherwise.
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_checkDellBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_checkDellBill
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_checkDellBill
    @gl_id_bill uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_B_BILL WHERE gl_id_bill = @gl_id_bill AND idLink IS NOT NULL)
                     THEN 0 ELSE 1 END AS bit) AS canDelete;
END
GO
IF OBJECT_ID(N'dbo.prsys_EditBillFreeFromSvodReport') IS NOT NULL
    DROP PROCEDURE dbo.prsys_EditBillFreeFromSvodReport
GO
CREATE PROCEDURE dbo.prsys_EditBillFreeFromSvodReport
    @gl_id_bill uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_BILL SET idSvodReport = NULL WHERE gl_id_bill = @gl_id_bill;
END
GO
-- A bill of a sent report deleted and the report's sum rebuilt, with the actor.
IF OBJECT_ID(N'dbo.prsys_SvodReport_DellBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SvodReport_DellBill
GO
CREATE PROCEDURE dbo.prsys_SvodReport_DellBill
    @idglobal_Clinic uniqueidentifier,
    @idWhoDo int,
    @gl_id_bill uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @report uniqueidentifier;
    SELECT @report = idSvodReport FROM dbo.AA_B_BILL WHERE gl_id_bill = @gl_id_bill;
    BEGIN TRAN;
    UPDATE dbo.AA_B_BILL SET isDell = 1, idSvodReport = NULL WHERE gl_id_bill = @gl_id_bill;
    UPDATE dbo.AA_SVOD_REPORT
    SET SUMMA = (SELECT ISNULL(SUM(SUMMA), 0) FROM dbo.AA_B_BILL WHERE idSvodReport = @report), idWhoDo = @idWhoDo
    WHERE idSvodReport = @report;
    COMMIT;
    SELECT 200 AS res;
END
GO
-- A new six-digit quick-payment code of a bill, available (state 1).
IF OBJECT_ID(N'dbo.prsys_kiosk_generate_newCodeBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_generate_newCodeBill
GO
CREATE PROCEDURE dbo.prsys_kiosk_generate_newCodeBill
    @gl_id_bill uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(50) = RIGHT(N'000000' + CAST(CAST(RAND() * 1000000 AS int) AS nvarchar(20)), 6);
    UPDATE dbo.AA_B_BILL SET id_sostCode = 1, id_uni_templink_code = @code WHERE gl_id_bill = @gl_id_bill;
    SELECT @code AS code;
END
GO
IF OBJECT_ID(N'dbo.prsys_seeListBillsInClientDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_seeListBillsInClientDocument
GO
CREATE PROCEDURE dbo.prsys_seeListBillsInClientDocument
    @docum_code nvarchar(150),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID_BILL, gl_id_bill FROM dbo.AA_B_BILL WHERE DOCUM_CODE = @docum_code AND ISNULL(isDell, 0) = 0
    ORDER BY ID_BILL;
END
GO
IF OBJECT_ID(N'dbo.fn_HTML_ACT_BILL') IS NOT NULL
    DROP FUNCTION dbo.fn_HTML_ACT_BILL
GO
CREATE FUNCTION dbo.fn_HTML_ACT_BILL(@idbill int, @options nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT N'<html><body><h1>Акт оказанных услуг</h1><p>Счет ' + ISNULL(NOMBER_BILL, N'') + N' на сумму '
                   + CAST(SUMMA AS nvarchar(30)) + N'</p></body></html>'
            FROM dbo.AA_B_BILL WHERE ID_BILL = @idbill)
END
GO
IF OBJECT_ID(N'dbo.repl_fn_HTML_ACT_BILL') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_HTML_ACT_BILL
GO
CREATE FUNCTION dbo.repl_fn_HTML_ACT_BILL(@idbill int, @idglobal_clinic uniqueidentifier, @options nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT N'<html><body><h1>Акт оказанных услуг</h1><p>Клиника ' + CAST(@idglobal_clinic AS nvarchar(40))
                   + N'</p><p>Счет ' + ISNULL(NOMBER_BILL, N'') + N' на сумму ' + CAST(SUMMA AS nvarchar(30))
                   + N'</p></body></html>'
            FROM dbo.AA_B_BILL WHERE ID_BILL = @idbill)
END
GO
IF OBJECT_ID(N'dbo.pr_ZQ_MAKEDELL_BILL') IS NOT NULL
    DROP PROCEDURE dbo.pr_ZQ_MAKEDELL_BILL
GO
CREATE PROCEDURE dbo.pr_ZQ_MAKEDELL_BILL
    @ID_BILL int,
    @isDell int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_BILL SET isDell = @isDell WHERE ID_BILL = @ID_BILL;
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getClientSMS_Nomer') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getClientSMS_Nomer
GO
CREATE FUNCTION dbo.repl_fn_getClientSMS_Nomer(@id_Client nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS nvarchar(50)
AS
BEGIN
    RETURN (SELECT tel_sot FROM dbo.Clients WHERE ID_Client = @id_Client)
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getEmailClienta') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getEmailClienta
GO
CREATE FUNCTION dbo.repl_fn_getEmailClienta(@id_Client nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS nvarchar(150)
AS
BEGIN
    RETURN (SELECT Email FROM dbo.Clients WHERE ID_Client = @id_Client)
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_select_dt_docum') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_select_dt_docum
GO
CREATE PROCEDURE dbo.prsys_stock_select_dt_docum
    @stock_docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DT FROM dbo.AA_D_STOCKDOCUMS WHERE DOCUM_CODE = @stock_docum_code;
END
GO
IF OBJECT_ID(N'dbo.prsys_UpdateDTOfStockDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_UpdateDTOfStockDocument
GO
CREATE PROCEDURE dbo.prsys_UpdateDTOfStockDocument
    @stock_docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @dt datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_STOCKDOCUMS SET DT = @dt WHERE DOCUM_CODE = @stock_docum_code;
END
GO
IF OBJECT_ID(N'dbo.pr_HTML_StockDocument_inKarta') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_StockDocument_inKarta
GO
CREATE PROCEDURE dbo.pr_HTML_StockDocument_inKarta
    @stock_docum_code nvarchar(150),
    @idglobal_clinic uniqueidentifier,
    @idCategorPrice uniqueidentifier,
    @idVariantPrices int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'<html><body><h1>Накладная ' + ISNULL(NB, N'') + N'</h1></body></html>' AS html
    FROM dbo.AA_D_STOCKDOCUMS WHERE DOCUM_CODE = @stock_docum_code;
END
GO
