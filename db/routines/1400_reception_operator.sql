-- Look-ups of the operator record and the filter lists of the reception side: the cabinets of the
-- clinics by clinic number, a user's id, global author code and name by login within a clinic, and the
-- card of a record to reception.
IF OBJECT_ID(N'dbo.xv_Cabinets') IS NOT NULL
    DROP VIEW dbo.xv_Cabinets
GO
CREATE VIEW dbo.xv_Cabinets
AS
SELECT IDCab, NameCab, Clinik, idglobal_clinic
FROM dbo.repl_xv_Cabinets
GO
IF OBJECT_ID(N'dbo.fn_get_user_IDByLogin') IS NOT NULL
    DROP FUNCTION dbo.fn_get_user_IDByLogin
GO
CREATE FUNCTION dbo.fn_get_user_IDByLogin (@avlog nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS int
AS
BEGIN
    DECLARE @id int;
    SELECT TOP 1 @id = ID FROM dbo.repl_mkuser
    WHERE avlog = @avlog AND idglobal_clinic = @idglobal_Clinic AND ISNULL(isDell, 0) = 0;
    RETURN @id;
END
GO
IF OBJECT_ID(N'dbo.fn_get_id_avtor_user_ByID') IS NOT NULL
    DROP FUNCTION dbo.fn_get_id_avtor_user_ByID
GO
CREATE FUNCTION dbo.fn_get_id_avtor_user_ByID (@idUser int, @idglobal_clinic uniqueidentifier)
RETURNS uniqueidentifier
AS
BEGIN
    DECLARE @code uniqueidentifier;
    SELECT TOP 1 @code = id_mklog_global FROM dbo.repl_mkuser
    WHERE ID = @idUser AND idglobal_clinic = @idglobal_clinic;
    RETURN @code;
END
GO
IF OBJECT_ID(N'dbo.fn_getDoctorFIOByLogin') IS NOT NULL
    DROP FUNCTION dbo.fn_getDoctorFIOByLogin
GO
CREATE FUNCTION dbo.fn_getDoctorFIOByLogin (@avlog nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS nvarchar(150)
AS
BEGIN
    DECLARE @name nvarchar(150);
    SELECT TOP 1 @name = NameDoc FROM dbo.repl_mkuser
    WHERE avlog = @avlog AND idglobal_clinic = @idglobal_Clinic;
    RETURN @name;
END
GO
-- The card of a record to reception: no row when the record does not exist.
IF OBJECT_ID(N'dbo.prsys_getKartdataFrom_recordToPriem') IS NOT NULL
    DROP PROCEDURE dbo.prsys_getKartdataFrom_recordToPriem
GO
CREATE PROCEDURE dbo.prsys_getKartdataFrom_recordToPriem
    @idrrr uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idKart, idglobal_clinic_Kart
    FROM dbo.repl_mkrtu_record_to_priem
    WHERE idrrr = @idrrr AND idglobal_clinic = @idglobal_Clinic;
END
GO
