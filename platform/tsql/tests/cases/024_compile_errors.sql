-- A batch is compiled before it runs: an error of compilation runs none of its statements, an object
-- that does not exist yet is resolved when its statement runs (deferred name resolution)
create table dbo.K (id int primary key, name nvarchar(20))
insert into dbo.K values (1, N'one')
GO
-- an unknown column of an existing table: nothing of the batch runs
select 'not run' as s
insert into dbo.K values (2, N'two')
select nocolumn from dbo.K
GO
select count(*) as still1 from dbo.K
GO
-- an unknown object: the statements before it run
select 'runs' as s
select * from dbo.NoSuchTable
select 'not reached' as s
GO
-- a table the batch creates, alters or fills is compiled when its statement runs
create table dbo.K2 (a int)
insert into dbo.K2 values (1)
alter table dbo.K2 add b int null
update dbo.K2 set b = a + 1
select a, b from dbo.K2
GO
-- a temporary table made again with other columns
create table #t (x int)
GO
drop table #t
create table #t (y int)
insert into #t (y) values (5)
select y from #t
drop table #t
GO
-- the branch that is not taken, a loop's body and a CATCH block are compiled too
select 'not run' as s
if 1 = 0 select nocolumn from dbo.K
GO
select 'not run' as s
while 1 = 0 update dbo.K set nocolumn = 1
GO
-- a TRY block does not catch an error of compilation of its own batch
begin try
    select 'not run' as s
    select name, nocolumn from dbo.K
end try
begin catch
    select 'not caught' as s
end catch
GO
-- a prefix that names no source of the query, an undeclared variable
select 'not run' as s
select x.name from dbo.K
GO
select 'not run' as s
declare @a int = 1
set @b = @a
GO
select 'not run' as s
select @c as c
GO
-- a variable declared before is known; one of the batch's parameters too
declare @n int = 2
select @n * 10 as twenty
GO
-- a dynamic batch is compiled on its own: its error ends it, the caller goes on with @@ERROR set
select 'before' as s
exec ('select ''not run'' as s; select nocolumn from dbo.K')
select @@error as err
exec sp_executesql N'select name from dbo.K where id = @id; select nocolumn from dbo.K', N'@id int', 1
select 'after' as s
GO
-- a procedure whose column went away: the procedure runs nothing, its caller goes on
create table dbo.K3 (a int, gone int)
GO
create procedure dbo.UsesGone as
begin
    select 'proc not run' as s
    select gone from dbo.K3
end
GO
alter table dbo.K3 drop column gone
GO
exec dbo.UsesGone
select 'caller goes on' as s
GO
begin try
    exec dbo.UsesGone
end try
begin catch
    select error_number() as caught, error_procedure() as proc_name
end catch
GO
-- the same batch once more after the column came back runs
alter table dbo.K3 add gone int null
GO
exec dbo.UsesGone
GO
