-- The reception's search starts with the search by a JSON document, the compact grid and every check box
-- ticked.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_reception_find_settings)
    INSERT INTO dbo.cfg_reception_find_settings (id, VersionFind, isSeePetCards, isSeePredCards, isSeeLabCards,
        isSeeOnlyLive, isSeeOnlyActive, isCompactGrid)
    VALUES (1, 2, 1, 1, 1, 1, 1, 1)
GO
