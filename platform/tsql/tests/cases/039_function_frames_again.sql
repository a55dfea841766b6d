-- A scalar function called for each row starts every call from its arguments alone: what a call before set
-- (a parameter changed in its body, its value) never shows in the next, whichever function of the same
-- parameters ran before it, nested calls of itself included
create table dbo.Nums (n int primary key)
GO
insert into dbo.Nums values (1), (2), (3), (4), (5)
GO
create function dbo.Twice (@x int) returns int as begin set @x = @x * 2; return @x end
GO
create function dbo.Thrice (@x int) returns int as begin return @x * 3 end
GO
create function dbo.PlusTen (@x int) returns int as begin declare @y int = @x + 10; return @y end
GO
create function dbo.Fact (@x int) returns int as
begin
    if @x <= 1 return 1
    return @x * dbo.Fact(@x - 1)
end
GO
create function dbo.Odd (@x int) returns int as
begin
    if @x % 2 = 1 return @x
    return null
end
GO
create function dbo.Tail (@s nvarchar(10), @x int) returns nvarchar(20) as
begin
    set @s = @s + N'-' + cast(@x as nvarchar(5))
    return @s
end
GO
select n, dbo.Twice(n) as twice, dbo.Thrice(n) as thrice, dbo.PlusTen(n) as plus_ten, dbo.Twice(dbo.Thrice(n)) as six,
       dbo.Fact(n) as fact, dbo.Odd(n) as odd, dbo.Tail(N'n', n) as tail
from dbo.Nums order by n
GO
-- the same in a batch of statements, a variable passed, a function's value given to the next call
declare @k int = 0, @s nvarchar(200) = N''
while @k < 4
begin
    set @k = @k + 1
    set @s = @s + cast(dbo.Fact(@k) as nvarchar(10)) + N'/' + isnull(cast(dbo.Odd(@k) as nvarchar(10)), N'null') + N' '
end
select @s as fact_odd, dbo.Twice(dbo.Twice(dbo.Twice(1))) as eight, dbo.Tail(dbo.Tail(N'a', 1), 2) as tails
GO
