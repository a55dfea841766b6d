-- The states of work of a laboratory service: taken into work, done.
IF NOT EXISTS (SELECT 1 FROM dbo.lab_sp_teksost WHERE id_teksost = '7A98E19E-E09B-4491-8880-ED90EBE5E597')
    INSERT INTO dbo.lab_sp_teksost (id_teksost, name_teksost) VALUES ('7A98E19E-E09B-4491-8880-ED90EBE5E597', N'В работе');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.lab_sp_teksost WHERE id_teksost = '5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5')
    INSERT INTO dbo.lab_sp_teksost (id_teksost, name_teksost) VALUES ('5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5', N'Выполнено');
GO
