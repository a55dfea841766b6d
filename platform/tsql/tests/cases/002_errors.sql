create table dbo.P (id int constraint PK_P primary key, name varchar(5) not null)
create table dbo.C (id int primary key, pid int constraint FK_C_P references P(id))
insert into P values (1, 'a')
insert into P values (1, 'b')
insert into P values (2, null)
insert into P values (3, 'toolong')
insert into C values (1, 9)
select 1 / 0 as x
select 'still running' as s
select * from Nope
GO
select NoColumn from P
GO
select cast('abc' as int)
select 'not reached'
GO
select convert(datetime, '2023-02-30')
GO
exec dbo.NoSuchProc
print 'after 2812'
raiserror('user %s %d', 16, 1, 'text', 5)
raiserror('just info', 10, 1)
GO
selec 1
GO
select cast(1 as decimal(99999999999, 2))
GO
select 1e999 as f
GO
select 'next batch runs' as s
GO
