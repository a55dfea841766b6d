-- A few rows of the animal data frame's look-up lists: species with their breeds (central and local
-- keys), colours, sexes and the reasons for ending a card's service.
IF NOT EXISTS (SELECT 1 FROM dbo.xum_sp_Pets_vid)
BEGIN
    INSERT INTO dbo.xum_sp_Pets_vid (Id_vid, gl_Id_Vid, Vid_name, gl_isdell) VALUES
        (1, '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A51}', N'Кошка', 0),
        (2, '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A52}', N'Собака', 0),
        (3, '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A53}', N'Хорёк', 1)
    INSERT INTO dbo.xum_sp_poroda (IDP, gl_id_poroda, id_vid, Poroda_Name, gl_isdell) VALUES
        (11, '{1C7F2B21-3D4E-4F60-9BAC-1D2E3F4A5B61}', '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A51}', N'Британская', 0),
        (12, '{1C7F2B21-3D4E-4F60-9BAC-1D2E3F4A5B62}', '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A51}', N'Абиссинская', 0),
        (21, '{1C7F2B21-3D4E-4F60-9BAC-1D2E3F4A5B63}', '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A52}', N'Такса', 0),
        (22, '{1C7F2B21-3D4E-4F60-9BAC-1D2E3F4A5B64}', '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A52}', N'Бигль', 0),
        (23, '{1C7F2B21-3D4E-4F60-9BAC-1D2E3F4A5B65}', '{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A52}', N'Колли', 0)
    INSERT INTO dbo.poroda (IDP, ID_Vid, Poroda_Name) VALUES
        (11, 1, N'Британская'), (12, 1, N'Абиссинская'), (21, 2, N'Такса'), (22, 2, N'Бигль'), (23, 2, N'Колли')
    INSERT INTO dbo.xum_sp_color (Id_Color, gl_Id_color, Color_name, gl_isdell) VALUES
        (1, '{2D803C32-4E5F-4071-ACBD-2E3F4A5B6C71}', N'Чёрный', 0),
        (2, '{2D803C32-4E5F-4071-ACBD-2E3F4A5B6C72}', N'Рыжий', 0),
        (3, '{2D803C32-4E5F-4071-ACBD-2E3F4A5B6C73}', N'Белый', 0)
    INSERT INTO dbo.xum_sp_pol (Id_pol, Polname, gl_isdell) VALUES (1, N'Самец', 0), (2, N'Самка', 0)
    INSERT INTO dbo.spk_prich (idprich, nprich, gl_isdell) VALUES
        (1, N'Смерть животного', 0), (2, N'Переезд владельца', 0)
END
GO
-- The three pages of the owner's contact data editor.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_MenuItems_ClientInfo)
    INSERT INTO dbo.cfg_MenuItems_ClientInfo (idMenuItem, idMenuItem_p, nameMenuItem, idPosition) VALUES
        ('{79FCD4BA-826C-4325-9235-FB22101F88D4}', NULL, N'Контактные данные', 1),
        ('{4E303FB2-D7CD-41B9-B582-5B9DA1A8C60D}', NULL, N'Документы и полис', 2),
        ('{E515B151-7163-4F1B-AA64-D9C3C8CEB547}', NULL, N'Дополнительно', 3)
GO
IF NOT EXISTS (SELECT 1 FROM dbo.xum_sp_sp_metro)
BEGIN
    INSERT INTO dbo.xum_sp_sp_metro (idstation, namestation, gl_isdell) VALUES (1, N'Арбатская', 0), (2, N'Сокол', 0)
    INSERT INTO dbo.xum_sp_sp_lgcat (idlgcat, nlgcat, gl_isdell) VALUES (1, N'Пенсионер', 0), (2, N'Волонтёр', 0)
    INSERT INTO dbo.viddocum (IDDoc, NameDoc) VALUES (1, N'Паспорт РФ'), (2, N'Загранпаспорт')
    INSERT INTO dbo.xum_sp_aa_s_istok (ID_ISTOK, N_ISTOK, gl_isdell) VALUES (1, N'Знакомые', 0), (2, N'Интернет', 0)
    INSERT INTO dbo.xum_sp_TypeClients (id_type_Clients, NameTypeClients, gl_isdell) VALUES (1, N'Частный', 0), (2, N'Питомник', 0)
    INSERT INTO dbo.sp_Medstrah (IDMed, NameMed) VALUES (1, N'Страховая «Надёжная»')
END
GO
