-- Functions and conversions at their edges, each row as SQL Server answers it
-- ISNUMERIC and white space: trailing spaces go, a text of spaces is 0; white space before the number goes too,
-- and a tab, a line end or a no-break space on its own converts to money's 0; inside or after a number it is no number
select v.name, isnumeric(v.t) as isnumeric
from (values ('tab', char(9)), ('line feed', char(10)), ('vertical tab', char(11)), ('form feed', char(12)),
             ('carriage return', char(13)), ('no-break space', nchar(160)), ('space', ' '), ('empty', ''),
             ('1 tab', '1' + char(9)), ('tab 2', char(9) + '2'), ('1 tab 2', '1' + char(9) + '2'),
             ('1 space', '1 '), ('space 2', ' 2'), ('line feed 2', char(10) + '2'), ('1 space 2', '1 2')) v(name, t)
GO
-- ISNUMERIC and money's currency signs (its documentation's table: a sign alone, before or after the sign,
-- never with a float's exponent), a backslash as the yen sign; money's and float's range
select v.t, isnumeric(v.t) as isnumeric
from (values (N'$'), (N'€5'), (N'£'), (N'-¥3'), (N'¥-3'), (N'₱1'), (N'₽1'), (N'\'), (N'\1'), (N'$1,000.50'),
             (N'$1e5'), (N'+-1'), (N'$$1'), (N'$922337203685477'), (N'$9223372036854775'), (N'1,2,3'),
             (N'1e308'), (N'1e309'), (N'1d308'), (replicate(N'9', 300)), (replicate(N'9', 309))) v(t)
GO
-- money takes the same currency signs; a sign, a currency sign or white space alone is 0
select cast(N'€5' as money) as euro, cast(N'-£3.5' as money) as pound, cast(N'¥-3' as money) as yen_before_sign,
       cast('\7' as money) as backslash, cast(N'₱' as money) as sign_only, cast(char(9) as money) as tab,
       cast('-' as money) as minus, cast(N'$1,2,3.5' as money) as commas
GO
select cast('+-1' as money) as two_signs
GO
select cast(N'₽1' as money) as not_a_money_sign
GO
-- float texts: an exponent written with D as well, no infinity, no NaN, float's range; '' is 0
select try_convert(float, '1d2') as d_exponent, try_convert(float, '-1.5D-1') as d_negative,
       try_convert(float, 'inf') as inf, try_convert(float, 'nan') as nan, try_convert(float, '1e309') as past_range,
       try_convert(float, '1e') as no_exponent, try_convert(float, '') as empty, try_convert(real, '3.5e38') as real_past
GO
-- '' is 1900-01-01 at midnight for every date and time type
select cast('' as datetime) as dt, cast('' as smalldatetime) as sdt, cast('' as date) as d, cast('' as datetime2) as dt2,
       cast(' ' as time) as t
GO
-- real arithmetic is real: its result rounded to 24 bits, float with it is float
declare @r real = 1.1
select @r as r, @r * 2 as real_times_int, @r * 2e0 as real_times_float, @r + cast(1 as money) as real_plus_money,
       @r / 3 as real_by_int, cast(3.4e38 as real) as real_max
GO
declare @r real = 3e38
select @r * 2 as past_real
GO
-- a chain of 100 real operands runs (one rounding at its end, not 100 calls inside one another)
declare @r real = 1.5
select @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r + @r as hundred
GO
-- %: integers, decimals with a scale (at the larger scale, the dividend's sign), money; by zero 8134
select 7 % 3 as ints, -7 % 3 as negative_int, 7.5 % 2 as decimal_int, 7.25 % 2.5 as decimals, -7.5 % 2 as negative,
       cast(10 as decimal(10,3)) % 3 as scale_3, 7 % 2.5 as int_decimal, cast(7.5 as money) % 2 as money_int,
       cast(null as decimal(5,2)) % 2 as null_value
GO
select 7.5 % 0 as by_zero
GO
select 7.5e0 % 2 as float_modulo
GO
-- an aggregate of an aggregate or of a sub-query is 130 (a window aggregate over a grouped one is not)
create table #n (c int)
insert #n values (1), (2), (4)
GO
select sum(sum(c)) over () as windowed, count(*) as rows_ from #n group by c % 2 order by rows_
select count(*) as having_subquery from #n having sum(c) > (select 1)
GO
select max(sum(c)) as nested from #n
GO
select sum((select 1)) as subquery from #n
GO
select avg(case when c in (select 1) then 1 else 0 end) as in_subquery from #n
GO
-- a name that is no built-in function is 195; a built-in the engine does not offer is 40001
select no_such_function(1) as f
GO
select soundex('Smith') as s
GO
select dbo.no_such_function(1) as f
GO
-- ISJSON: an object or an array by default, a bare scalar only as VALUE or SCALAR
select isjson('1') as number, isjson('"x"') as string, isjson('{}') as object, isjson('[]') as array,
       isjson(' {} ') as blanks, isjson('{} x') as trailing, isjson('1', scalar) as scalar_number,
       isjson('{}', scalar) as scalar_object, isjson('[1]', array) as array_array, isjson('{}', array) as array_object,
       isjson('{"a":1}', object) as object_object, isjson('null', value) as value_null
GO
-- NULLIF: the first argument's type, compared in the higher type; NULL as the first argument is 4151
select nullif(1, 1.0) as int_decimal, nullif(1.5, 1) as decimal_int, nullif(2, '2') as int_text,
       nullif(cast(1 as tinyint), 300) as tinyint_int, nullif(N'a', 'A ') as ci_trailing
GO
select nullif(null, 1) as n
GO
-- an error names the routine it happened in: a 217 raised in a dynamic batch names none
create procedure dbo.Through @n int as
begin
    declare @s nvarchar(100) = N'exec dbo.Through ' + cast(@n + 1 as nvarchar(10))
    exec (@s)
end
GO
begin try
    exec dbo.Through 1
end try
begin catch
    select error_number() as number, error_procedure() as in_procedure, error_line() as line
end catch
GO
exec dbo.Through 1
GO
