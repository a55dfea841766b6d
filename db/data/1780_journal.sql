-- The journal's document kinds, the defaults of the journal settings and the names of the paper card's
-- location states.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = N'QV')
    INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, idFormVersion) VALUES
        (N'QV', N'Визит', 1), (N'QVV', N'Вызов на дом', 1), (N'QSG', N'Стационар-гостиница', 1),
        (N'QSI', N'Изолятор', 1), (N'QSV', N'Выписка из стационара', 1), (N'LBR', N'Реестр направлений', 1),
        (N'LBN', N'Направление', 1), (N'OSM', N'Осмотр', 1), (N'PRM', N'Протокол операции', 2),
        (N'LBA', N'Анализ крови', 1)
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_treeparams_default)
    INSERT INTO dbo.cfg_treeparams_default (code_param, ValueInt, NameParam) VALUES
        (1000, 299, N'Ширина панели'), (1100, 2, N'Сортировка'), (1300, 10, N'Число отображаемых визитов'),
        (1301, 1, N'Видимость слова Визит'), (1305, 1, N'Порядок в визите'),
        (1310, 0, N'Показывать номер документа в визите')
GO
IF NOT EXISTS (SELECT 1 FROM dbo.HH_SOST_KINDS)
    INSERT INTO dbo.HH_SOST_KINDS (SELF_ID, NAMEKINDS) VALUES
        (0, N'Нет состояния'), (1, N'В регистратуре'), (2, N'Передана в кабинет'), (3, N'У врача'),
        (4, N'Освобождена врачом'), (5, N'Передана в другой кабинет'), (6, N'Возвращена в регистратуру'),
        (7, N'Передана в другую клинику'), (8, N'Возвращена в свою клинику'), (9, N'Передана в кабинет (чужая)'),
        (10, N'У врача (чужая)'), (11, N'Освобождена врачом (чужая)'), (12, N'Передана в другой кабинет (чужая)'),
        (13, N'Возвращена в регистратуру (чужая)')
GO
