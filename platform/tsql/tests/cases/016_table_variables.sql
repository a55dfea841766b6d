create type dbo.Nums as table (n int)
GO
create procedure dbo.SumNums @nums dbo.Nums readonly, @total int output as
begin
  declare @t table (n int)
  insert into @t select n from @nums
  select @total = sum(n) from @t
end
GO
create procedure dbo.Countdown @n int as
begin
  declare @seen table (n int)
  insert into @seen values (@n)
  if @n > 0
  begin
    declare @m int = @n - 1
    exec dbo.Countdown @m
  end
  select n as level from @seen
end
GO
declare @a dbo.Nums, @b dbo.Nums, @r int
insert into @a values (1), (2), (3)
insert into @b values (10), (20)
exec dbo.SumNums @a, @r output
select @r as first_call
exec dbo.SumNums @b, @r output
select @r as second_call
exec dbo.Countdown 2
declare @i int = 0
while @i < 3
begin
  declare @loop table (v int)
  insert into @loop values (@i)
  set @i = @i + 1
end
select count(*) as rows_kept from @loop
GO
declare @a dbo.Nums, @r int
insert into @a values (5)
exec dbo.SumNums @a, @r output
select @r as next_batch
GO
-- a function with an identity table variable called row by row from a query over a table: each call
-- starts from an empty variable, also in the next batch
create table dbo.Owners (id int, phone nvarchar(20))
insert into dbo.Owners values (1, N'111'), (2, N'222'), (3, null)
GO
create function dbo.PhonesOf (@id int) returns nvarchar(100)
as
begin
  declare @t table (n int identity(1, 1), v nvarchar(20))
  insert into @t (v) select phone from dbo.Owners where id = @id and phone is not null
  return (select cast(count(*) as nvarchar(10)) + N':' + isnull(max(v), N'-') + N':' + cast(isnull(max(n), 0) as nvarchar(10)) from @t)
end
GO
select id, dbo.PhonesOf(id) as phones from dbo.Owners order by id
GO
select id, dbo.PhonesOf(id) as phones from dbo.Owners order by id
select dbo.PhonesOf(2) as alone
GO
