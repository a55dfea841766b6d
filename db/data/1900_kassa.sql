-- The registers "kkm1" and "kkm2" of the database's clinic with their driver settings and cashiers, the
-- modules' tag 1212/1214 values, the item-type and payment-mode lists, the kinds of payment, register
-- departments and a bank terminal.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_listModulsSystem)
    INSERT INTO dbo.cfg_kkm_listModulsSystem (idModulSystem, nameModul, idTypeItem, idPaymentMode) VALUES
        ('BD4D99CB-3CBE-4E69-ADFA-A37A461AA42A', N'Продажи документов, счетов и сводных счетов', 4, 4),
        ('619603C3-9D26-4250-963D-8BDE03D80759', N'Внесение депозита на лицевой счёт', 10, 3),
        ('08562AFF-29C9-4A5C-BD1D-41EC946125DF', N'Возврат остатка и аванса', 10, 3),
        ('53B351CB-87A6-4D82-B170-8CD5BB9B398F', N'Возврат по счёту', 4, 4);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_models)
    INSERT INTO dbo.cfg_kkm_models (idglobal_Clinic, idModul, TaxValueInt)
    VALUES ('6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'kvo', 0);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_sp_ItemType)
    INSERT INTO dbo.cfg_kkm_sp_ItemType (idItemType, NameItemType) VALUES
        (1, N'Товар'), (2, N'Подакцизный товар'), (3, N'Работа'), (4, N'Услуга'), (10, N'Платёж');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_kkm_sp_PaymentMode)
    INSERT INTO dbo.cfg_kkm_sp_PaymentMode (idPaymentMode, NamePaymentMode) VALUES
        (1, N'Предоплата 100%'), (2, N'Предоплата'), (3, N'Аванс'), (4, N'Полный расчёт');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.sp_vidr)
    INSERT INTO dbo.sp_vidr (idvidr, namevidr) VALUES
        ('D8B8CD25-AF79-42AA-A6E1-3C004F35E910', N'Наличные'),
        ('41740619-8817-4BB1-BE9B-A73D693B3D8E', N'Банковская карта'),
        ('D7B5244B-5F19-419D-A7CE-02AC213B3DBD', N'Безналичный расчёт на р/с'),
        ('8521D07B-66DF-4D8C-AE6C-720EFD4A644C', N'Оплата бонусами');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_LISTKASS)
    INSERT INTO dbo.AA_LISTKASS (idkkm, idglobal_clinic, kkm_discribtion, SNKKM, idModul, isDefault, isDell) VALUES
        ('1B2C3D4E-0001-4A00-8000-00000000C001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'kkm1', NULL, N'kvo', 1, 0),
        ('1B2C3D4E-0002-4A00-8000-00000000C002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'kkm2', NULL, N'kvo', 0, 0);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.kkm_settings WHERE idkkm = '1B2C3D4E-0001-4A00-8000-00000000C001')
    INSERT INTO dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts)
    VALUES ('1B2C3D4E-0001-4A00-8000-00000000C001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'kvo',
            N'{"Register": "kkm1", "Port": "TCP", "IPAddress": "192.168.0.41"}');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.kkm_settings WHERE idkkm = '1B2C3D4E-0002-4A00-8000-00000000C002')
    INSERT INTO dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts)
    VALUES ('1B2C3D4E-0002-4A00-8000-00000000C002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'kvo',
            N'{"Register": "kkm2", "Port": "TCP", "IPAddress": "192.168.0.42"}');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_KKM_KASSIRS)
    INSERT INTO dbo.AA_KKM_KASSIRS (idkkm, idglobal_clinic, mklog, kkm_user_name, kkm_user_inn) VALUES
        ('1B2C3D4E-0001-4A00-8000-00000000C001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'admin',
         N'Старший кассир Сидорова А. П.', N'500100732259'),
        ('1B2C3D4E-0002-4A00-8000-00000000C002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'admin',
         N'Старший кассир Сидорова А. П.', N'500100732259');
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_KKM_DEPARTMENTS)
    INSERT INTO dbo.AA_KKM_DEPARTMENTS (nb, isCash, department) VALUES (N'VK', 1, 1), (N'VK', 0, 2);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.AA_BANK_TERMINALS)
    INSERT INTO dbo.AA_BANK_TERMINALS (idkassa, nkassa, isDefault)
    VALUES ('7E8F9A0B-0001-4C00-9000-0000000BA001', N'Терминал Сбербанк', 1);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.repl_AA_LISTKASS)
    INSERT INTO dbo.repl_AA_LISTKASS (idkassa, idglobal_Clinic, nkassa, isDell, isDefault)
    VALUES ('7E8F9A0B-0001-4C00-9000-0000000BA001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', N'Терминал Сбербанк', 0, 1);
GO
