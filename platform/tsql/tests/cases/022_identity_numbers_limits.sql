-- Identity as SQL Server keeps it
create table dbo.I (id int identity(1,1) primary key, v varchar(10) default 'dflt')
begin tran
insert into dbo.I (v) values ('a')
rollback
-- the value of the rolled back row is not handed out again
insert into dbo.I (v) values ('b')
select id, v from dbo.I
insert into dbo.I default values
select id, v from dbo.I
select ident_current('dbo.I') as schema_name, ident_current('I') as plain, ident_current('[dbo].[I]') as brackets,
       ident_current('dbo.Nope') as unknown
GO
create table dbo.S (id int identity(100,1), v int)
select ident_current('dbo.S') as seed_before_rows
insert into dbo.S (v) values (1)
select ident_current('dbo.S') as after_a_row
GO
-- ALTER TABLE ADD: a nullable column with a default leaves existing rows NULL, unless WITH VALUES
alter table dbo.I add n int null default 5
select id, n from dbo.I
alter table dbo.I add m int null default 6 with values
alter table dbo.I add k int not null default 7
select id, n, m, k from dbo.I
insert into dbo.I (v) values ('c')
select id, n, m, k from dbo.I where v = 'c'
GO
-- ROUND keeps the argument's type: no room for the rounded value is error 8115
select round(748.58, -1) as r1, round(748.58, -2) as r2, round(748.58, -4) as r4,
       round(cast(748.58 as decimal(6,2)), -3) as r3_wide
GO
select round(748.58, -3) as r3
GO
select round(9.6, 0) as overflow
GO
select round(9.4, 0) as fits, round(123.9995, 3) as r, round(123.4545, 2) as r2, round(150.75, 0, 1) as trunc
GO
-- ISNUMERIC: signs and currency on their own convert to money
select v, isnumeric(v) as isnum
from (values ('+'), ('-'), ('$'), ('.'), (','), ('1e5'), (' 12 '), ('+1'), ('$-1'), ('e'), (''), (' '), ('1-'),
             ('abc'), ('1.2.3')) t(v)
GO
-- identifiers past 128 characters: error 103, nothing of the batch runs
select 'not run' as s
select 1 as [aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa]
GO
select 1 as [aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa] into #t128
select count(*) as name_of_128_works from #t128
GO
-- ORDER BY in a view, derived table, sub-query or CTE needs TOP or OFFSET (1033)
create view dbo.Ordered as select id from dbo.I order by id
GO
select * from (select id from dbo.I order by id) d
GO
select (select top 1 id from dbo.I order by id desc) as last_id,
       (select count(*) from (select top 2 id from dbo.I order by id) d) as top_two
GO
with c as (select id from dbo.I order by id offset 1 rows) select count(*) as with_offset from c
GO
create view dbo.TopOrdered as select top 2 id from dbo.I order by id desc
GO
select id from dbo.TopOrdered
GO
-- SET DATEFORMAT in its unquoted form
set dateformat dmy
select cast('13/02/2024' as datetime) as unquoted
set dateformat 'dmy'
select cast('14/02/2024' as datetime) as quoted
GO
