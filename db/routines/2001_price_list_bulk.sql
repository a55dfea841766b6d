-- The price list's bulk commands over the marked services. @codesServ is the key list of the marked rows
-- (a quoted global key and a comma per service) in Base64; each procedure decodes it with fn_base64_decode
-- and splits it with STRING_SPLIT. An empty list changes nothing.
IF OBJECT_ID('dbo.prsys_admin_setServicesToUseUDS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_setServicesToUseUDS
GO
CREATE PROCEDURE dbo.prsys_admin_setServicesToUseUDS
    @codesServ nvarchar(max),
    @isActive bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES SET useUDSCanSpis = @isActive
    WHERE ISNULL(kind, 0) = 0
      AND gl_id_svc_services IN (SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
                                 FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
                                 WHERE LTRIM(RTRIM(value)) <> '');
END
GO
IF OBJECT_ID('dbo.prsys_admin_ChangeTaxServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ChangeTaxServices
GO
CREATE PROCEDURE dbo.prsys_admin_ChangeTaxServices
    @codesServ nvarchar(max),
    @id_LIBFPTR_PARAM_TAX_TYPE int,
    @idUser int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES SET id_LIBFPTR_PARAM_TAX_TYPE = @id_LIBFPTR_PARAM_TAX_TYPE
    WHERE ISNULL(kind, 0) = 0
      AND gl_id_svc_services IN (SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
                                 FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
                                 WHERE LTRIM(RTRIM(value)) <> '');
END
GO
IF OBJECT_ID('dbo.prsys_admin_ChangeGroupServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ChangeGroupServices
GO
CREATE PROCEDURE dbo.prsys_admin_ChangeGroupServices
    @codesServ nvarchar(max),
    @idGroupServ int,
    @idUser int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @idGroupServ AND kind = 1)
    BEGIN
        RAISERROR(N'Группа услуг не найдена', 16, 1);
        RETURN;
    END
    UPDATE dbo.SVC_SERVICES SET ID_SVC_SERVICES_P = @idGroupServ
    WHERE ISNULL(kind, 0) = 0
      AND gl_id_svc_services IN (SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
                                 FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
                                 WHERE LTRIM(RTRIM(value)) <> '');
END
GO
-- Raises the cost of work of the clinic's marked services by @valueProcent per cent (kopecks), then
-- recalculates each.
IF OBJECT_ID('dbo.prsys_admin_setServicesIncreesWokrCost') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_setServicesIncreesWokrCost
GO
CREATE PROCEDURE dbo.prsys_admin_setServicesIncreesWokrCost
    @idglobal_Clinic uniqueidentifier,
    @codesServ nvarchar(max),
    @valueProcent int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @keys TABLE (n int IDENTITY(1, 1) NOT NULL, gl uniqueidentifier NULL);
    DECLARE @i int = 1;
    DECLARE @count int;
    DECLARE @gl uniqueidentifier;
    INSERT INTO @keys (gl)
    SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
    FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
    WHERE LTRIM(RTRIM(value)) <> '';
    UPDATE dbo.SVC_SERVICES SET PriceWork = ROUND(ISNULL(PriceWork, 0) * (100 + @valueProcent) / 100.0, 2)
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0 AND gl_id_svc_services IN (SELECT gl FROM @keys);
    SELECT @count = COUNT(*) FROM @keys;
    WHILE @i <= @count
    BEGIN
        SELECT @gl = gl FROM @keys WHERE n = @i;
        EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
        SET @i = @i + 1;
    END
END
GO
-- Raises the total of the clinic's marked services by @valueProcent per cent (kopecks) by changing only
-- the cost of work, then recalculates each.
IF OBJECT_ID('dbo.prsys_admin_setServicesIncreesServCost') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_setServicesIncreesServCost
GO
CREATE PROCEDURE dbo.prsys_admin_setServicesIncreesServCost
    @idglobal_Clinic uniqueidentifier,
    @codesServ nvarchar(max),
    @valueProcent int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @keys TABLE (n int IDENTITY(1, 1) NOT NULL, gl uniqueidentifier NULL);
    DECLARE @i int = 1;
    DECLARE @count int;
    DECLARE @gl uniqueidentifier;
    INSERT INTO @keys (gl)
    SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
    FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
    WHERE LTRIM(RTRIM(value)) <> '';
    UPDATE dbo.SVC_SERVICES
    SET PriceWork = ISNULL(PriceWork, 0)
                    + ROUND(ISNULL(PriceServices, 0) * (100 + @valueProcent) / 100.0, 2) - ISNULL(PriceServices, 0)
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0 AND gl_id_svc_services IN (SELECT gl FROM @keys);
    SELECT @count = COUNT(*) FROM @keys;
    WHILE @i <= @count
    BEGIN
        SELECT @gl = gl FROM @keys WHERE n = @i;
        EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
        SET @i = @i + 1;
    END
END
GO
