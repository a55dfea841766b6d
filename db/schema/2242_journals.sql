-- The reception's journals: a prescription form keeps when it was written, for which card and by whom,
-- and the text of the prescription.
IF COL_LENGTH(N'dbo.repl_drug_prescription_forms', N'dt_prescription') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD dt_prescription datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_drug_prescription_forms', N'idCardPet') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD idCardPet varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_drug_prescription_forms', N'iddoctor') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD iddoctor int NULL
GO
IF COL_LENGTH(N'dbo.repl_drug_prescription_forms', N'PrescriptionInfo') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD PrescriptionInfo nvarchar(2000) NULL
GO
