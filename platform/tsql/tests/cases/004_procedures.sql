create table dbo.Visits (id int identity(1,1) primary key, client nvarchar(30) not null, total money not null default 0, dt datetime not null default getdate())
GO
create procedure dbo.AddVisit @client nvarchar(30), @total money = 0, @id int output
as
begin
  set nocount on
  insert into Visits(client, total) values (@client, @total)
  set @id = scope_identity()
  if @total < 0 return -1
  return 0
end
GO
declare @id int, @rc int
exec @rc = dbo.AddVisit N'Сидоров', 100.25, @id output
select @rc as rc, @id as id
exec @rc = AddVisit @client = 'X', @id = @id output, @total = -5
select @rc as rc, @id as id
execute dbo.AddVisit 'Y', @id = @id output
select id, client, total, dt from Visits order by id
exec dbo.AddVisit
exec dbo.AddVisit 'a', 1, @id output, 5
exec dbo.AddVisit @client = 'a', @nope = 1
GO
create procedure dbo.ListVisits as select client from Visits where total > 0 order by client
GO
create table #r (client nvarchar(30))
insert into #r exec dbo.ListVisits
select count(*) as n from #r
exec ('select 1 as dyn')
declare @sql nvarchar(200) = N'select @p + 1 as p1', @out int
exec sp_executesql @sql, N'@p int', @p = 41
exec sp_executesql N'set @o = @p * 2', N'@p int, @o int output', 21, @o = @out output
select @out as o
GO
