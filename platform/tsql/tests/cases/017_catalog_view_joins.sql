create table dbo.Owner (id int primary key, name nvarchar(40) not null)
create table dbo.Pet (id int primary key, owner int null, nick varchar(20) null)
GO
create view dbo.PetNames as select p.id, p.nick, o.name from Pet p join Owner o on o.id = p.owner
GO
alter table Pet add weight decimal(6, 2) null
alter table Owner add phone varchar(12) null
GO
select c.COLUMN_NAME, c.ORDINAL_POSITION from INFORMATION_SCHEMA.TABLES t join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME and c.TABLE_SCHEMA = t.TABLE_SCHEMA where t.TABLE_NAME = 'pet' order by c.ORDINAL_POSITION
select t.TABLE_NAME, t.TABLE_TYPE, count(*) as n from INFORMATION_SCHEMA.TABLES t join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME and c.TABLE_SCHEMA = t.TABLE_SCHEMA group by t.TABLE_NAME, t.TABLE_TYPE order by t.TABLE_NAME
select t.TABLE_NAME, c.COLUMN_NAME from INFORMATION_SCHEMA.TABLES t left join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME and c.COLUMN_NAME = 'PHONE' order by t.TABLE_NAME
select c.COLUMN_NAME from INFORMATION_SCHEMA.TABLES t join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME where t.TABLE_NAME = 'Pet ' and c.DATA_TYPE = 'decimal'
select count(*) as none from INFORMATION_SCHEMA.TABLES t join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.TABLE_NAME where t.TABLE_NAME = 'Nope'
select c.name, c.column_id, c.is_nullable from sys.tables t join sys.columns c on c.object_id = t.object_id where t.name = 'OWNER' order by c.column_id
select o.name, count(*) as n from sys.objects o join sys.columns c on c.object_id = o.object_id group by o.name order by o.name
GO
drop view PetNames
drop table Pet
GO
select count(*) as left_over from INFORMATION_SCHEMA.COLUMNS c join INFORMATION_SCHEMA.TABLES t on t.TABLE_NAME = c.TABLE_NAME where c.TABLE_NAME in ('Pet', 'PetNames')
select c.COLUMN_NAME from sys.tables t join INFORMATION_SCHEMA.COLUMNS c on c.TABLE_NAME = t.name order by c.ORDINAL_POSITION
