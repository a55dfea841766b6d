create table dbo.Owner (id uniqueidentifier not null constraint PK_Owner primary key default newid(), name nvarchar(50) collate Cyrillic_General_CI_AS not null)
create table dbo.Pet (id int identity primary key, owner uniqueidentifier not null constraint FK_Pet_Owner foreign key references dbo.Owner(id) on delete cascade, nick nvarchar(30), full_nick as (nick + N'!'))
insert into Owner(id, name) values ('{11111111-2222-3333-4444-555555555555}', N'Ольга')
insert into Pet(owner, nick) values ('11111111-2222-3333-4444-555555555555', N'Мурка')
select p.nick, p.full_nick, o.name from Pet p join Owner o on o.id = p.owner
select id from Owner where id = '11111111-2222-3333-4444-555555555555'
delete from Owner
select count(*) as pets_left from Pet
alter table Pet add weight decimal(5,1) null
alter table Pet add born date not null default '20200101'
insert into Owner(id, name) values ('11111111-2222-3333-4444-555555555555', N'Ольга')
insert into Pet(owner, nick, weight) values ('11111111-2222-3333-4444-555555555555', 'Rex', 12.5)
select nick, weight, born from Pet
alter table Pet drop column weight
select name, type from sys.objects where name in ('Owner', 'Pet') order by name
select COLUMN_NAME, DATA_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'Pet' order by ORDINAL_POSITION
if object_id('dbo.Pet') is not null drop table dbo.Pet
select case when object_id('dbo.Pet') is null then 'dropped' else 'still' end as s
drop table Owner
drop table Owner
create index IX_X on Nope(a)
GO
create procedure dbo.P1 @a int, @b nvarchar(20) = null, @c money output as return 0
GO
select PARAMETER_NAME, ORDINAL_POSITION, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, PARAMETER_MODE from INFORMATION_SCHEMA.PARAMETERS where SPECIFIC_NAME = 'P1' order by ORDINAL_POSITION
select p.name, p.parameter_id, p.is_output from sys.parameters p join sys.procedures pr on pr.object_id = p.object_id where pr.name = 'P1' order by p.parameter_id
GO
create table dbo.R (id int IDENTITY(1, 1) NOT NULL PRIMARY KEY, name nvarchar(10) NULL, ref int NULL CONSTRAINT FK_R FOREIGN KEY REFERENCES R(id) NOT FOR REPLICATION)
insert into R(name) values (N'a')
select id, name from R
GO
