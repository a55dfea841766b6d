-- Nesting that SQL Server runs: scalar sub-queries inside one another (with and without FROM), REPLACE
-- over REPLACE, CASE to its own limit of ten levels (past it error 125), plain sub-queries reading outer
-- columns only, no row (NULL) and two rows (512); @@NESTLEVEL and the 32 levels through dynamic batches
select (select (select (select (select (select (select (select (select (select (select (select (select (select (select 1 + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) + 1 as x) as fourteen_levels
GO
select (select (select (select (select (select (select (select (select a from (values (1)) t0(a)) + t1.a from (values (1)) t1(a)) + t2.a from (values (1)) t2(a)) + t3.a from (values (1)) t3(a)) + t4.a from (values (1)) t4(a)) + t5.a from (values (1)) t5(a)) + t6.a from (values (1)) t6(a)) + t7.a from (values (1)) t7(a)) as eight_levels_with_from
GO
select replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace('a', 'a', 'b'), 'b', 'c'), 'c', 'd'), 'd', 'e'), 'e', 'f'), 'f', 'g'), 'g', 'h'), 'h', 'i'), 'i', 'j'), 'j', 'k'), 'k', 'l'), 'l', 'm'), 'm', 'n'), 'n', 'o'), 'o', 'p'), 'p', 'q'), 'q', 'r'), 'r', 's'), 's', 't'), 't', 'u'), 'u', 'v'), 'v', 'w'), 'w', 'x'), 'x', 'y'), 'y', 'z'), 'q25', ''), 'q26', ''), 'q27', ''), 'q28', ''), 'q29', ''), 'q30', ''), 'q31', ''), 'q32', ''), 'q33', ''), 'q34', ''), 'q35', ''), 'q36', ''), 'q37', ''), 'q38', ''), 'q39', ''), 'q40', ''), 'q41', ''), 'q42', ''), 'q43', ''), 'q44', ''), 'q45', ''), 'q46', ''), 'q47', ''), 'q48', ''), 'q49', ''), 'q50', ''), 'q51', ''), 'q52', ''), 'q53', ''), 'q54', ''), 'q55', ''), 'q56', ''), 'q57', ''), 'q58', ''), 'q59', '') as sixty_replaces, replace(replace(replace(null, 'a', 'b'), 'c', 'd'), 'e', 'f') as null_text,
       replace(replace('abc', 'a', null), 'c', 'd') as null_pattern
GO
create table dbo.Words (id int, w varchar(10) collate Latin1_General_CS_AS)
insert into dbo.Words values (1, 'aAbB'), (2, 'AAaa'), (3, 'bbbb')
-- each REPLACE of a chain over a case-sensitive column compares case-sensitively, as its result keeps the
-- column's collation
select id, replace(replace(w, 'a', 'x'), 'B', 'y') as cs, replace(replace(cast(w as varchar(10)) collate Latin1_General_CI_AS, 'a', 'x'), 'B', 'y') as ci
from dbo.Words order by id
GO
select case when 10 > 0 then case when 9 > 0 then case when 8 > 0 then case when 7 > 0 then case when 6 > 0 then case when 5 > 0 then case when 4 > 0 then case when 3 > 0 then case when 2 > 0 then case when 1 > 0 then 'deep' else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end as ten_cases
GO
select case when 11 > 0 then case when 10 > 0 then case when 9 > 0 then case when 8 > 0 then case when 7 > 0 then case when 6 > 0 then case when 5 > 0 then case when 4 > 0 then case when 3 > 0 then case when 2 > 0 then case when 1 > 0 then 'deep' else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end else 'no' end as eleven_cases
GO
select id,
       (select o.id * 10 from dbo.Words x where x.id = 1) as outer_only,
       (select x.w from dbo.Words x where x.id = o.id) as own,
       (select x.w from dbo.Words x where x.id = 9) as no_row
from dbo.Words o order by id
GO
select (select w from dbo.Words where id > 1) as two_rows
GO
select 'the batch after goes on' as s
GO
-- @@NESTLEVEL: a dynamic batch is one level, sp_executesql two (the procedure and its batch), as SQL
-- Server's own example shows
select @@nestlevel as top_level
exec ('select @@nestlevel as one_greater')
exec sp_executesql N'select @@nestlevel as two_greater'
GO
-- a procedure calling itself through a dynamic batch: two levels a call, 217 past 32
create table #levels (n int, lvl int)
GO
create procedure dbo.Deeper @n int as
begin
  insert into #levels values (@n, @@nestlevel)
  declare @s nvarchar(100) = N'exec dbo.Deeper ' + cast(@n + 1 as nvarchar(10))
  if @n < 40 exec (@s)
end
GO
exec dbo.Deeper 1
select max(n) as calls, max(lvl) as deepest from #levels
GO
