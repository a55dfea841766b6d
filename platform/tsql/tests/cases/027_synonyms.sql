-- a table read and changed under a second name
create table dbo.S (id int not null primary key, name nvarchar(20) null, price money null)
GO
if object_id(N'dbo.repl_S') is null
    create synonym dbo.repl_S for dbo.S
GO
insert into repl_S (id, name, price) values (1, N'Приём', 100), (2, N'Осмотр', 50)
update dbo.repl_S set price = price * 2 where id = 1
delete from repl_S where id = 2
select s.id, s.name, s.price from dbo.repl_S s join S t on t.id = s.id
select count(*) as n from sys.objects where name = 'repl_S' and type = 'SN'
select case when object_id(N'dbo.repl_S') is not null then 1 else 0 end as found
GO
-- the name is taken; defining and dropping never act through it
create synonym repl_S for dbo.S
GO
create table repl_S (id int)
GO
drop table repl_S
GO
alter table repl_S add extra int
GO
select count(*) as n from S
GO
drop synonym dbo.repl_S
drop synonym if exists dbo.repl_S
select * from repl_S
GO
drop synonym repl_S
GO
-- a synonym whose table is not there yet finds it once it is
create synonym later_T for dbo.T
GO
select * from later_T
GO
create table T (v int)
insert into later_T values (7)
select v from T
GO
