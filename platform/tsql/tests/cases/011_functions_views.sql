create table dbo.Item (id int primary key, name nvarchar(20), price money)
insert into Item values (1, 'a', 10), (2, 'b', 20), (3, 'c', 30)
GO
create function dbo.fn_tax(@p money) returns money as begin return @p * 0.2 end
GO
create function dbo.fn_items(@min money) returns table as return select id, name from Item where price >= @min
GO
create function dbo.fn_multi(@n int) returns @t table (k int, v nvarchar(10)) as
begin
  declare @i int = 1
  while @i <= @n begin insert into @t values (@i, replicate('x', @i)); set @i = @i + 1 end
  return
end
GO
create view dbo.vItem as select id, name, dbo.fn_tax(price) as tax from Item
GO
select name, dbo.fn_tax(price) as tax from Item order by id
select * from dbo.fn_items(20) order by id
select * from dbo.fn_multi(3)
select * from vItem where tax > 3 order by id
alter function dbo.fn_tax(@p money) returns money as begin return @p * 0.1 end
GO
select tax from vItem where id = 1
GO
