-- The tax rates the goods entry offers.
IF NOT EXISTS (SELECT 1 FROM dbo.sp_tax)
    INSERT INTO dbo.sp_tax (idtax, ntax) VALUES (0, N'Без НДС'), (10, N'НДС 10%'), (20, N'НДС 20%')
GO
