-- The register commands of a client's payments: may the balance be paid back (200 and the balance), may
-- an advance payment be given back (200).
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_check_ReturnLS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_check_ReturnLS
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_check_ReturnLS
    @idclienta nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rest money = dbo.fnsys_kkm_clientRest(@idclienta);
    SELECT CASE WHEN @rest > 0 THEN 200 ELSE 400 END AS code, @rest AS rest;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_check_PrepaidForReturn') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_check_PrepaidForReturn
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_check_PrepaidForReturn
    @idpays uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idpay int = (SELECT TOP 1 ID_PAY FROM dbo.AA_B_PAYS WHERE idpays = @idpays);
    SELECT CASE WHEN @idpay IS NOT NULL AND dbo.fnsys_kkm_canReturnPrepaid(@idpay) = 1
                     AND EXISTS (SELECT 1 FROM dbo.AA_B_PAYS WHERE ID_PAY = @idpay AND isPrepaid = 1 AND idLink IS NULL)
                THEN 200 ELSE 400 END AS code, @idpay AS idpay;
END
GO
