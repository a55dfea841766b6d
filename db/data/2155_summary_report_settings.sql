-- The standard indicators of the daily summary reports.
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'REVENUE')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'REVENUE', N'Выручка', 1);
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'VISITS')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'VISITS', N'Количество визитов', 2);
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'NEWCLIENTS')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'NEWCLIENTS', N'Новые клиенты', 3);
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'AVGBILL')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'AVGBILL', N'Средний чек', 4);
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'LAB')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'LAB', N'Лаборатория', 5);
IF NOT EXISTS (SELECT 1 FROM dbo.mkfm_svodReportPokasatels WHERE idPokasSvodReport = N'CASH')
    INSERT INTO dbo.mkfm_svodReportPokasatels (idPokasSvodReport, NamePokasSvodReport, porNomber) VALUES (N'CASH', N'Наличные в кассе', 6);
GO
