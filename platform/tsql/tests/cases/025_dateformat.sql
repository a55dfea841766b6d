-- SET DATEFORMAT: the order of a date's parts in texts with separators, per type
-- under dmy (the session's default) a datetime text with the year first reads year-day-month
select cast('2024-03-11' as datetime) as dt, cast('2024-03-11' as smalldatetime) as sdt,
       cast('2024-03-11' as date) as d, cast('2024-03-11' as datetime2) as d2
select cast('2024-03-11T08:15:00' as datetime) as iso, cast('20240311 08:15' as datetime) as unseparated,
       cast('11.03.2024 08:15' as datetime) as dotted, cast('2024.03.11' as datetime) as year_first
GO
-- out of range: 242 for datetime and smalldatetime, 241 for date
select cast('2024-03-15' as datetime) as d
GO
select cast('2024-03-15 10:00' as smalldatetime) as d
GO
select cast('31.02.2024' as date) as d
GO
select cast('15.03.2080' as smalldatetime) as d
GO
select cast('2024-3' as datetime) as d
GO
declare @t nvarchar(20) = N'2024-03-15'
select cast(@t as datetime) as d
GO
-- the same batch text reads as the session's format has it when it runs
select cast('01/02/2024' as datetime) as d
GO
set dateformat mdy
GO
select cast('01/02/2024' as datetime) as d
GO
select cast('2024-03-15' as datetime) as mdy_iso, cast('03/15/24' as date) as two_digit_year
GO
set dateformat ymd
select cast('24/03/15' as datetime) as ymd, cast('03/15/2024' as datetime) as year_last
GO
set dateformat ydm
select cast('24/15/03' as datetime) as ydm, cast('2024-15-03' as datetime) as dt, cast('2024-03-15' as date) as d
GO
set dateformat myd
select cast('03/24/15' as datetime) as myd
set dateformat dym
select cast('15/24/03' as datetime) as dym
GO
set dateformat xyz
select 'after the error' as s
GO
-- inside a procedure it lasts until the procedure ends
set dateformat dmy
GO
create procedure dbo.ReadsMdy as
begin
    set dateformat mdy
    select cast('01/02/2024' as datetime) as inside
end
GO
exec dbo.ReadsMdy
select cast('01/02/2024' as datetime) as after_it
GO
-- CONVERT's style wins over the format
set dateformat mdy
select convert(datetime, '13/02/2024', 103) as s103, convert(datetime, '2024-02-13 10:20:30', 120) as s120
set dateformat dmy
select convert(datetime, '02/13/2024', 101) as s101
GO
