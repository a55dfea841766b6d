-- The payments of a client for the card's payments frame (an advance given back is marked returned), the
-- payment row of its editor, the row procedures of the editor's table and the payment commands.
IF OBJECT_ID(N'dbo.prsys_karta_ListPaysOfClient') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_ListPaysOfClient
GO
CREATE PROCEDURE dbo.prsys_karta_ListPaysOfClient
    @idglobal_clinic uniqueidentifier,
    @IdClienta nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idpays, p.ID_PAY, p.idcheck, p.idLink, p.idSvodReport, p.idvidr, p.ID_BILL AS id_bill, p.idbonus,
           p.isPrepaid,
           CASE WHEN r.idPayBack IS NOT NULL THEN CAST(1 AS bit) ELSE p.isReturnPrepaid END AS isReturnPrepaid, p.VL, k.nkindpay, p.DTP, p.DOCNOMBER, t.nkassa,
           p.Userlog AS OPERATOR, f.namefilial AS FNAM, u.NameDoc AS Doctor, CAST(NULL AS nvarchar(100)) AS Pet
    FROM dbo.AA_B_PAYS p
    LEFT JOIN dbo.SPK_KINDPAY k ON k.idkindpay = p.IDKINDPAY
    LEFT JOIN dbo.AA_BANK_TERMINALS t ON t.idkassa = p.IDKASSA
    LEFT JOIN dbo.listfilials f ON f.idfilial = p.IDClinik
    LEFT JOIN dbo.mkuser u ON u.IDDOCTOR = p.IDDOCTOR
    LEFT JOIN (SELECT DISTINCT b.idPayBack FROM dbo.AA_B_PAYS b
               WHERE b.ID_CLIENTA = @IdClienta AND b.idPayBack IS NOT NULL) r ON r.idPayBack = p.ID_PAY
    WHERE p.ID_CLIENTA = @IdClienta
    ORDER BY p.DTP, p.ID_PAY;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_listPay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_listPay
GO
CREATE PROCEDURE dbo.prsys_karta_listPay
    @idpays uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idpays, idglobal_Clinic, DTP, IDKINDPAY, DOCNOMBER, IDKASSA, VL, idvidr, DOCUM_CODE, IDDOCTOR,
           ID_CLIENTA, Userlog AS UserLog, IDClinik, idSvodReport
    FROM dbo.AA_B_PAYS
    WHERE idpays = @idpays;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_B_PAYS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_B_PAYS
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_B_PAYS
    @idpays uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @DTP datetime,
    @IDKINDPAY int,
    @DOCNOMBER nvarchar(50),
    @IDKASSA uniqueidentifier,
    @VL money,
    @idvidr uniqueidentifier,
    @DOCUM_CODE nvarchar(50),
    @IDDOCTOR int,
    @ID_CLIENTA nvarchar(50),
    @UserLog nvarchar(50),
    @IDClinik int,
    @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.AA_B_PAYS (idpays, idglobal_Clinic, DTP, TYPEPAY, IDKINDPAY, DOCNOMBER, IDKASSA, VL, idvidr,
                               DOCUM_CODE, IDDOCTOR, ID_CLIENTA, Userlog, IDClinik, idSvodReport)
    VALUES (@idpays, @idglobal_Clinic, @DTP, 1, @IDKINDPAY, @DOCNOMBER, @IDKASSA, @VL, @idvidr, @DOCUM_CODE,
            @IDDOCTOR, @ID_CLIENTA, @UserLog, @IDClinik, @idSvodReport);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_B_PAYS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_B_PAYS
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_B_PAYS
    @idpays uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @DTP datetime,
    @IDKINDPAY int,
    @DOCNOMBER nvarchar(50),
    @IDKASSA uniqueidentifier,
    @VL money,
    @idvidr uniqueidentifier,
    @DOCUM_CODE nvarchar(50),
    @IDDOCTOR int,
    @ID_CLIENTA nvarchar(50),
    @UserLog nvarchar(50),
    @IDClinik int,
    @idSvodReport uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_PAYS
    SET idglobal_Clinic = @idglobal_Clinic, DTP = @DTP, IDKINDPAY = @IDKINDPAY, DOCNOMBER = @DOCNOMBER,
        IDKASSA = @IDKASSA, VL = @VL, idvidr = @idvidr, DOCUM_CODE = @DOCUM_CODE, IDDOCTOR = @IDDOCTOR,
        ID_CLIENTA = @ID_CLIENTA, Userlog = @UserLog, IDClinik = @IDClinik, idSvodReport = @idSvodReport
    WHERE idpays = @idpays;
END
GO
-- A payment made through the register or a summary bill is refused.
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_AA_B_PAYS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_AA_B_PAYS
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_AA_B_PAYS
    @idpays uniqueidentifier,
    @idglobal_Clinic uniqueidentifier = NULL
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE idpays = @idpays AND (idcheck IS NOT NULL OR idLink IS NOT NULL))
    BEGIN
        RAISERROR(N'the payment was made through the register', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.AA_B_PAYS WHERE idpays = @idpays;
END
GO
IF OBJECT_ID(N'dbo.pr_cvt_FreeCheck_from_PayAndBill') IS NOT NULL
    DROP PROCEDURE dbo.pr_cvt_FreeCheck_from_PayAndBill
GO
CREATE PROCEDURE dbo.pr_cvt_FreeCheck_from_PayAndBill
    @idpays uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_PAYS SET idcheck = NULL WHERE idpays = @idpays;
END
GO
IF OBJECT_ID(N'dbo.prsys_pays_changeVidrPay') IS NOT NULL
    DROP PROCEDURE dbo.prsys_pays_changeVidrPay
GO
CREATE PROCEDURE dbo.prsys_pays_changeVidrPay
    @idpays uniqueidentifier,
    @idvidr uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_PAYS SET idvidr = @idvidr WHERE idpays = @idpays;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_pay_free_from_svodreport') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_pay_free_from_svodreport
GO
CREATE PROCEDURE dbo.prsys_karta_pay_free_from_svodreport
    @idpays uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_B_PAYS SET idSvodReport = NULL WHERE idpays = @idpays;
END
GO
-- 1 for a natural person, 0 for a legal one.
IF OBJECT_ID(N'dbo.prsys_isClientFisik') IS NOT NULL
    DROP PROCEDURE dbo.prsys_isClientFisik
GO
CREATE PROCEDURE dbo.prsys_isClientFisik
    @idClienta nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(CASE WHEN ISNULL((SELECT Urist FROM dbo.Clients WHERE ID_Client = @idClienta), 0) = 0 THEN 1 ELSE 0 END
                AS bit) AS isFisik;
END
GO
