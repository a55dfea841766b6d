-- Sixty clients with eighty animals (the first twenty clients keep two), their first visits spread over
-- the last two years, and a history line for each client and card.
DECLARE @i int = 1;
DECLARE @day datetime = cast(cast(getdate() AS date) AS datetime);
WHILE @i <= 60
BEGIN
    INSERT INTO dbo.Clients (ID_Client, FAMIL, ISCALL, DataPrihoda, NewPole, bnrest)
    VALUES ('CL' + right('0000' + cast(@i AS varchar(10)), 4),
            choose(1 + @i % 20, N'Иванов', N'Смирнова', N'Кузнецов', N'Попова', N'Васильев', N'Петрова',
                   N'Соколов', N'Михайлова', N'Новиков', N'Фёдорова', N'Морозов', N'Волкова', N'Алексеев',
                   N'Лебедева', N'Семёнов', N'Егорова', N'Павлов', N'Козлова', N'Степанов', N'Николаева')
                + N' ' + choose(1 + (@i * 7) % 12, N'А.', N'Б.', N'В.', N'Г.', N'Д.', N'Е.', N'И.', N'К.', N'Л.',
                                N'М.', N'Н.', N'О.')
                + choose(1 + (@i * 5) % 10, N'А.', N'В.', N'Г.', N'Д.', N'И.', N'М.', N'Н.', N'П.', N'С.', N'Ю.'),
            0, dateadd(day, -((@i * 11) % 700) - 3, @day), dateadd(day, -((@i * 11) % 700) - 3, @day), 0);
    SET @i = @i + 1;
END;
-- Animals: card number, owner, name, species (1 dog, 2 cat, 3 bird, 4 rodent), doctor, birth day.
SET @i = 1;
WHILE @i <= 80
BEGIN
    DECLARE @owner int = CASE WHEN @i <= 60 THEN @i ELSE @i - 60 END;
    DECLARE @kind int = CASE WHEN @i % 9 = 0 THEN 3 WHEN @i % 7 = 0 THEN 4 WHEN @i % 2 = 0 THEN 2 ELSE 1 END;
    INSERT INTO dbo.Pacients (IDKART, ID_Client, SHORTNAME, ID_Vid, IDP, IDDoctor, ExLetal, DayRozhd, UNI_COD)
    VALUES ('K' + right('00000' + cast(@i AS varchar(10)), 5), 'CL' + right('0000' + cast(@owner AS varchar(10)), 4),
            CASE @kind
                WHEN 1 THEN choose(1 + @i % 10, N'Рекс', N'Бим', N'Найда', N'Лайма', N'Джек', N'Тоша', N'Герда',
                                   N'Арчи', N'Буся', N'Граф')
                WHEN 2 THEN choose(1 + @i % 10, N'Мурка', N'Барсик', N'Симба', N'Луна', N'Пушок', N'Соня',
                                   N'Васька', N'Ириска', N'Тимофей', N'Маркиза')
                WHEN 3 THEN choose(1 + @i % 3, N'Кеша', N'Жако', N'Чика')
                ELSE choose(1 + @i % 3, N'Хома', N'Пиксель', N'Зефир') END,
            @kind, 1, 101 + @i % 6, 0, dateadd(day, -(200 + (@i * 97) % 4000), @day),
            N'643' + right('000000000' + cast(100000 + @i * 37 AS varchar(12)), 9));
    SET @i = @i + 1;
END;
INSERT INTO dbo.HH_HISTORY_CLIENTKARTS (ID_CLIENT, DT, PRIM)
SELECT ID_Client, DataPrihoda, N'Клиент зарегистрирован' FROM dbo.Clients WHERE ID_Client LIKE 'CL%';
INSERT INTO dbo.HH_HISTORY_PETKARTS (IDKART, DT, PRIM)
SELECT p.IDKART, c.DataPrihoda, N'Карта заведена'
FROM dbo.Pacients p
INNER JOIN dbo.Clients c ON c.ID_Client = p.ID_Client
WHERE p.IDKART LIKE 'K%';
GO
