-- A small address classifier database "KLADR" (the address-classifier server's own data): places in
-- KLADR (code SS RRR GGG PPP AA: region, district, town, settlement and the actuality digits, "00" for
-- a current record) and streets in STREET (SS RRR GGG PPP UUUU AA). Built into its own file KLADR.db.
IF OBJECT_ID(N'dbo.KLADR') IS NULL
    CREATE TABLE dbo.KLADR (
        CODE varchar(13) NOT NULL PRIMARY KEY,
        NAME nvarchar(40) NULL,
        SOCR nvarchar(10) NULL,
        [INDEX] varchar(6) NULL
    )
GO
IF OBJECT_ID(N'dbo.STREET') IS NULL
    CREATE TABLE dbo.STREET (
        CODE varchar(17) NOT NULL PRIMARY KEY,
        NAME nvarchar(40) NULL,
        SOCR nvarchar(10) NULL,
        [INDEX] varchar(6) NULL
    )
GO
INSERT INTO dbo.KLADR (CODE, NAME, SOCR, [INDEX]) VALUES
    ('7700000000000', N'Москва', N'г', '101000'),
    ('5000000000000', N'Московская', N'обл', NULL),
    ('6900000000000', N'Тверская', N'обл', NULL),
    ('6900000000051', N'Калининская', N'обл', NULL),
    ('5001000000000', N'Истринский', N'р-н', NULL),
    ('5002000000000', N'Рузский', N'р-н', NULL),
    ('6900100000000', N'Конаковский', N'р-н', NULL),
    ('5000000100000', N'Подольск', N'г', '142100'),
    ('5001000100000', N'Истра', N'г', '143500'),
    ('5001000000100', N'Павловская Слобода', N'с', '143581'),
    ('5001000100100', N'Новоиерусалимский', N'п', '143502'),
    ('5002000000200', N'Тучково', N'рп', '143130'),
    ('6900100000300', N'Редкино', N'пгт', '171261')
GO
INSERT INTO dbo.STREET (CODE, NAME, SOCR, [INDEX]) VALUES
    ('77000000000000100', N'Арбат', N'ул', '119002'),
    ('77000000000000200', N'Тверская', N'ул', '125009'),
    ('77000000000000251', N'Горького', N'ул', '125009'),
    ('50010001000000100', N'Ленина', N'ул', '143500'),
    ('50010001000000200', N'Советская', N'пл', '143500'),
    ('50010000001000100', N'Луговая', N'ул', '143581'),
    ('50000001000000100', N'Революционный', N'пр-кт', '142100')
GO
