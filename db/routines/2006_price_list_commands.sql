-- The price list's service and group commands: delete and copy of a service, the pharmacy and card
-- write-off services, the status accounting of the marked services, the default change type of the cost
-- of work, and the groups (add, delete, close or open their services, raise their prices).
IF OBJECT_ID('dbo.prsys_admin_services_dellService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_dellService
GO
-- A clinic's service row; a group is never deleted here.
CREATE PROCEDURE dbo.prsys_admin_services_dellService
    @gl_id_svc_services uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.SVC_SERVICES
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
END
GO
IF OBJECT_ID('dbo.pr_mkcopyService_newGL') IS NOT NULL
    DROP PROCEDURE dbo.pr_mkcopyService_newGL
GO
-- A new service of the same group with the row's values, a new key and global key, and the same
-- consumption rates; then its price is recalculated.
CREATE PROCEDURE dbo.pr_mkcopyService_newGL
    @gl_id_svc_services uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @old int;
    DECLARE @new int;
    DECLARE @gl uniqueidentifier;
    SELECT @old = ID_SVC_SERVICES FROM dbo.SVC_SERVICES
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
    IF @old IS NULL
    BEGIN
        RAISERROR(N'Услуга не найдена', 16, 1);
        RETURN;
    END
    SELECT @new = ISNULL(MAX(ID_SVC_SERVICES), 0) + 1 FROM dbo.SVC_SERVICES;
    SET @gl = NEWID();
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, ID_SVC_SERVICES_P,
                                  CodeServicesFull, NameServices, DescrServices, IsCommon, isLabDocServ, isHaveStatus,
                                  DTBEG, DTEND, PriceWork, idTypeChangePriceWrk, isCalcSumWrk, PriceOther,
                                  KofMaterials, useUDSCanSpis, id_LIBFPTR_PARAM_TAX_TYPE, PrintMat, DntPrintService,
                                  TxtStandart)
    SELECT @new, @gl, idglobal_clinic, 0, ID_SVC_SERVICES_P, CodeServicesFull, NameServices, DescrServices, IsCommon,
           isLabDocServ, isHaveStatus, DTBEG, DTEND, PriceWork, idTypeChangePriceWrk, isCalcSumWrk, PriceOther,
           KofMaterials, useUDSCanSpis, id_LIBFPTR_PARAM_TAX_TYPE, PrintMat, DntPrintService, TxtStandart
    FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @old;
    INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT, TER_ENABLE,
                                                 TER_EDISM, gl_id_svc_services, idglobal_clinic)
    SELECT @new, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT, TER_ENABLE, TER_EDISM, @gl, idglobal_clinic
    FROM dbo.SVC_MaterialConsumptionRate WHERE ID_SVC_SERVICES = @old;
    EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
END
GO
IF OBJECT_ID('dbo.prsys_admin_settings_save_service_apteka') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_save_service_apteka
GO
CREATE PROCEDURE dbo.prsys_admin_settings_save_service_apteka
    @gl_id_svc_service uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_admin_settings_services WHERE kind_setting = N'apteka';
    INSERT INTO dbo.cfg_admin_settings_services (kind_setting, gl_id_svc_service) VALUES (N'apteka', @gl_id_svc_service);
END
GO
IF OBJECT_ID('dbo.prsys_admin_settings_save_service_cardapteka') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_save_service_cardapteka
GO
CREATE PROCEDURE dbo.prsys_admin_settings_save_service_cardapteka
    @gl_id_svc_service uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_admin_settings_services WHERE kind_setting = N'cardapteka';
    INSERT INTO dbo.cfg_admin_settings_services (kind_setting, gl_id_svc_service)
    VALUES (N'cardapteka', @gl_id_svc_service);
END
GO
IF OBJECT_ID('dbo.prsys_admin_setServicesHaveStatus') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_setServicesHaveStatus
GO
-- The status accounting of the marked services (@codesServ as the bulk procedures read it).
CREATE PROCEDURE dbo.prsys_admin_setServicesHaveStatus
    @codesServ nvarchar(max),
    @isActive bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES SET isHaveStatus = @isActive
    WHERE ISNULL(kind, 0) = 0
      AND gl_id_svc_services IN (SELECT CAST(REPLACE(LTRIM(RTRIM(value)), '''', '') AS uniqueidentifier)
                                 FROM STRING_SPLIT(CAST(dbo.fn_base64_decode(@codesServ) AS varchar(max)), ',')
                                 WHERE LTRIM(RTRIM(value)) <> '');
END
GO
IF OBJECT_ID('dbo.prsys_admin_ServicesSetDefaultTypeChange') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ServicesSetDefaultTypeChange
GO
-- Services of the clinic without a change type of the cost of work get the default one (0).
CREATE PROCEDURE dbo.prsys_admin_ServicesSetDefaultTypeChange
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES SET idTypeChangePriceWrk = 0
    WHERE idTypeChangePriceWrk IS NULL AND ISNULL(kind, 0) = 0 AND idglobal_clinic = dbo.getClinicID();
END
GO
IF OBJECT_ID('dbo.prsys_admin_services_AddNewMainGroupServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_AddNewMainGroupServices
GO
CREATE PROCEDURE dbo.prsys_admin_services_AddNewMainGroupServices
    @idglobal_Clinic uniqueidentifier,
    @nameServ nvarchar(150),
    @DiscrServ nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @new int;
    SELECT @new = ISNULL(MAX(ID_SVC_SERVICES), 0) + 1 FROM dbo.SVC_SERVICES;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, ID_SVC_SERVICES_P,
                                  NameServices, DescrServices)
    VALUES (@new, NEWID(), @idglobal_Clinic, 1, NULL, @nameServ, @DiscrServ);
END
GO
IF OBJECT_ID('dbo.prsys_admin_services_AddNewDetailGroupServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_AddNewDetailGroupServices
GO
-- A child group under a group of the clinic (the tree's root 0 takes a main group).
CREATE PROCEDURE dbo.prsys_admin_services_AddNewDetailGroupServices
    @idglobal_Clinic uniqueidentifier,
    @nameServ nvarchar(150),
    @DiscrServ nvarchar(150),
    @id_parent_group int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @new int;
    IF ISNULL(@id_parent_group, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES
                       WHERE ID_SVC_SERVICES = @id_parent_group AND kind = 1 AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа услуг не найдена', 16, 1);
        RETURN;
    END
    SELECT @new = ISNULL(MAX(ID_SVC_SERVICES), 0) + 1 FROM dbo.SVC_SERVICES;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, ID_SVC_SERVICES_P,
                                  NameServices, DescrServices)
    VALUES (@new, NEWID(), @idglobal_Clinic, 1, NULLIF(@id_parent_group, 0), @nameServ, @DiscrServ);
END
GO
IF OBJECT_ID('dbo.prsys_admin_services_DellGroupServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_DellGroupServices
GO
-- An empty group of the clinic; one that still holds services or groups is refused.
CREATE PROCEDURE dbo.prsys_admin_services_DellGroupServices
    @IdGroupServ int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES_P = @IdGroupServ)
    BEGIN
        RAISERROR(N'Группа содержит услуги или группы и не может быть удалена', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.SVC_SERVICES
    WHERE ID_SVC_SERVICES = @IdGroupServ AND kind = 1 AND idglobal_clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID('dbo.prsys_admin_services_CloseAllServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_CloseAllServices
GO
-- Closes (valid until yesterday) or opens (no end) every service of the clinic's group.
CREATE PROCEDURE dbo.prsys_admin_services_CloseAllServices
    @IdGroupServ int,
    @idglobal_Clinic uniqueidentifier,
    @isClose bit
AS
BEGIN
    SET NOCOUNT ON;
    IF @isClose = 1
        UPDATE dbo.SVC_SERVICES SET DTEND = DATEADD(day, -1, CAST(CAST(GETDATE() AS date) AS datetime))
        WHERE ID_SVC_SERVICES_P = @IdGroupServ AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0
          AND (DTEND IS NULL OR CAST(DTEND AS date) >= CAST(GETDATE() AS date));
    ELSE
        UPDATE dbo.SVC_SERVICES SET DTEND = NULL
        WHERE ID_SVC_SERVICES_P = @IdGroupServ AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
END
GO
IF OBJECT_ID('dbo.prsys_admin_priceServices_ChangePriceOfGroup') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_priceServices_ChangePriceOfGroup
GO
-- Raises the cost of work of every service of the clinic's group by @procent per cent (kopecks), then
-- recalculates each.
CREATE PROCEDURE dbo.prsys_admin_priceServices_ChangePriceOfGroup
    @idglobal_Clinic uniqueidentifier,
    @IdGroupServ int,
    @procent float
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @keys TABLE (n int IDENTITY(1, 1) NOT NULL, gl uniqueidentifier NULL);
    DECLARE @i int = 1;
    DECLARE @count int;
    DECLARE @gl uniqueidentifier;
    IF @procent IS NULL OR @procent <= 0
        RETURN;
    INSERT INTO @keys (gl)
    SELECT gl_id_svc_services FROM dbo.SVC_SERVICES
    WHERE ID_SVC_SERVICES_P = @IdGroupServ AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
    UPDATE dbo.SVC_SERVICES SET PriceWork = ROUND(ISNULL(PriceWork, 0) * (100 + @procent) / 100.0, 2)
    WHERE ID_SVC_SERVICES_P = @IdGroupServ AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
    SELECT @count = COUNT(*) FROM @keys;
    WHILE @i <= @count
    BEGIN
        SELECT @gl = gl FROM @keys WHERE n = @i;
        EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
        SET @i = @i + 1;
    END
END
GO
