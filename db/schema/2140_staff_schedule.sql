-- The staff work schedule's week print: the picture column of a doctor's line (IPG), which the print
-- fills with the drawing of the doctor's week before the report is prepared.
IF COL_LENGTH('dbo.mkuser', 'IPG') IS NULL
    ALTER TABLE dbo.mkuser ADD IPG varbinary(max) NULL
GO
