-- character bytes: varchar text is Windows-1251, a varbinary read as varchar is too
select cast(0xCFF0E8E2E5F2 as varchar(20)) as v, cast(0x4B6F74 as varchar(10)) as latin
go
select cast('Привет' as varbinary(20)) as b, datalength(cast('Привет' as varbinary(20))) as n
go
select cast(cast('Кот и пёс' as varbinary(max)) as varchar(max)) as round_trip
go
declare @b varbinary(max) = cast('Ёж' as varbinary(max))
select @b as b, convert(varchar(max), @b) as v, convert(varchar(max), @b, 1) as hex1, convert(varchar(max), @b, 2) as hex2
go
select convert(varbinary(10), '0xC0E1', 1) as from_hex, convert(varbinary(10), 'C0E1', 2) as from_hex2
go
