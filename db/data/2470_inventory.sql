-- The ways a fact of an inventory is entered, and the name parts of the terminal's reference files.
IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_KINDINPUTINVENTAR)
    INSERT INTO dbo.AA_D_KINDINPUTINVENTAR (idKindInputInventarData, NameInputInventarData) VALUES
        (1, N'Сканер'), (2, N'Ручной ввод'), (3, N'По расчетному'), (4, N'Из файла')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_DM_FILENAMES)
    INSERT INTO dbo.AA_D_DM_FILENAMES (idCode, NameFile) VALUES
        ('{1CEF0DC3-E5CE-43E4-8284-13022FF1DE24}', N'edism'),
        ('{503A638B-41AF-482C-89C1-B2290D8D60F1}', N'shcodes'),
        ('{FE229EE8-3631-4AE5-9B88-B36544D64A89}', N'tovars')
GO
