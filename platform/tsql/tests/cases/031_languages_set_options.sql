-- SET LANGUAGE: each language's DATEFORMAT, DATEFIRST, month and day names, @@LANGUAGE and @@LANGID, and
-- SQL Server's message. A session starts in русский (dmy, DATEFIRST 1).
select @@language as lang, @@langid as langid, @@datefirst as datefirst, datename(month, '20240315') as month_name,
       datename(weekday, '20240315') as day_name, datepart(weekday, '20240315') as weekday_no,
       cast('03/04/2024' as datetime) as slashed
GO
set language us_english
select @@language as lang, @@langid as langid, @@datefirst as datefirst, datename(month, '20240315') as month_name,
       datename(weekday, '20240315') as day_name, datepart(weekday, '20240315') as weekday_no,
       cast('03/04/2024' as datetime) as slashed, cast('2024-03-04 10:00:00' as datetime) as dashed
GO
set language british
select @@language as lang, @@langid as langid, @@datefirst as datefirst, datename(month, '20241215') as month_name,
       datename(weekday, '20241215') as day_name, datepart(weekday, '20241215') as weekday_no,
       cast('03/04/2024' as datetime) as slashed, cast('2024-03-04 10:00:00' as datetime) as dashed
GO
set language russian
select @@language as lang, @@langid as langid, @@datefirst as datefirst, datename(dw, '20240317') as sunday,
       datepart(dw, '20240317') as sunday_no, cast('03/04/2024' as datetime) as slashed
-- every month's and day's name of the language
select m, datename(month, datefromparts(2024, m, 1)) as month_name,
       datename(weekday, datefromparts(2024, 1, m)) as day_name
from (values (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12)) v(m) order by m
GO
-- the name or the alias, bare, quoted, Unicode, bracketed or in a variable
declare @l sysname = N'English'
set language @l
select @@language as from_variable
set language 'British English'
select @@language as alias_quoted
set language [us_english]
select @@language as bracketed
set language N'русский'
select @@language as unicode_name
GO
set language klingon
select 'after the error' as s
GO
-- SET DATEFIRST and SET DATEFORMAT after a language change it again; a new language sets both back
set language us_english
set datefirst 1
set dateformat dmy
select @@datefirst as datefirst, cast('03/04/2024' as datetime) as dmy_date
set language us_english
select @@datefirst as datefirst, cast('03/04/2024' as datetime) as mdy_date
GO
-- inside a procedure or a dynamic batch the language lasts until it ends
set language russian
GO
create procedure dbo.InEnglish as
begin
    set language us_english
    select @@language as inside, datename(month, '20240315') as month_name
end
GO
exec dbo.InEnglish
select @@language as after_it, @@datefirst as datefirst, datename(month, '20240315') as month_name
exec ('set language british select @@language as dynamic')
select @@language as after_dynamic
GO
-- SET ANSI_NULLS OFF: = and <> against a NULL variable or literal are IS NULL and IS NOT NULL; against a
-- value they compare as under ON (a NULL column is neither equal nor unequal to 2)
create table #n (x int)
insert #n values (1), (null), (2)
set ansi_nulls off
declare @null int = null, @two int = 2
select (select count(*) from #n where x = null) as eq_literal, (select count(*) from #n where x <> null) as ne_literal,
       (select count(*) from #n where x = @null) as eq_variable, (select count(*) from #n where x <> @null) as ne_variable,
       (select count(*) from #n where null = x) as literal_left, (select count(*) from #n where x <> @two) as ne_value,
       (select count(*) from #n where x = @two) as eq_value,
       case when @null = null then 'equal' else 'not equal' end as null_eq_null,
       case when @two <> null then 'unequal' else 'not unequal' end as value_ne_null
if @null = null print 'IF: @null = null is true'
set ansi_nulls on
select (select count(*) from #n where x = null) as eq_literal_on, (select count(*) from #n where x <> @null) as ne_variable_on,
       case when @null = null then 'equal' else 'unknown' end as null_eq_null_on
GO
-- SET CONCAT_NULL_YIELDS_NULL OFF: + of texts reads NULL as ''
declare @s varchar(10) = null, @n nvarchar(10) = null
set concat_null_yields_null off
select 'abc' + null as literal, @s + 'x' as left_null, 'x' + @s + 'y' + @s as chain, @n + N'ю' as unicode,
       isnull(@s + @s, 'null') as both_null
set concat_null_yields_null on
select 'abc' + null as literal, @s + 'x' as left_null
set ansi_nulls, concat_null_yields_null off
select 'a' + @s as in_a_list
set ansi_nulls, concat_null_yields_null on
select 'a' + @s as in_a_list_on
GO
-- @@ROWCOUNT: SET, BEGIN TRANSACTION, COMMIT, PRINT and RAISERROR set it to 0; an assignment to 1
create table dbo.R (n int)
insert dbo.R values (1), (2), (3)
set nocount on
select @@rowcount as after_set
update dbo.R set n = n + 1
begin transaction
select @@rowcount as after_begin
update dbo.R set n = n + 1
commit
select @@rowcount as after_commit
update dbo.R set n = n + 1
print 'printed'
select @@rowcount as after_print
update dbo.R set n = n + 1
raiserror('informational', 0, 1)
select @@rowcount as after_raiserror
declare @v int
update dbo.R set n = n + 1
set @v = 5
select @@rowcount as after_assignment
update dbo.R set n = n + 1
set datefirst @@rowcount
select @@datefirst as datefirst_from_rowcount
GO
