-- A scalar function called for many rows of one query with the same arguments gives each row its value; a
-- change made after the query is seen by the next one, and a function whose value changes from call to call
-- (NEWID, the clock) is called for every row
create table dbo.Owners (id int primary key, name nvarchar(20) not null)
GO
create table dbo.Pets (id int primary key, owner int not null, nick nvarchar(20) not null)
GO
insert into dbo.Owners values (1, N'Иванов'), (2, N'Петров'), (3, N'Сидоров')
insert into dbo.Pets values (10, 1, N'Барсик'), (11, 2, N'Шарик'), (12, 1, N'Мурка'), (13, 3, N'Рекс'), (14, 2, N'Бобик'),
    (15, 1, N'Кеша')
GO
create function dbo.OwnerName (@owner int) returns nvarchar(20) as begin return (select name from dbo.Owners where id = @owner) end
GO
create function dbo.OwnerTitle (@owner int) returns nvarchar(40) as begin return N'г-н ' + dbo.OwnerName(@owner) end
GO
create function dbo.PetsOf (@owner int) returns int as
begin
    declare @n int
    select @n = count(*) from dbo.Pets where owner = @owner
    return @n
end
GO
create function dbo.Tag (@owner int) returns uniqueidentifier as begin return newid() end
GO
select p.nick, dbo.OwnerName(p.owner) as owner, dbo.OwnerTitle(p.owner) as title, dbo.PetsOf(p.owner) as pets
from dbo.Pets p order by dbo.OwnerName(p.owner), p.id
GO
-- each statement of a batch sees the changes of the statements before it, in a transaction and in a loop
select dbo.OwnerName(1) as before_change
update dbo.Owners set name = N'Иванова' where id = 1
select nick, dbo.OwnerName(owner) as after_change from dbo.Pets where owner = 1 order by id
begin tran
update dbo.Owners set name = N'Смирнова' where id = 1
select nick, dbo.OwnerName(owner) as in_transaction, dbo.PetsOf(owner) as pets from dbo.Pets where owner = 1 order by id
insert into dbo.Pets values (16, 1, N'Тузик')
select dbo.PetsOf(1) as after_insert, count(*) as rows_ from dbo.Pets where owner = 1
rollback
declare @k int = 0, @names nvarchar(200) = N''
while @k < 3
begin
    set @k = @k + 1
    update dbo.Owners set name = N'Владелец ' + cast(@k as nvarchar(2)) where id = 2
    select @names = @names + dbo.OwnerName(owner) + N'; ' from dbo.Pets where id = 11
end
select @names as in_a_loop
GO
select count(distinct cast(dbo.Tag(owner) as nvarchar(40))) as tags_for_six_rows from dbo.Pets
GO
