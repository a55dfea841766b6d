-- The service editor: the empty row of a new service, the row of a clinic's service, the generic insert
-- and update of the clinic row (repl_SVC_Services, the service's integer key made on insert) and the
-- change types of the cost of work.
IF OBJECT_ID(N'dbo.prsys_admin_services_new_repl_svc_services') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_services_new_repl_svc_services
GO
CREATE PROCEDURE dbo.prsys_admin_services_new_repl_svc_services
    @gl_id_svc_services uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.SVC_SERVICES
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_selparam_repl_svc_services') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_selparam_repl_svc_services
GO
CREATE PROCEDURE dbo.pr_cl_tab_selparam_repl_svc_services
    @id_svc_services int,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.SVC_SERVICES
    WHERE ID_SVC_SERVICES = @id_svc_services AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_SVC_Services') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_SVC_Services
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_SVC_Services
    @gl_id_svc_services uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @kind bit,
    @CodeServicesFull nvarchar(50),
    @NameServices nvarchar(250),
    @DescrServices nvarchar(max),
    @ID_SVC_SERVICES_P int,
    @isCommon bit,
    @PriceWork money,
    @idTypeChangePriceWrk int,
    @id_LIBFPTR_PARAM_TAX_TYPE int,
    @PrintMat bit,
    @DntPrintService bit,
    @DTBEG datetime,
    @DTEND datetime,
    @KofMaterials float,
    @isCalcSumWrk bit,
    @isHaveStatus bit,
    @TxtStandart nvarchar(max),
    @see_standart bit,
    @color_svc nvarchar(20),
    @id_xumdds uniqueidentifier,
    @useUDSCanSpis bit
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_SERVICES
               WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_clinic)
    BEGIN
        RAISERROR(N'Услуга уже есть в прайс-листе клиники', 16, 1);
        RETURN;
    END
    DECLARE @id int;
    SELECT @id = ISNULL(MAX(ID_SVC_SERVICES), 0) + 1 FROM dbo.SVC_SERVICES;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, CodeServicesFull,
                                  NameServices, DescrServices, ID_SVC_SERVICES_P, IsCommon, PriceWork,
                                  idTypeChangePriceWrk, id_LIBFPTR_PARAM_TAX_TYPE, PrintMat, DntPrintService, DTBEG,
                                  DTEND, KofMaterials, isCalcSumWrk, isHaveStatus, TxtStandart, see_standart,
                                  color_svc, id_xumdds, useUDSCanSpis)
    VALUES (@id, @gl_id_svc_services, @idglobal_clinic, ISNULL(@kind, 0), @CodeServicesFull, @NameServices,
            @DescrServices, @ID_SVC_SERVICES_P, @isCommon, @PriceWork, @idTypeChangePriceWrk,
            @id_LIBFPTR_PARAM_TAX_TYPE, @PrintMat, @DntPrintService, @DTBEG, @DTEND, @KofMaterials, @isCalcSumWrk,
            @isHaveStatus, @TxtStandart, @see_standart, @color_svc, @id_xumdds, @useUDSCanSpis);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_SVC_Services') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_Services
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_SVC_Services
    @gl_id_svc_services uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @kind bit,
    @CodeServicesFull nvarchar(50),
    @NameServices nvarchar(250),
    @DescrServices nvarchar(max),
    @ID_SVC_SERVICES_P int,
    @isCommon bit,
    @PriceWork money,
    @idTypeChangePriceWrk int,
    @id_LIBFPTR_PARAM_TAX_TYPE int,
    @PrintMat bit,
    @DntPrintService bit,
    @DTBEG datetime,
    @DTEND datetime,
    @KofMaterials float,
    @isCalcSumWrk bit,
    @isHaveStatus bit,
    @TxtStandart nvarchar(max),
    @see_standart bit,
    @color_svc nvarchar(20),
    @id_xumdds uniqueidentifier,
    @useUDSCanSpis bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES
    SET kind = ISNULL(@kind, 0), CodeServicesFull = @CodeServicesFull, NameServices = @NameServices,
        DescrServices = @DescrServices, ID_SVC_SERVICES_P = @ID_SVC_SERVICES_P, IsCommon = @isCommon,
        PriceWork = @PriceWork, idTypeChangePriceWrk = @idTypeChangePriceWrk,
        id_LIBFPTR_PARAM_TAX_TYPE = @id_LIBFPTR_PARAM_TAX_TYPE, PrintMat = @PrintMat,
        DntPrintService = @DntPrintService, DTBEG = @DTBEG, DTEND = @DTEND, KofMaterials = @KofMaterials,
        isCalcSumWrk = @isCalcSumWrk, isHaveStatus = @isHaveStatus, TxtStandart = @TxtStandart,
        see_standart = @see_standart, color_svc = @color_svc, id_xumdds = @id_xumdds, useUDSCanSpis = @useUDSCanSpis
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_See_cfg_sys_TypeChangePriceWrk') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_See_cfg_sys_TypeChangePriceWrk
GO
CREATE PROCEDURE dbo.prsys_admin_See_cfg_sys_TypeChangePriceWrk
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idTypeChangePriceWrk, NameTypeChangePriceWrk FROM dbo.cfg_sys_TypeChangePriceWrk
    ORDER BY idTypeChangePriceWrk;
END
GO
