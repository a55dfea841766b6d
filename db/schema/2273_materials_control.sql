-- The control of materials to write off: a card of the pharmacy's sales (hidden from the control list
-- unless asked for).
IF COL_LENGTH('dbo.Pacients', 'isApteka') IS NULL
    ALTER TABLE dbo.Pacients ADD isApteka bit NULL
GO
