-- Functions of cards, receptions and tasks.
IF OBJECT_ID(N'dbo.fn_TrunctMilliseconds') IS NOT NULL
    DROP FUNCTION dbo.fn_TrunctMilliseconds
GO
-- The date and time without its milliseconds.
CREATE FUNCTION dbo.fn_TrunctMilliseconds(@dt datetime)
RETURNS datetime
AS
BEGIN
    RETURN DATEADD(millisecond, -DATEPART(millisecond, @dt), @dt)
END
GO
IF OBJECT_ID(N'dbo.fn_getCountTaskForIspol') IS NOT NULL
    DROP FUNCTION dbo.fn_getCountTaskForIspol
GO
-- Open tasks of an executor.
CREATE FUNCTION dbo.fn_getCountTaskForIspol(@idispol int)
RETURNS int
AS
BEGIN
    DECLARE @n int
    SELECT @n = COUNT(*) FROM dbo.mk_tasks WHERE idispol = @idispol AND ISNULL(isclosed, 0) = 0
    RETURN @n
END
GO
IF OBJECT_ID(N'dbo.fn_getCountTaskForControl') IS NOT NULL
    DROP FUNCTION dbo.fn_getCountTaskForControl
GO
-- Open tasks under a controller.
CREATE FUNCTION dbo.fn_getCountTaskForControl(@idcontrol int)
RETURNS int
AS
BEGIN
    DECLARE @n int
    SELECT @n = COUNT(*) FROM dbo.mk_tasks WHERE idcontrol = @idcontrol AND ISNULL(isclosed, 0) = 0
    RETURN @n
END
GO
