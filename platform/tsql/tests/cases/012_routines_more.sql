create type dbo.IdList as table (id int primary key)
GO
create table dbo.K (id int primary key, g uniqueidentifier, v nvarchar(10))
insert into K values (1, '11111111-1111-1111-1111-111111111111', 'one'), (2, '22222222-2222-2222-2222-222222222222', 'two'), (3, null, 'three')
GO
create procedure dbo.ByIds @ids dbo.IdList readonly as select k.v from K k join @ids i on i.id = k.id order by k.id
GO
create procedure dbo.Inner @x int as
begin
  create table #mine (a int)
  insert into #mine values (@x)
  insert into #shared select a * 10 from #mine
  if @x < 0 raiserror('negative %d', 16, 1, @x)
  select count(*) as in_proc from #shared
end
GO
create procedure dbo.Outer as
begin
  create table #shared (a int)
  exec dbo.Inner 5
  select a from #shared
end
GO
declare @ids dbo.IdList
insert into @ids values (1), (3)
exec dbo.ByIds @ids
exec dbo.Outer
select object_id('tempdb..#shared') as gone
declare @g varchar(40) = '{22222222-2222-2222-2222-222222222222}'
select v from K where g = @g
declare @c int
set @c = (select count(*) from K where g is not null)
select @c as c
begin try
  create table #shared (a int)
  exec dbo.Inner -1
end try
begin catch
  select error_number() as n, error_message() as m, error_procedure() as p, error_line() as l
end catch
drop table #shared
exec dbo.Outer
GO
create procedure dbo.Fails as
begin
  select 1 as before
  insert into K values (1, null, 'dup')
  select 2 as after
end
GO
exec dbo.Fails
GO
set xact_abort on
begin tran
insert into K values (4, null, 'four')
insert into K values (1, null, 'dup')
select 'not reached'
GO
select @@trancount as tc, count(*) as n from K
GO
print 'repeat'
GO 2
