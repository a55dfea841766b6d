-- The reception's list of bills of a period and the report right that guards it.
IF OBJECT_ID(N'dbo.prsys_admin_getRightsSeeReport') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getRightsSeeReport
GO
-- Whether the login may see the reports of kind @kindOper of the period in the clinic (null: no grant).
CREATE PROCEDURE dbo.prsys_admin_getRightsSeeReport
    @idglobal_clinic uniqueidentifier,
    @mklogin nvarchar(50),
    @dtBeg datetime,
    @dtEnd datetime,
    @kindOper int,
    @HaveDo bit OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @HaveDo = NULL;
    SELECT @HaveDo = HaveDo
    FROM dbo.mkrt_rightsSeeReport
    WHERE idglobal_clinic = @idglobal_clinic AND mklog = @mklogin AND kindOper = @kindOper;
END
GO
IF OBJECT_ID(N'dbo.prsys_reception_listBillsSee') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_listBillsSee
GO
-- The clinic's bills of the period with the state of their fast-payment code, the clinic's part (sum2)
-- and the pharmacy's part (sum1), the client, the doctor and the animal of the document.
CREATE PROCEDURE dbo.prsys_reception_listBillsSee @dtbeg datetime, @dtend datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(NULL AS int) AS xSGS, CAST(NULL AS int) AS SGS, CAST(NULL AS int) AS xSGS1, b.gl_id_bill, b.idglobal_clinic, b.idSvodReport,
           ISNULL(b.id_sostCode, 0) AS id_sostCode, b.DATE_BILL, b.DOCUM_CODE, b.NOMBER_BILL, b.SUMMA AS SUMMA_BILL,
           b.SUMMA - ISNULL(b.SUMMA_APTEKA, 0) AS sum2, ISNULL(b.SUMMA_APTEKA, 0) AS sum1, b.ID_CLIENTA,
           c.FAMIL AS FIO, u.NameDoc AS USER_NAME, p.SHORTNAME AS Obj
    FROM dbo.AA_B_BILL b
    LEFT JOIN dbo.Clients c ON c.ID_Client = b.ID_CLIENTA
    LEFT JOIN dbo.mkuser u ON u.IDDOCTOR = b.IDDOCTOR
    LEFT JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = b.DOCUM_CODE
    LEFT JOIN dbo.Pacients p ON p.IDKART = h.IDKART
    WHERE b.idglobal_clinic = dbo.getClinicID() AND b.DATE_BILL >= @dtbeg AND b.DATE_BILL <= @dtend
      AND ISNULL(b.isDell, 0) = 0
    ORDER BY b.DATE_BILL;
END
GO
