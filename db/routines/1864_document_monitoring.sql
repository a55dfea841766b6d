-- Monitoring readings: one reading written (inserted or replaced), the readings of a moment moved to another
-- moment, and every reading of a document deleted. Moments come as texts 'yyyymmdd hh:nn:ss'.
IF OBJECT_ID(N'dbo.pr_InsertUpdate_HH_MONITOR_ALL') IS NOT NULL
    DROP PROCEDURE dbo.pr_InsertUpdate_HH_MONITOR_ALL
GO
CREATE PROCEDURE dbo.pr_InsertUpdate_HH_MONITOR_ALL
    @dt varchar(20),
    @IDP_DOC int,
    @docum_code nvarchar(50),
    @val float
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @moment datetime;
    SET @moment = CAST(@dt AS datetime);
    IF EXISTS (SELECT 1 FROM dbo.HH_MONITOR_ALL WHERE DOCUM_CODE = @docum_code AND DT = @moment AND IDP_DOC = @IDP_DOC)
        UPDATE dbo.HH_MONITOR_ALL SET VALPAR = @val
        WHERE DOCUM_CODE = @docum_code AND DT = @moment AND IDP_DOC = @IDP_DOC;
    ELSE
        INSERT INTO dbo.HH_MONITOR_ALL (DOCUM_CODE, DT, IDP_DOC, VALPAR) VALUES (@docum_code, @moment, @IDP_DOC, @val);
END
GO
IF OBJECT_ID(N'dbo.pr_MONITOR_EditDatatime') IS NOT NULL
    DROP PROCEDURE dbo.pr_MONITOR_EditDatatime
GO
CREATE PROCEDURE dbo.pr_MONITOR_EditDatatime
    @docum_code nvarchar(50),
    @dtold varchar(20),
    @dtnew varchar(20)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.HH_MONITOR_ALL SET DT = CAST(@dtnew AS datetime)
    WHERE DOCUM_CODE = @docum_code AND DT = CAST(@dtold AS datetime);
END
GO
IF OBJECT_ID(N'dbo.pr_MONITOR_Delete') IS NOT NULL
    DROP PROCEDURE dbo.pr_MONITOR_Delete
GO
CREATE PROCEDURE dbo.pr_MONITOR_Delete
    @docum_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.HH_MONITOR_ALL WHERE DOCUM_CODE = @docum_code;
END
GO
