-- The SMS gateway's operation paths of the current clinic, as the administration's transport reads them
-- (iddo 1 the balance).
IF OBJECT_ID(N'dbo.mkrt_sms_params', N'V') IS NOT NULL
    DROP VIEW dbo.mkrt_sms_params
GO
CREATE VIEW dbo.mkrt_sms_params
AS
SELECT iddo, ndo FROM dbo.repl_mkrt_sms_params WHERE idglobal_clinic = dbo.getClinicID()
GO
