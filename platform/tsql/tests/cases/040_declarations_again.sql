-- A DECLARE met again in a loop is the same declaration: it keeps the variable's value (an initial value is
-- given again); another declaration of a name the batch declared is an error, among a batch's first
-- declarations as well as past its twentieth
declare @i int = 0
declare @v1 int = 1
declare @v2 int = 2
declare @v3 int = 3
declare @v4 int = 4
declare @v5 int = 5
declare @v6 int = 6
declare @v7 int = 7
declare @v8 int = 8
declare @v9 int = 9
declare @v10 int = 10
declare @v11 int = 11
declare @v12 int = 12
declare @v13 int = 13
declare @v14 int = 14
declare @v15 int = 15
declare @v16 int = 16
declare @v17 int = 17
declare @v18 int = 18
declare @v19 int = 19
declare @v20 int = 20
while @i < 3
begin
    declare @early int
    declare @late int, @counted int = 10
    set @i = @i + 1
    set @early = isnull(@early, 0) + @v1
    set @late = isnull(@late, 0) + @v20
    set @counted = @counted + @i
end
select @i as i, @early as early, @late as late, @counted as counted, @v1 + @v2 + @v19 + @v20 as ends
GO
declare @a int, @b int
declare @c int
declare @b nvarchar(10)
select 1 as not_run
GO
declare @w1 int
declare @w2 int
declare @w3 int
declare @w4 int
declare @w5 int
declare @w6 int
declare @w7 int
declare @w8 int
declare @w9 int
declare @w10 int
declare @w11 int
declare @w12 int
declare @w13 int
declare @w14 int
declare @w15 int
declare @w16 int
declare @w17 int
declare @w18 int
declare @w19 int
declare @w20 int
declare @w2 int
select 1 as not_run
GO
select 'after' as next_batch
GO
