declare @a int
declare @b nvarchar(10) = N'x'
declare @c money, @d datetime
set @a = 5
set @c = 2.5
set @d = '20240301'
select @a as a, @b as b, @c * @a as c, @d as d
set @a += 2
set @b = @b + 'yz'
select @a, @b
declare @i int = 0, @s varchar(100) = ''
while @i < 10
begin
  set @i = @i + 1
  if @i % 2 = 0 continue
  if @i > 7 break
  set @s = @s + cast(@i as varchar(10)) + ','
end
select @s as s
if @a > 100 print 'big' else print 'small'
if exists (select 1 where 1 = 0) print 'yes' else begin print 'no'; print 'really' end
declare @v int
select @v = x from (values (1), (2), (3)) t(x) order by x
select @v as last_row_wins
select @v = x from (values (1)) t(x) where x > 5
select @v as unchanged
GO
