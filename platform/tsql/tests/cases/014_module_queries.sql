create table dbo.KART (ID int primary key, FIO nvarchar(100), DayRozhd datetime, PHONE varchar(20))
insert into KART values (1, N'Иванова Мария', '20230115', '+79990001122'), (2, N'Петров Пётр', '05.06.2020', null)
GO
create view dbo.V_VV_SEARCHPACIENTA as select ID, FIO, PHONE, DayRozhd from KART
GO
create function dbo.getClinicID() returns uniqueidentifier as begin return '0E0B7A38-0C43-4D5A-9C36-2F8C3A7A0001' end
GO
SELECT TOP 100 PERCENT *, dbo.getClinicID() as selfID FROM V_VV_SEARCHPACIENTA WHERE (FIO LIKE N'%мари%') AND (ID > 0)
select CONVERT(VARCHAR(33), getDate(), 126)
select 'O'+char(39)+'Brien' as n
select FIO, DATEDIFF(MONTH, DayRozhd, GETDATE()) as months, YEAR(DayRozhd) as y from KART order by ID
select ID from KART where PHONE is null or PHONE = ''
select ISNULL(PHONE, '-') as p, LEN(FIO) as l, LEFT(FIO, 7) as f, RTRIM(FIO + '   ') + '|' as r from KART order by ID
GO
