create table dbo.P (id int not null, name nvarchar(10))
alter table P add constraint PK_P primary key (id)
create table dbo.C (id int identity primary key, pid int null, qty int)
alter table C add constraint FK_C_P foreign key (pid) references P(id) on delete cascade
alter table C add constraint DF_C_qty default (5) for qty
insert into P values (1, 'a')
insert into C(pid) values (1)
insert into C(pid) values (2)
select * from C
delete from P
select count(*) as n from C
insert into P values (1, 'a')
insert into P values (1, 'b')
create unique index UX_P_name on P(name)
insert into P values (2, 'A')
drop index UX_P_name on P
insert into P values (2, 'A')
select * from P order by id
GO
create table dbo.W (id int primary key, code varchar(5) not null, amount int)
create index IX_W_code on W(code)
insert into W values (1, 'ab', 10), (2, 'cdefg', null)
alter table W alter column code varchar(20) null
alter table W alter column amount decimal(10,2)
insert into W values (3, null, 1.25)
select id, code, amount from W order by id
select COLUMN_NAME, DATA_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'W' order by ORDINAL_POSITION
alter table W alter column code varchar(2)
select count(*) as n from W where code = 'cdefg'
GO
