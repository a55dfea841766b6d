-- APPLY over STRING_SPLIT and OPENJSON of a column
create table dbo.T (id int, tags nvarchar(100), doc nvarchar(200))
insert into dbo.T values (1, N'a,b,c', N'{"x":1,"y":"two"}'), (2, N'x', N'[10,20]'), (3, null, null)
select t.id, s.value from dbo.T t cross apply string_split(t.tags, ',') s order by t.id, s.value
select t.id, s.value from dbo.T t outer apply string_split(t.tags, ',') s order by t.id, s.value
select t.id, j.[key], j.value, j.type from dbo.T t cross apply openjson(t.doc) j order by t.id, j.[key]
select value from string_split(N'one;;two', ';')
GO
-- LIKE: trailing blanks of the value count for Unicode, not for varchar
select case when N'abc ' like N'abc' then 1 else 0 end as unicode_blank,
       case when 'abc ' like 'abc' then 1 else 0 end as varchar_blank,
       case when N'abc' like N'abc ' then 1 else 0 end as pattern_blank,
       case when N'абв  ' = N'абв' then 1 else 0 end as equal_ignores_blanks
GO
-- results of types that are not max are cut at 8000 bytes (4000 characters)
declare @a varchar(5000) = replicate('a', 5000), @b varchar(5000) = replicate('b', 5000)
declare @m varchar(max) = replicate('a', 5000)
select len(replicate('a', 10000)) as replicate_varchar, len(replicate(cast('a' as varchar(max)), 10000)) as replicate_max,
       len(replicate(N'я', 5000)) as replicate_nvarchar, len(@a + @b) as concat_cut, len(@m + @b) as concat_max
GO
-- float as text: six digits, an exponent of three digits
select cast(1e20 as varchar(30)) as f1, cast(cast(123456.789 as float) as varchar(30)) as f2,
       convert(varchar(30), cast(0.000012345 as float)) as f3, cast(cast(1.5 as float) as nvarchar(30)) as f4,
       cast(cast(-2.5e-7 as float) as varchar(30)) as f5
GO
-- RAISERROR: %u %x %o as 32-bit, %*.*s takes width and precision from the arguments
raiserror('u=%u x=%x X=%X o=%o d=%d', 10, 1, -1, 255, 255, 8, -5)
raiserror('[%*.*s] [%-5s] [%5d] [%.2s] [%s]', 10, 1, 8, 3, 'abcdef', 'ab', 42, 'xyz', null)
GO
-- conversion messages name decimal "numeric"
select cast('abc' as decimal(5,2))
GO
select cast(123456 as decimal(4,1))
GO
select cast(12.345 as decimal(3,1))
GO
-- CONVERT input styles
select convert(datetime, '02/13/2024', 101) as s101, convert(datetime, '13/02/2024', 103) as s103,
       convert(datetime, '13.02.2024', 104) as s104, convert(datetime, '20240213', 112) as s112
select convert(datetime, '2024-02-13 10:20:30', 120) as s120, convert(datetime, '2024-02-13 10:20:30.123', 121) as s121,
       convert(datetime, '2024-02-13T10:20:30.123', 126) as s126, convert(datetime, '10:20:30', 108) as s108
GO
select convert(datetime, '13/02/2024', 101) as month_13
GO
-- output styles
declare @d datetime = '20240213 10:20:30.123'
select convert(varchar(30), @d, 101) as o101, convert(varchar(30), @d, 103) as o103, convert(varchar(30), @d, 104) as o104,
       convert(varchar(30), @d, 108) as o108, convert(varchar(30), @d, 112) as o112, convert(varchar(30), @d, 120) as o120,
       convert(varchar(30), @d, 121) as o121, convert(varchar(30), @d, 126) as o126
GO
-- smalldatetime rounds to the minute (29.998 seconds down, 30 up)
select cast('20240213 10:20:29.998' as smalldatetime) as down, cast('20240213 10:20:30' as smalldatetime) as up,
       cast('20240213 23:59:30' as smalldatetime) as next_day
GO
