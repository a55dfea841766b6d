-- The doctors' text templates of the own clinic (and those of no clinic) under the name the templates
-- list reads.
IF OBJECT_ID(N'dbo.HH_SHABLONES') IS NOT NULL
    DROP VIEW dbo.HH_SHABLONES
GO
CREATE VIEW dbo.HH_SHABLONES
AS
SELECT IDShablone, idglobal_clinic, NShablone, ShabloneTXT, SelfShablone, IDDoctor
FROM dbo.repl_HH_SHABLONES
WHERE idglobal_clinic = dbo.getClinicID() OR idglobal_clinic IS NULL
GO
