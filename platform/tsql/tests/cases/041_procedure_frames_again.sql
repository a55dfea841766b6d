-- A procedure called again starts from its arguments alone: a parameter its body changed, a default, its
-- return status and the types of another procedure of the same parameters' names never show in the next call
create procedure dbo.Twice @x int, @out int output as
begin
    set @x = @x * 2
    set @out = @x
end
GO
create procedure dbo.Named @x nvarchar(10), @out nvarchar(20) output as set @out = @x + N'!'
GO
create procedure dbo.Defaulted @x int, @y int = 100, @out int output as set @out = @x + @y
GO
create procedure dbo.Status @x int as
begin
    if @x > 0 return @x
    return
end
GO
create procedure dbo.Fact @n int, @out bigint output as
begin
    if @n <= 1
    begin
        set @out = 1
        return
    end
    set @n = @n - 1
    exec dbo.Fact @n, @out output
    set @out = @out * (@n + 1)
end
GO
declare @o int, @t nvarchar(20), @d1 int, @d2 int, @a int, @b int, @f bigint, @k int = 0, @s nvarchar(100) = N''
while @k < 3
begin
    set @k = @k + 1
    exec dbo.Twice @k, @o output
    set @s = @s + cast(@o as nvarchar(5)) + N' '
end
exec dbo.Named N'abc', @t output
exec dbo.Twice 21, @o output
exec dbo.Defaulted 1, 2, @d1 output
exec dbo.Defaulted @x = 1, @out = @d2 output
exec @a = dbo.Status 7
exec @b = dbo.Status 0
exec dbo.Fact 5, @f output
select @s as twice_in_a_loop, @t as named, @o as twice, @d1 as given, @d2 as defaulted, @a as status_7,
       @b as status_0, @f as fact_5
GO
