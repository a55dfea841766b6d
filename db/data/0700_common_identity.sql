-- The database's own clinic and name, when no other script has set them.
IF NOT EXISTS (SELECT 1 FROM dbo.sys_db_identity)
    INSERT INTO dbo.sys_db_identity (id, idglobal_Clinic, DBNameID)
    VALUES (1, '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'clinic');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.repl_listfilials WHERE idglobal_Clinic = '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60')
    INSERT INTO dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial, ShName)
    VALUES ('6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, N'Клиника на Садовой', N'Садовая');
GO
