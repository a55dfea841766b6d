-- Payments stored without their clinic (the register's and the payments' routines left it out before):
-- in a clinic's own database they are its clinic's. Guarded: only rows without a clinic, only where the
-- database knows its clinic.
IF dbo.getClinicID() IS NOT NULL
    UPDATE dbo.AA_B_PAYS SET idglobal_Clinic = dbo.getClinicID() WHERE idglobal_Clinic IS NULL;
GO
