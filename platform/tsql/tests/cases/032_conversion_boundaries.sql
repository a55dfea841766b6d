-- A number too long for the text it is cast to: '*' for an integer into char or varchar, error 8115 into
-- nchar or nvarchar; decimal and numeric 8115, money and smallmoney 234, float and real 232
select cast(12345 as varchar(3)) as int_varchar, cast(12345 as char(3)) as int_char,
       cast(cast(255 as tinyint) as varchar(2)) as tinyint_varchar, cast(-12 as varchar(2)) as negative,
       cast(123 as varchar(3)) as fits, cast(123.45 as varchar(6)) as decimal_fits, cast($1.5 as varchar(4)) as money_fits,
       cast(1.5e0 as varchar(3)) as float_fits
GO
select cast(12345 as nvarchar(3)) as int_nvarchar
GO
select cast(123.45 as varchar(3)) as decimal_varchar
GO
select cast(cast(123.45 as numeric(5,2)) as nchar(4)) as numeric_nchar
GO
select cast($123.45 as varchar(3)) as money_varchar
GO
select cast(cast(123.45 as smallmoney) as char(3)) as smallmoney_char
GO
select cast(123.45e0 as varchar(3)) as float_varchar
GO
select cast(cast(1.5 as real) as nvarchar(2)) as real_nvarchar
GO
declare @d decimal(9,2) = 1234.5
select convert(varchar(5), @d) as decimal_variable
GO
-- an integer into binary keeps its rightmost bytes; binary(n) longer than the integer is padded on the left
select cast(123456 as binary(2)) as int_binary2, cast(123456 as varbinary(2)) as int_varbinary2,
       cast(123456 as binary(4)) as int_binary4, cast(1 as binary(6)) as int_binary6, cast(1 as varbinary(6)) as int_varbinary6,
       cast(cast(1 as bigint) as binary(2)) as bigint_binary2, cast(cast(-1 as smallint) as binary(4)) as smallint_binary4,
       cast(cast(255 as tinyint) as binary(1)) as tinyint_binary1, cast(cast(-2 as bigint) as varbinary(3)) as bigint_varbinary3
-- binary into an integer: big-endian, the rightmost bytes of a longer value
select cast(0x0001E240 as int) as to_int, cast(0xE240 as int) as short_to_int, cast(0xE240 as smallint) as to_smallint,
       cast(0x0102030405 as int) as long_to_int, cast(0x80000000 as int) as int_min, cast(0xFF as tinyint) as to_tinyint,
       cast(0x00000000000000FF as tinyint) as long_to_tinyint, cast(0xFFFFFFFFFFFFFFFF as bigint) as to_bigint,
       cast(0x00 as bit) as bit0, cast(0x02 as bit) as bit1, cast(cast(123456 as binary(4)) as int) as round_trip
GO
-- a text whose number does not fit the integer type
select cast('2147483647' as int) as int_max, cast(' -2147483648 ' as int) as int_min, cast('255' as tinyint) as tinyint_max,
       cast('-' as int) as minus, cast('+' as int) as plus, cast('' as int) as empty
GO
select cast('2147483648' as int) as v
GO
select cast('300' as tinyint) as v
GO
select cast('-32769' as smallint) as v
GO
select cast('9223372036854775808' as bigint) as v
GO
-- money from texts of a currency sign, a sign, a point or commas alone is 0
select cast('$' as money) as dollar, cast('-' as money) as minus, cast('.' as money) as point,
       cast('' as money) as empty, cast('$1,234.56' as money) as grouped, cast('-$5' as money) as negative
GO
select cast('$x' as money) as v
GO
-- smalldatetime rounds to the minute: 29.998 seconds down, 29.999 up (datetime's 1/300 s reads .999 as the
-- next second)
select cast('20240101 10:00:29.998' as smalldatetime) as s29_998, cast('20240101 10:00:29.999' as smalldatetime) as s29_999,
       cast('20240101 10:00:30' as smalldatetime) as s30, cast('20240101 23:59:59.999' as smalldatetime) as next_day,
       cast(cast('20240101 10:00:29.998' as datetime) as smalldatetime) as from_datetime,
       cast('20790606 23:59:29.998' as smalldatetime) as last_minute
GO
select cast('20790606 23:59:29.999' as smalldatetime) as past_the_end
GO
-- the ends of datetime, date and datetime2
select cast('17530101' as datetime) as dt_first, cast('99991231 23:59:59.997' as datetime) as dt_last,
       cast('0001-01-01' as date) as d_first, cast('9999-12-31' as date) as d_last,
       cast('9999-12-31 23:59:59.9999999' as datetime2) as d2_last
GO
select cast('99991231 23:59:59.999' as datetime) as v
GO
select cast('17521231' as datetime) as v
GO
-- other overflows at a type's end
select cast(2147483648 as int) as v
GO
select cast(1e10 as int) as v
GO
select cast(256 as tinyint) as v
GO
select cast(123.45 as decimal(4,2)) as v
GO
select cast(1e308 as real) as v
GO
select cast(12.345 as decimal(4,2)) as rounded, cast(0.5 as int) as half, cast(-0.5 as int) as minus_half,
       cast(-2147483648 as int) as int_min, cast(9223372036854775807 as bigint) as bigint_max,
       cast('2' as bit) as text_2, cast(-1 as bit) as minus_one, cast('TRUE' as bit) as text_true
GO
-- ISNUMERIC: 1 for what converts to any number type (a currency sign, a sign, a point or a comma alone
-- convert to money; 'd' is an exponent as 'e'), 0 for the rest
select t, isnumeric(t) as isnumeric
from (values ('1'), (' 12 '), ('-1'), ('+1'), ('1.'), ('.5'), ('1e5'), ('1E-5'), ('1d5'), ('$'), ('+'), ('-'), ('.'),
             (','), ('1,000'), ('$-1'), ('-$1'), ('$1,234.56'), (''), (' '), ('e'), ('1e'), ('.e1'), ('1.2.3'),
             ('0x1A'), ('1 000'), ('abc'), ('1-')) v(t)
select isnumeric(null) as null_text, isnumeric(5) as int_value, isnumeric(cast(null as int)) as null_int,
       isnumeric(getdate()) as date_value
GO
-- TRY_CAST and TRY_CONVERT: NULL where the value does not convert, the value where it does, and CAST's
-- error 529 where the types never convert
select try_convert(int, '1.0') as dotted, try_convert(int, ' 12 ') as blanks, try_convert(int, '') as empty,
       try_convert(int, '2147483648') as too_big, try_convert(tinyint, '-1') as negative_tinyint,
       try_convert(float, '') as float_empty, try_convert(decimal(5,2), '') as decimal_empty,
       try_convert(decimal(3,1), '99.95') as decimal_overflow, try_convert(money, '$') as money_dollar,
       try_convert(datetime, '') as datetime_empty, try_convert(date, '2024-02-30') as no_such_day,
       try_cast('2024-02-29' as date) as leap_day, try_convert(bit, 'x') as bit_text,
       try_convert(uniqueidentifier, 'zz') as guid_text, try_convert(int, 12.7) as decimal_int,
       try_convert(varchar(2), 12345) as int_varchar, try_convert(int, null) as null_value
GO
select try_convert(date, 5) as v
GO
select try_cast(1 as uniqueidentifier) as v
GO
select try_convert(int, cast('20240101' as date)) as v
GO
-- LEFT, RIGHT and SUBSTRING with a negative length
select left('abc', 0) as left0, left('abc', 5) as left5, right('abc', 5) as right5, substring('abc', 0, 2) as sub0,
       substring('abc', -1, 3) as sub_negative_start, substring('abc', 5, 1) as sub_past_end
GO
select left('abc', -1) as v
GO
select substring('abc', 1, -1) as v
GO
select right('abc', -1) as v
GO
declare @s varchar(20) = 'no blank'
select left(@s, charindex('-', @s) - 1) as v
GO
-- a computed column over the clock: read when the row is read
create table dbo.Stamped (id int not null, made as getdate(), utc as getutcdate(), tomorrow as dateadd(day, 1, getdate()),
                          twice as (id * 2))
insert into dbo.Stamped (id) values (1), (2)
select id, made, tomorrow, case when utc is not null then 'set' end as utc, twice from dbo.Stamped order by id
select name, is_computed from sys.columns where object_id = object_id('dbo.Stamped') order by column_id
GO
alter table dbo.Stamped add note varchar(10) null
GO
update dbo.Stamped set note = 'x' where id = 1
select id, made, note from dbo.Stamped where made <= getdate() order by id
GO
-- a computed column over a user-defined function or NEWID() is refused in words (it failed with a bare
-- result code of SQLite)
create function dbo.PlusOne(@x int) returns int as begin return @x + 1 end
GO
create table dbo.Called (id int, next_id as dbo.PlusOne(id))
GO
-- TYPE_NAME and TYPE_ID: system types by their ids, table types by theirs, over sys.columns and sys.parameters
create type dbo.IdList as table (id int not null)
GO
create table dbo.Typed (i int, n nvarchar(10), m money, d datetime, g uniqueidentifier, b varbinary(max), s sysname)
GO
create procedure dbo.TakesTypes @a int, @b varchar(5), @c decimal(9,2), @ids dbo.IdList readonly as select 1 as x
GO
select c.name, type_name(c.system_type_id) as system_type, type_name(c.user_type_id) as user_type
from sys.columns c where c.object_id = object_id('dbo.Typed') order by c.column_id
select p.name, type_name(p.user_type_id) as type_name, case when p.user_type_id = type_id('dbo.IdList') then 'yes' end as table_type_id
from sys.parameters p where p.object_id = object_id('dbo.TakesTypes') order by p.parameter_id
GO
select type_id('int') as int_id, type_id('NVARCHAR') as nvarchar_id, type_id('sys.datetime') as qualified,
       type_id('sysname') as sysname_id, type_id('nothing') as unknown, type_name(56) as name_56,
       type_name(type_id('money')) as round_trip, type_name(9999) as unknown_id, type_name(null) as null_id,
       type_name(type_id('IdList')) as table_type, t.name as from_sys_types
from sys.types t where t.user_type_id = type_id('dbo.IdList')
GO
