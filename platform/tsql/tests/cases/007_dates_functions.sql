declare @d datetime = '20240131 23:59:59.999', @e datetime = '2024-03-15T10:20:30.123'
select @d as d, dateadd(month, 1, '20240131') as m1, dateadd(day, -1, @e) as d1, datediff(day, '20240101', @e) as dd, datediff(month, '20231231', '20240101') as dm
select year(@e) as y, month(@e) as m, day(@e) as dy, datepart(hour, @e) as h, datepart(weekday, '20240315') as wd, datename(month, @e) as mn, eomonth('20240215') as eo
select convert(varchar(10), @e, 104) as s104, convert(varchar(8), @e, 112) as s112, convert(varchar(19), @e, 120) as s120, convert(varchar(23), @e, 121) as s121, convert(varchar(30), @e, 126) as s126
select cast(@e as date) as dt, cast('10:20:30' as time) as tm, cast(@e as datetime2) as d2, cast(@e as smalldatetime) as sd
select getdate() as now, @e + 1 as plus1, cast('20240101' as datetime) - 1 as minus1
select isnull(null, 5) as a, coalesce(null, null, 'x') as b, nullif(3, 3) as c, iif(1 < 2, 'y', 'n') as d
select left('abcdef', 2) as l, right('abcdef', 2) as r, substring('abcdef', 2, 3) as s, charindex('CD', 'abcdef') as ci, patindex('%d_f%', 'abcdef') as pi, replace('aXbx', 'x', '-') as rp, stuff('abcdef', 2, 3, '12') as st
select replicate('ab', 3) as rp, '[' + space(2) + ']' as sp, ltrim('  a ') + '|' as lt, rtrim(' a  ') + '|' as rt, trim('  a  ') + '|' as tr, char(65) as ch, nchar(1046) as nc, ascii('A') as asc1, unicode(N'Ж') as un
select str(3.14159, 6, 2) as st, concat('a', 1, null, 2.5) as cc, round(2.345, 2) as r1, round(cast(2.345 as float), 1) as r2, floor(-2.5) as fl, ceiling(2.1) as ce, abs(-3) as ab, power(2, 10) as pw, sqrt(16.0) as sq, sign(-2.5) as sg
select datalength(N'abc') as dl, len('abc   ') as ln, format(1234.5, 'N2') as f1, format(cast('20240315' as datetime), 'dd.MM.yyyy') as f2
select json_value(N'{"a":{"b":"x"},"n":5}', '$.a.b') as jv, json_value(N'{"n":5}', '$.n') as jn
select [key], value, type from openjson(N'{"a":1,"b":"t","c":[1,2]}')
GO
