-- Positions, the own clinic's first access groups, the element groups of the private rights and the
-- specialities book (the categories book SPB_KATEGOR is the reception's).
IF NOT EXISTS (SELECT 1 FROM dbo.SPR_DOLL)
    INSERT INTO dbo.SPR_DOLL (IDDOL, NAMDOL) VALUES (1, N'Главный врач'), (2, N'Врач'), (3, N'Ассистент'),
        (4, N'Администратор')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.repl_mkgroup)
    INSERT INTO dbo.repl_mkgroup (gl_id, idglobal_clinic, ID, NameGroup, context, IsDell) VALUES
        ('{3C1B7A52-90E4-4F0B-8D35-6B1E2A7C0D01}', '{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}', 1,
         N'Администраторы', N'Все права', 0),
        ('{3C1B7A52-90E4-4F0B-8D35-6B1E2A7C0D02}', '{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}', 2, N'Врачи', NULL, 0)
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_US_GROUPS)
    INSERT INTO dbo.AA_US_GROUPS (idgr, ngr) VALUES (1, N'Документы приема'), (2, N'Счета и оплаты'),
        (3, N'Записи на прием')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.xumr_sp_special)
    INSERT INTO dbo.xumr_sp_special (iddoctorspecial, namespecial) VALUES
        ('{9D0E4A11-5C2B-4E7F-A1D3-2B6C8E0F4A01}', N'Терапевт'),
        ('{9D0E4A11-5C2B-4E7F-A1D3-2B6C8E0F4A02}', N'Хирург')
GO
