-- Which errors end the statement, the batch or the procedure; TRY/CATCH scopes; doomed transactions
create table dbo.P (id int constraint PK_P primary key, name varchar(5))
insert into dbo.P values (1, 'a')
GO
-- a statement error (2627): the batch goes on
insert into dbo.P values (1, 'dup')
select @@error as err_after_2627
select 'the batch goes on' as s
GO
-- a conversion error ends the batch
select 'before' as s
select cast('abc' as int) as x
select 'not reached' as s
GO
-- CASE: a branch that is not taken converts nothing; the type comes from all branches
select case when 1 = 0 then 'abc' else 1 end as c1
select case when id = 1 then 2 else 'x' end as c2 from dbo.P
select case when id = 2 then 'x' else 2 end as c3 from dbo.P
select case when id = 1 then 'x' else 2 end as c4 from dbo.P
select 'not reached' as s
GO
-- an unknown object in the scope of a TRY block is not caught by it: the batch ends
begin try
    select 'in try' as s
    select * from dbo.NoSuchTable
    select 'not reached' as s
end try
begin catch
    select 'not caught here' as s
end catch
select 'not reached' as s
GO
select 'the next batch runs' as s
GO
create procedure dbo.UsesMissing as
begin
    select 'in procedure' as s
    select * from dbo.NoSuchTable
    select 'not reached' as s
end
GO
-- inside a called procedure it ends only the procedure: the caller goes on with @@ERROR set
exec dbo.UsesMissing
select @@error as err, 'the caller goes on' as s
GO
-- and the caller's TRY catches it
begin try
    exec dbo.UsesMissing
end try
begin catch
    select error_number() as caught, error_procedure() as proc_name
end catch
GO
-- a TRY inside the procedure does not catch it either, the caller's does
create procedure dbo.TriesMissing as
begin
    begin try
        select * from dbo.NoSuchTable
    end try
    begin catch
        select 'not caught in the procedure' as s
    end catch
end
GO
begin try
    exec dbo.TriesMissing
end try
begin catch
    select error_number() as caught_by_caller
end catch
GO
-- XACT_ABORT ON: an error in TRY dooms the transaction (XACT_STATE -1); COMMIT is refused with 3930
set xact_abort on
begin tran
begin try
    insert into dbo.P values (1, 'dup')
end try
begin catch
    select xact_state() as xact_state, @@trancount as trancount
    if xact_state() = -1 rollback
end catch
select @@trancount as after_rollback
GO
begin tran
begin try
    insert into dbo.P values (1, 'dup')
end try
begin catch
    select xact_state() as doomed
    insert into dbo.P values (5, 'x')
end catch
select 'not reached' as s
GO
select @@trancount as trancount_after_abort, count(*) as rows_kept from dbo.P
GO
-- a doomed transaction left open is rolled back at the end of the batch (3998)
begin tran
begin try
    insert into dbo.P values (6, 'x')
    insert into dbo.P values (1, 'dup')
end try
begin catch
    select xact_state() as doomed_again
end catch
GO
select @@trancount as trancount_after_3998, count(*) as rows_kept from dbo.P
set xact_abort off
GO
-- without XACT_ABORT the transaction stays committable
begin tran
begin try
    insert into dbo.P values (1, 'dup')
end try
begin catch
    select xact_state() as committable
end catch
commit
select @@trancount as trancount
GO
