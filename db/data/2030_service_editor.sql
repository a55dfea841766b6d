-- How the cost of work of a service changes.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_sys_TypeChangePriceWrk)
    INSERT INTO dbo.cfg_sys_TypeChangePriceWrk (idTypeChangePriceWrk, NameTypeChangePriceWrk) VALUES
        (0, N'Вручную'),
        (1, N'По стоимости материалов')
GO
