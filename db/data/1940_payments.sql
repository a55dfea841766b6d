IF NOT EXISTS (SELECT 1 FROM dbo.SPK_KINDPAY)
    INSERT INTO dbo.SPK_KINDPAY (idkindpay, nkindpay) VALUES
        (1, N'Приходный кассовый ордер'),
        (2, N'Кассовый чек'),
        (3, N'Платежное поручение'),
        (4, N'Расходный кассовый ордер');
GO
