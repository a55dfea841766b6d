create table dbo.Dep (id int primary key, name nvarchar(20))
create table dbo.Emp (id int primary key, dep int null, name nvarchar(20), salary decimal(10,2))
insert into Dep values (1, 'Surgery'), (2, 'Lab'), (3, 'Empty')
insert into Emp values (1, 1, 'Ann', 100), (2, 1, 'Bob', 150.5), (3, 2, 'Cid', 90), (4, null, 'Dan', 50)
select e.name, d.name as dep from Emp e join Dep d on d.id = e.dep order by e.name
select e.name, d.name as dep from Emp e left join Dep d on d.id = e.dep order by e.id
select d.name, e.name from Dep d left outer join Emp e on e.dep = d.id where e.id is null
select d.name, count(e.id) as n, sum(e.salary) as total from Dep d left join Emp e on e.dep = d.id group by d.name having count(e.id) > 0 order by total desc
select name from Emp where dep in (select id from Dep where name like 'S%') order by name
select name from Emp e where exists (select 1 from Dep d where d.id = e.dep and d.name = 'Lab')
select name, (select name from Dep where id = e.dep) as dep from Emp e order by id
select distinct dep from Emp order by dep
select name from Emp union select name from Dep order by name
select id from Emp union all select id from Dep order by 1
select id from Emp except select id from Dep
select id from Emp intersect select id from Dep order by id
select name, salary, row_number() over (order by salary desc) as rn, rank() over (partition by dep order by salary) as rk from Emp order by id
select name, case when salary > 100 then 'high' when salary > 60 then 'mid' else 'low' end as grade, case dep when 1 then 'S' else 'other' end as d from Emp order by id
select name from Emp order by salary offset 1 rows fetch next 2 rows only
select top 50 percent name from Emp order by id
select t.x from (select id * 10 as x from Emp) t where t.x > 20 order by t.x
;with r(n) as (select 1 union all select n + 1 from r where n < 4) select n from r
select * into #copy from Emp where salary > 95
select name from #copy order by name
GO
select name, (select top 1 name from Dep order by id) as first_dep from Emp where id = 1
select (select name from Emp where dep = 1) as two_rows
select 'after 512' as s
GO
