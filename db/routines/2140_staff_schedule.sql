-- The staff work schedule: the planned hours of a doctor's intervals that begin within a period (the
-- week print's WCH).
IF OBJECT_ID(N'dbo.fn_CountHoursOfDoctor') IS NOT NULL
    DROP FUNCTION dbo.fn_CountHoursOfDoctor
GO
CREATE FUNCTION dbo.fn_CountHoursOfDoctor (@IDDoctor int, @dtFrom datetime, @dtTo datetime)
RETURNS decimal(10, 2)
AS
BEGIN
    DECLARE @minutes int;
    SELECT @minutes = SUM(DATEDIFF(minute, DTBeg, DTEnd)) FROM dbo.repl_AAV_LISTGWORK
    WHERE IDDoctor = @IDDoctor AND DTBeg BETWEEN @dtFrom AND @dtTo;
    RETURN CAST(ISNULL(@minutes, 0) AS decimal(10, 2)) / 60;
END
GO
