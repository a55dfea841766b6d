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
