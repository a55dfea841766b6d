-- Sexes of animals.
IF NOT EXISTS (SELECT 1 FROM dbo.SP_POL)
    INSERT INTO dbo.SP_POL (id_pol, NamePol) VALUES (1, N'муж'), (2, N'жен'), (3, N'не определен');
GO
