-- The columns of the receipts' export for the accounting program.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_ExportFor1c_StockNakald)
    INSERT INTO dbo.cfg_ExportFor1c_StockNakald (npp, namePos, NameField) VALUES
        (1, N'Дата', N'DT'),
        (2, N'Номер', N'NB'),
        (3, N'Поставщик', N'NAMEPOSTAV'),
        (4, N'ИНН', N'INN'),
        (5, N'Материал', N'NameMaterial'),
        (6, N'Ед. изм.', N'N_E'),
        (7, N'Количество', N'COUNTS'),
        (8, N'Цена', N'PRICE_INPUT'),
        (9, N'Сумма', N'SUMMA')
GO
