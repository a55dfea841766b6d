create table dbo.A (id int primary key, v int)
insert into A values (1, 10)
begin try
  insert into A values (1, 20)
  print 'not here'
end try
begin catch
  select error_number() as n, error_severity() as sev, error_state() as st, error_message() as m
end catch
begin try
  select cast('q' as int)
end try
begin catch
  print 'caught ' + cast(error_number() as varchar(10))
end catch
begin tran
  insert into A values (2, 20)
  begin tran
    update A set v = v + 1
  commit
  select @@trancount as inner_count
rollback
select id, v from A
begin tran
insert into A values (3, 30)
commit
select count(*) as n, @@trancount as tc from A
commit
begin try
  throw 50001, 'custom', 3
end try
begin catch
  select error_number() as n, error_message() as m, error_state() as s
end catch
GO
throw 50002, 'uncaught', 1
print 'not reached'
GO
