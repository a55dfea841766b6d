-- Look-ups of the client foundation: the database's own clinic and name, the clinic list, document
-- codes, module parameters, system configuration flags, loyalty-service cashiers, the right check of
-- interface elements and the driver settings of cash registers.
IF OBJECT_ID(N'dbo.getClinicID') IS NOT NULL
    DROP FUNCTION dbo.getClinicID
GO
CREATE FUNCTION dbo.getClinicID ()
RETURNS uniqueidentifier
AS
BEGIN
    DECLARE @id uniqueidentifier;
    SELECT TOP 1 @id = idglobal_Clinic FROM dbo.sys_db_identity ORDER BY id;
    RETURN @id;
END
GO
IF OBJECT_ID(N'dbo.getDBNameID') IS NOT NULL
    DROP FUNCTION dbo.getDBNameID
GO
CREATE FUNCTION dbo.getDBNameID ()
RETURNS nvarchar(128)
AS
BEGIN
    DECLARE @name nvarchar(128);
    SELECT TOP 1 @name = DBNameID FROM dbo.sys_db_identity ORDER BY id;
    RETURN @name;
END
GO
IF OBJECT_ID(N'dbo.repl_fn_tab_listClinic') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_tab_listClinic
GO
CREATE FUNCTION dbo.repl_fn_tab_listClinic ()
RETURNS TABLE
AS
RETURN (
    SELECT idglobal_Clinic, idfilial, namefilial, ShName, nameOrgOnPrices, sms_podpis, contextfilial, rekprint,
           gl_id_filial
    FROM dbo.repl_listfilials
)
GO
IF OBJECT_ID(N'dbo.repl_fn_GetClinickNameMy') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_GetClinickNameMy
GO
CREATE FUNCTION dbo.repl_fn_GetClinickNameMy (@idglobal_clinic uniqueidentifier)
RETURNS nvarchar(150)
AS
BEGIN
    DECLARE @name nvarchar(150);
    SELECT TOP 1 @name = namefilial FROM dbo.repl_listfilials WHERE idglobal_Clinic = @idglobal_clinic;
    RETURN @name;
END
GO
-- The next code of a document kind (idNameTab: "Clients", "Pacients", ...) in a clinic: the counter's
-- prefix followed by its new value; a kind without a counter starts at 1.
IF OBJECT_ID(N'dbo.fnsys_GeneratorCode') IS NOT NULL
    DROP PROCEDURE dbo.fnsys_GeneratorCode
GO
CREATE PROCEDURE dbo.fnsys_GeneratorCode
    @idglobal_Clinic uniqueidentifier,
    @idNameTab nvarchar(150),
    @genCode nvarchar(150) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @value int;
    DECLARE @prefix nvarchar(20);
    BEGIN TRAN;
    UPDATE dbo.sys_code_generators SET lastValue = lastValue + 1
    WHERE idglobal_Clinic = @idglobal_Clinic AND idNameTab = @idNameTab;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.sys_code_generators (idglobal_Clinic, idNameTab, prefix, lastValue)
        VALUES (@idglobal_Clinic, @idNameTab, N'', 1);
    SELECT @value = lastValue, @prefix = prefix FROM dbo.sys_code_generators
    WHERE idglobal_Clinic = @idglobal_Clinic AND idNameTab = @idNameTab;
    COMMIT TRAN;
    SET @genCode = ISNULL(@prefix, N'') + CAST(@value AS nvarchar(20));
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_getValueParametr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getValueParametr
GO
CREATE PROCEDURE dbo.prsys_admin_getValueParametr
    @idmenu_param uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ValuePar FROM dbo.cfg_menu_params WHERE idmenu_param = @idmenu_param;
END
GO
-- ErrCode 200 with the flag's value when the parameter exists, 400 otherwise.
IF OBJECT_ID(N'dbo.prsys_admin_getSystemConfigParametr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getSystemConfigParametr
GO
CREATE PROCEDURE dbo.prsys_admin_getSystemConfigParametr
    @idmenu_param uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cfg_system_params WHERE idmenu_param = @idmenu_param)
        SELECT 200 AS ErrCode, ValuePar FROM dbo.cfg_system_params WHERE idmenu_param = @idmenu_param;
    ELSE
        SELECT 400 AS ErrCode, CAST(NULL AS int) AS ValuePar;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_get_idKassir') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_get_idKassir
GO
CREATE PROCEDURE dbo.prsys_uds_get_idKassir
    @mklog nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @uuidKassir nvarchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @uuidKassir = NULL;
    SELECT TOP 1 @uuidKassir = uuidKassir FROM dbo.uds_kassirs
    WHERE mklog = @mklog AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- The right of a user to an interface element in a clinic: 0 allowed, 1 no right, 2 the element is not
-- set up for the clinic, 3 no such element. The user is found by login in the clinic's users (local
-- users for the database's own clinic), or given by doctor id.
IF OBJECT_ID(N'dbo.fn_cfg_elementCheckDo') IS NOT NULL
    DROP FUNCTION dbo.fn_cfg_elementCheckDo
GO
CREATE FUNCTION dbo.fn_cfg_elementCheckDo (
    @element_code uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @mklog nvarchar(50),
    @idDoctor int,
    @UseIDDoctor bit
)
RETURNS int
AS
BEGIN
    IF @element_code IS NULL OR NOT EXISTS (SELECT 1 FROM dbo.cfg_elements WHERE element_code = @element_code)
        RETURN 3;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_elements_clinic
                   WHERE element_code = @element_code AND idglobal_Clinic = @idglobal_Clinic)
        RETURN 2;
    IF ISNULL(@UseIDDoctor, 0) = 0
    BEGIN
        SET @idDoctor = NULL;
        SELECT TOP 1 @idDoctor = IDDoctor FROM dbo.repl_mkuser
        WHERE mklog = @mklog AND idglobal_clinic = @idglobal_Clinic;
        IF @idDoctor IS NULL AND @idglobal_Clinic = dbo.getClinicID()
            SELECT TOP 1 @idDoctor = IDDoctor FROM dbo.mkuser WHERE mklog = @mklog;
    END
    IF @idDoctor IS NOT NULL AND EXISTS (SELECT 1 FROM dbo.cfg_elements_rights
                                         WHERE element_code = @element_code
                                           AND idglobal_Clinic = @idglobal_Clinic AND IDDoctor = @idDoctor)
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.pr_kkmLoadSettingsNew_byIdKkm') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkmLoadSettingsNew_byIdKkm
GO
CREATE PROCEDURE dbo.pr_kkmLoadSettingsNew_byIdKkm
    @idglobal_clinic uniqueidentifier,
    @idkkm uniqueidentifier,
    @kkmProperts nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @kkmProperts = NULL;
    SELECT TOP 1 @kkmProperts = kkmProperts FROM dbo.kkm_settings
    WHERE idkkm = @idkkm AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_kkmLoadSettingsNew') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkmLoadSettingsNew
GO
CREATE PROCEDURE dbo.pr_kkmLoadSettingsNew
    @idglobal_clinic uniqueidentifier,
    @idModul nvarchar(50),
    @kkmProperts nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @kkmProperts = NULL;
    SELECT TOP 1 @kkmProperts = kkmProperts FROM dbo.kkm_settings
    WHERE idModul = @idModul AND idglobal_clinic = @idglobal_clinic;
END
GO
