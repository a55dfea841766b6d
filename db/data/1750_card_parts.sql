-- The kinds of bonus operations and the reasons of termination of a contract.
IF NOT EXISTS (SELECT 1 FROM dbo.aa_sp_bonusoperation WHERE idkindoperation = 1)
    INSERT INTO dbo.aa_sp_bonusoperation (idkindoperation, name_bonusoperation) VALUES (1, N'Зачисление')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.aa_sp_bonusoperation WHERE idkindoperation = 2)
    INSERT INTO dbo.aa_sp_bonusoperation (idkindoperation, name_bonusoperation) VALUES (2, N'Списание')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.sp_rastor)
    INSERT INTO dbo.sp_rastor (id_rastor, n_rastor) VALUES
        ('{6F1B7D2A-0C55-4E8B-9E0A-3D7C1B2A4E01}', N'По желанию клиента'),
        ('{6F1B7D2A-0C55-4E8B-9E0A-3D7C1B2A4E02}', N'Смерть животного')
GO
