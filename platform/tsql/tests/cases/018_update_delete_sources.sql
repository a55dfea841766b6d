create table dbo.S (code varchar(10) primary key, qty int not null, price money null)
create table dbo.Upd (code varchar(10) primary key, np money not null)
insert into S values ('a', 1, 10), ('b', 2, 20), ('c', 3, 30), ('d', 4, 40)
insert into Upd values ('b', 21), ('c', 31)
GO
update S set price = u.np from Upd u where u.code = S.code
select code, price from S order by code
update S set qty = qty * 10 output inserted.code, inserted.qty from Upd u where u.code = S.code
delete top (1) from S output deleted.code where qty < 5
select count(*) as left_rows from S
delete S from Upd u where u.code = S.code
select code, qty from S order by code
GO
declare @n int = 2
exec sp_executesql N'select @x * 2 as twice', N'@x int', @x = @n
exec sp_executesql N'select @x * 2 as twice', N'@x int', @x = 5
exec ('select ''dynamic'' as kind')
exec ('select ''dynamic'' as kind')
GO
create table dbo.T (id int identity(1,1) primary key, n int)
insert into T(n) values (1), (2)
GO
update T set id = 7 from S where S.qty = T.n
GO
update t set id = 9 from T t join S on S.qty = t.n
GO
update t set n = 40 from T t join S on S.qty = t.n + 2
select id, n from T order by id
