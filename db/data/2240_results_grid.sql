-- The lists the catalogue's results grid shows by run code: the cards of the day (134, the branch and the
-- period) and the clients of the preliminary base (171); the layout of 134 is 2241_results_grid_layout.sql.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_mkrt_rg_gridsvysok WHERE idcode = 134)
    INSERT INTO dbo.cfg_mkrt_rg_gridsvysok (idcode, idsql, isclinik, isdtbeg, isdtend)
    VALUES (134, N'dbo.fn_recept_cards_of_period', 1, 1, 1);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_mkrt_rg_gridsvysok WHERE idcode = 171)
    INSERT INTO dbo.cfg_mkrt_rg_gridsvysok (idcode, idsql, isclinik, isdtbeg, isdtend)
    VALUES (171, N'dbo.fn_recept_preliminary_clients', 0, 0, 0);
GO
