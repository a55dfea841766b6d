-- The reception's documents to pay: the text of a card's state as it was recorded.
IF COL_LENGTH('dbo.HH_KART_SOST', 'TXTSOST') IS NULL
    ALTER TABLE dbo.HH_KART_SOST ADD TXTSOST nvarchar(100) NULL
GO
