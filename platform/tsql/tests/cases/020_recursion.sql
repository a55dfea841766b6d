-- Recursive CTEs stop at MAXRECURSION (100 by default) with error 530; within the limit they run
with c(n) as (select 1 union all select n + 1 from c where n < 101)
select count(*) as rows101, max(n) as top101 from c
GO
with c(n) as (select 1 union all select n + 1 from c where n < 102)
select count(*) as rows102 from c
GO
with c(n) as (select 1 union all select n + 1 from c)
select count(*) as endless from c
select 'the batch goes on after 530' as s
GO
with c(n) as (select 1 union all select n + 1 from c where n < 500)
select max(n) as with_option from c
option (maxrecursion 1000)
GO
with c(n) as (select 1 union all select n + 1 from c where n < 500)
select max(n) as unlimited from c
option (maxrecursion 0)
GO
with c(n) as (select 1 union all select n + 1 from c)
select max(n) as small_limit from c
option (maxrecursion 5)
GO
-- every row doubles at each level: still stops at the limit, at once
with c(n, lvl) as (select 1, 0 union all select n, lvl + 1 from c cross join (values (1), (2)) d(x))
select count(*) as doubling from c
option (maxrecursion 20)
GO
with c(n) as (select 1 union all select n + 1 from c where n < 3)
select n from c order by n
option (maxrecursion 32768)
GO
-- a tree walked from its root
create table dbo.Node (id int primary key, parent int null, name varchar(10))
insert into dbo.Node values (1, null, 'root'), (2, 1, 'a'), (3, 1, 'b'), (4, 2, 'a1'), (5, 3, 'b1')
;with t(id, name, depth) as (
    select id, name, 0 from dbo.Node where parent is null
    union all
    select n.id, n.name, t.depth + 1 from dbo.Node n join t on n.parent = t.id)
select id, name, depth from t order by id
GO
-- a cycle ends at the limit too
update dbo.Node set parent = 5 where id = 1
;with t(id, depth) as (
    select id, 0 from dbo.Node where id = 1
    union all
    select n.id, t.depth + 1 from dbo.Node n join t on n.parent = t.id)
select count(*) as cycle from t
GO
