-- CONVERT of a datetime to text in each style of SQL Server's table (two-digit years below 100)
declare @d datetime = '20240305 14:07:09.123'
select convert(varchar(30), @d, 1) as s1, convert(varchar(30), @d, 101) as s101, convert(varchar(30), @d, 2) as s2,
       convert(varchar(30), @d, 102) as s102, convert(varchar(30), @d, 3) as s3, convert(varchar(30), @d, 103) as s103,
       convert(varchar(30), @d, 4) as s4, convert(varchar(30), @d, 104) as s104, convert(varchar(30), @d, 5) as s5,
       convert(varchar(30), @d, 105) as s105
select convert(varchar(30), @d, 6) as s6, convert(varchar(30), @d, 106) as s106, convert(varchar(30), @d, 7) as s7,
       convert(varchar(30), @d, 107) as s107, convert(varchar(30), @d, 8) as s8, convert(varchar(30), @d, 24) as s24,
       convert(varchar(30), @d, 108) as s108, convert(varchar(30), @d, 10) as s10, convert(varchar(30), @d, 110) as s110
select convert(varchar(30), @d, 11) as s11, convert(varchar(30), @d, 111) as s111, convert(varchar(30), @d, 12) as s12,
       convert(varchar(30), @d, 112) as s112, convert(varchar(30), @d, 14) as s14, convert(varchar(30), @d, 114) as s114,
       convert(varchar(30), @d, 23) as s23
select convert(varchar(30), @d, 0) as s0, convert(varchar(30), @d, 100) as s100, convert(varchar(30), @d, 9) as s9,
       convert(varchar(30), @d, 109) as s109, convert(varchar(30), @d, 13) as s13, convert(varchar(30), @d, 113) as s113
select convert(varchar(30), @d, 20) as s20, convert(varchar(30), @d, 120) as s120, convert(varchar(30), @d, 21) as s21,
       convert(varchar(30), @d, 121) as s121, convert(varchar(30), @d, 22) as s22, convert(varchar(30), @d, 126) as s126
GO
select convert(varchar(30), getdate(), 999) as v
GO
select convert(varchar(30), getdate(), 15) as v
GO
-- DATEFROMPARTS of a day that does not exist, DATEDIFF past int, DATEADD past the type's end
select datefromparts(2024, 2, 29) as leap_day, datefromparts(2024, null, 1) as null_part,
       datediff(millisecond, '20240101', '20240102') as ms_in_a_day, datediff_big(millisecond, '19000101', '20240101') as big
GO
select datefromparts(2023, 2, 29) as v
GO
select datefromparts(2024, 13, 1) as v
GO
select datediff(millisecond, '19000101', '20240101') as v
GO
select dateadd(year, 8000, cast('20240101' as datetime)) as v
GO
-- dates written with the month's English name read back: what CAST of a datetime to text writes, and SQL
-- Server's other alphabetic forms
declare @d datetime = '20240305 14:07:09.123'
select cast(cast(@d as varchar(30)) as datetime) as round_trip, cast(convert(varchar(30), @d, 109) as datetime) as s109,
       cast(convert(varchar(30), @d, 106) as datetime) as s106, cast(convert(varchar(30), @d, 107) as date) as s107,
       cast(convert(varchar(30), @d, 113) as datetime) as s113
select cast('15 March 2024' as datetime) as day_month_year, cast('March 15, 2024' as date) as month_day_year,
       cast('Apr 1996' as datetime) as month_year, cast('1996 APRIL 15' as datetime) as year_month_day,
       cast('15 Apr 96' as datetime) as two_digit_year, cast('dec 31 2024 11:59PM' as smalldatetime) as with_time
GO
select cast('Feb 30 2024' as datetime) as v
GO
select cast('Mar 15' as datetime) as v
GO
