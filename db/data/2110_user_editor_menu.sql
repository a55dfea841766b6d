-- The ten pages of the user data editor.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_alfa_config_MenuItems)
    INSERT INTO dbo.cfg_alfa_config_MenuItems (idMenuItem, idMenuItem_p, nameMenuItem, idPosition) VALUES
        ('{E334D060-1E4E-48BA-AE9D-AC97AEDA1D1E}', NULL, N'Основное', 1),
        ('{D98D702E-7263-4DE2-899E-CBD02D526D5B}', NULL, N'Счета', 2),
        ('{B3824BC9-3CE0-4F31-B083-C85E94508F10}', NULL, N'Запись', 3),
        ('{B5F8D4D6-8B73-45CA-ACD6-B49EB1960FD7}', NULL, N'Выручка', 4),
        ('{43B03662-1AC2-469E-AD3E-FF69E35215AC}', NULL, N'Аптека', 5),
        ('{ECFBA75D-0435-47CF-B20C-3291578CB819}', NULL, N'Категории', 6),
        ('{1441A65B-4A86-4268-A558-EFD9976D5EF1}', NULL, N'Файлы', 7),
        ('{4486C4F9-76DD-4EE2-AA43-7E86F7A199C5}', NULL, N'Доверенность', 8),
        ('{C6633DA7-3A64-40D2-BADB-0C49E643FBF3}', NULL, N'Специальности', 9),
        ('{81C3A2C4-CC59-4706-88BA-165E3B701B1F}', NULL, N'Подписчики', 10)
GO
