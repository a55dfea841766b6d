-- The doctors' directions of the reception's list: who closed a direction besides the doctor.
IF COL_LENGTH(N'dbo.repl_kiosk_directions', N'close_operator') IS NULL
    ALTER TABLE dbo.repl_kiosk_directions ADD close_operator int NULL
GO
