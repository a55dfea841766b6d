-- The week grid of the doctors' working time: the number of a doctor's records to reception of a day, and
-- the end of a day.

-- A doctor's records to reception in a clinic that begin on the day of @day.
IF OBJECT_ID(N'dbo.repl_fn_mkrtu_countNonBasaClientRecs') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_mkrtu_countNonBasaClientRecs
GO
CREATE FUNCTION dbo.repl_fn_mkrtu_countNonBasaClientRecs (@idglobal_clinic uniqueidentifier, @iddoctor int,
                                                          @day datetime)
RETURNS int
AS
BEGIN
    DECLARE @from datetime;
    DECLARE @n int;
    SET @from = DATEADD(day, DATEDIFF(day, 0, @day), 0);
    SELECT @n = COUNT(*) FROM dbo.repl_mkrtu_record_to_priem
    WHERE idglobal_clinic = @idglobal_clinic AND iddoctor = @iddoctor
      AND dtbeg >= @from AND dtbeg < DATEADD(day, 1, @from);
    RETURN ISNULL(@n, 0);
END
GO
-- The last moment of the day of @dt that a datetime holds (23:59:59.997).
IF OBJECT_ID(N'dbo.fn_dateEof') IS NOT NULL
    DROP FUNCTION dbo.fn_dateEof
GO
CREATE FUNCTION dbo.fn_dateEof (@dt datetime)
RETURNS datetime
AS
BEGIN
    RETURN DATEADD(ms, -3, DATEADD(day, DATEDIFF(day, 0, @dt) + 1, 0));
END
GO
