create table dbo.T (id int primary key, name nvarchar(20), amount money, rate decimal(10,3), f float, d datetime, g uniqueidentifier, b bit, bin varbinary(10))
insert into T values (1, N'Анна', 10.5, 1.125, 0.1, '20240105 10:00:00.996', '{65e8af5f-7643-44ab-baac-3f53e276c08b}', 1, 0x01AB)
insert into T values (2, 'bob', -3, 2, 1e20, '05.01.2024', null, 0, null), (3, null, null, null, null, null, null, null, null)
select * from T order by id
select name from T where name = N'АННА   '
select name, amount + 1 as a, amount * 2 as m, rate / 3 as r from T where id < 3 order by 1 desc
select 'a' + 'b' as s, '5' + 1 as n, 7 / 2 as i, 7 % 3 as md, 1.0 / 3 as q, 'tab	x' as t
select top 2 id from T order by id desc
select count(*) as c, count(name) as cn, sum(amount) as s, avg(rate) as av, min(name) as mn, max(d) as mx from T
GO
select 2147483647 + 1 as overflow
GO
select cast(2147483647 as bigint) + 1 as fine
GO
