create table dbo.N (id int, s nvarchar(20), cs nvarchar(20) collate Cyrillic_General_CS_AS)
insert into N values (1, N'Ёжик', N'Abc'), (2, N'ежик', N'abc'), (3, N'ЯБЛОКО', N'ABC'), (4, N'apple', N'b'), (5, N'Zebra ', N'a')
select id from N where s = N'ЁЖИК' order by id
select id from N where cs = 'abc' order by id
select s from N order by s, id
select count(distinct s) as d from N
select id from N where s like N'%бло%' order by id
select id from N where s like '[a-f]%' order by id
select id from N where s like 'z_bra' order by id
select id from N where s not like '%[^a-z]%' order by id
select id from N where 'A' = 'a' collate Latin1_General_BIN
select id from N where s collate Cyrillic_General_CS_AS = N'ежик'
select upper(s) as u, lower(s) as l, len(s) as n from N where id in (1, 5)
select s, count(*) as c from N group by s order by s
GO
