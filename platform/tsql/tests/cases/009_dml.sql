create table dbo.S (id int identity(10,1) primary key, code varchar(10) unique, qty int not null default 1, price money, note nvarchar(20) default N'нет')
insert into S(code, price) values ('a', 1.5), ('b', 2.25)
insert into S(code, qty, price) select 'c' + cast(id as varchar(5)), qty * 3, price * 2 from S
select @@rowcount as rc, @@identity as ident, scope_identity() as si
select * from S order by id
update S set qty = qty + 1, note = 'upd' where code like 'c%'
select @@rowcount as updated
create table dbo.Upd (code varchar(10), np money)
insert into Upd values ('a', 9.99), ('zz', 1)
update s set price = u.np from S s join Upd u on u.code = s.code
select code, price from S where code = 'a'
delete s from S s inner join Upd u on u.code = s.code
select count(*) as left_rows from S
delete from S where qty > 3
select code, qty, note from S order by id
insert into S(code) output inserted.id, inserted.code values ('o')
set identity_insert S on
insert into S(id, code) values (100, 'explicit')
set identity_insert S off
insert into S(code) values ('next')
select id, code from S where id >= 100 order by id
insert into S(id, code) values (5, 'bad')
GO
create table dbo.Cnt (id int primary key, n int, s nvarchar(20))
insert into Cnt values (1, 1, 'a'), (2, 5, 'b')
update Cnt set n += 10, s += '!' where id = 1
update c set n *= 2 from Cnt c where c.id = 2
select id, n, s from Cnt order by id
GO
select scope_identity() as new_batch_scope, @@identity as session_identity
GO
