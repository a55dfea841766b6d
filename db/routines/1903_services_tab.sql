-- The services tab of a visit document: its lists, its checks, adding a service with the materials of its
-- consumption norms, deleting a line that has no bill, the in-place change of a line and its
-- recalculation, the materials' "do not write off" mark and clearing the materials without a service.
-- A line total is the price times the count, rounded to kopecks, less the line's discount in money.
IF OBJECT_ID(N'dbo.prsys_karta_document_ListClientServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_document_ListClientServices
GO
CREATE PROCEDURE dbo.prsys_karta_document_ListClientServices
    @docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.IDBILL, s.gl_IND_SERVICES, s.IND_SERVICES, s.idglobal_clinic, s.iduds_uuid,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_MATERIALS m
                                  WHERE m.gl_IND_SERVICES = s.gl_IND_SERVICES AND m.KindStroki = 1)
                     THEN 1 ELSE 0 END AS bit) AS isHaveMat,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_MATERIALS m
                                  WHERE m.gl_IND_SERVICES = s.gl_IND_SERVICES AND m.KindStroki = 2)
                     THEN 1 ELSE 0 END AS bit) AS isHaveServ,
           s.nw_is_SkidkaOnAllInput, CAST(CASE WHEN s.idkkm IS NULL THEN 0 ELSE 1 END AS bit) AS isFormGroupService,
           v.isHaveStatus,
           CAST(1 AS bit) AS nw_newFormat, v.useUDSCanSpis,
           v.CodeServicesFull AS ID_SERVICE_CODE_FULL, v.NAME_SERVICE AS NameServices,
           s.PRICE AS nw_besSk_service_sum, s.SERVICE_PROCENT AS nw_valuePercSkonAll,
           CAST(CASE WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN s.PRICE
                     ELSE ROUND((ROUND(s.PRICE * s.SERVICE_COUNT, 2) - ISNULL(s.SKIDKA_SUM, 0)) / s.SERVICE_COUNT, 2)
                END AS money) AS SERVICE_PRICE,
           s.SERVICE_COUNT,
           CAST(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) AS money) AS PREAL,
           CAST(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) AS money) AS tmp_PREAL,
           CAST(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) - ISNULL(s.SKIDKA_SUM, 0) AS money) AS ITOGO,
           N'Без НДС' AS text_LIBFPTR_PARAM_TAX_TYPE,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDOCTOR = s.IDDoctor) AS Otvet,
           s.IDDoctor, s.docum_code AS DOCUM_CODE, s.ID_CLIENTA, CAST(NULL AS nvarchar(50)) AS NameServStatus
    FROM dbo.AA_AA_CLIENT_SERVICE s
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    WHERE s.docum_code = @docum_code AND s.idglobal_clinic = @idglobal_clinic
    ORDER BY s.IND_SERVICES;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_select_repl_aa_aa_client_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_select_repl_aa_aa_client_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_select_repl_aa_aa_client_materials
    @docum_code nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.IND_MATERIALS AS ID_SRV_SERV_MAT, m.gl_IND_SERVICES, m.KindStroki, m.TER_ENABLE,
           ISNULL(m.DELTA_COUNT, 0) AS DELTA_COUNT, m.COUNTS AS REAL_COUNT,
           CAST(CASE WHEN sm.ID_SVC_MATERIALS IS NULL THEN 0 ELSE 1 END AS bit) AS isReal,
           m.ID_SVC_MATERIALS AS CodeMaterial, sm.NAME_MATERIAL AS NameMaterial, ISNULL(m.dntSpis, 0) AS dntSpis,
           CAST(NULL AS nvarchar(50)) AS N_E, m.PRICE AS price_material, N'Без НДС' AS text_LIBFPTR_PARAM_TAX_TYPE,
           m.skidka_price,
           CAST(ROUND(m.PRICE * (100 - ISNULL(m.skidka_price, 0)) / 100, 2) AS money) AS sum_pricematwsk,
           CAST(NULL AS nvarchar(50)) AS TER_N_E, m.TER_COUNT AS TERSUMCOUNT
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
    WHERE m.docum_code = @docum_code AND m.idglobal_clinic = @idglobal_Clinic
    ORDER BY m.IND_MATERIALS;
END
GO
IF OBJECT_ID(N'dbo.fn_GetCountFreeServices') IS NOT NULL
    DROP FUNCTION dbo.fn_GetCountFreeServices
GO
-- The lines of a document without a bill.
CREATE FUNCTION dbo.fn_GetCountFreeServices (@docum_code nvarchar(50))
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_AA_CLIENT_SERVICE WHERE docum_code = @docum_code AND IDBILL IS NULL);
END
GO
IF OBJECT_ID(N'dbo.fnsys_Check_BillInDocument') IS NOT NULL
    DROP FUNCTION dbo.fnsys_Check_BillInDocument
GO
-- A line of the document is in a bill.
CREATE FUNCTION dbo.fnsys_Check_BillInDocument (@docum_code nvarchar(50), @idglobal_Clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE
               WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_Clinic AND IDBILL IS NOT NULL)
        RETURN 1;
    RETURN 0;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_checkUDSinDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_checkUDSinDocument
GO
-- A line of the document was taken by a loyalty operation.
CREATE PROCEDURE dbo.prsys_uds_checkUDSinDocument
    @docum_Code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @isHaveUDS bit OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @isHaveUDS = 0;
    IF EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE
               WHERE docum_code = @docum_Code AND idglobal_clinic = @idglobal_Clinic AND iduds_uuid IS NOT NULL)
        SET @isHaveUDS = 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_check_services_for_operation') IS NOT NULL
    DROP PROCEDURE dbo.prsys_check_services_for_operation
GO
-- May the line still be changed: it exists, has no bill and no loyalty operation.
CREATE PROCEDURE dbo.prsys_check_services_for_operation
    @gl_id_service uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE
                                  WHERE gl_IND_SERVICES = @gl_id_service AND IDBILL IS NULL AND iduds_uuid IS NULL)
                     THEN 1 ELSE 0 END AS bit) AS canOperate;
END
GO
IF OBJECT_ID(N'dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST') IS NOT NULL
    DROP PROCEDURE dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST
GO
-- A service line of the document at the price list's price, count 1, with the materials of the service's
-- consumption norms, in one transaction; the line is sold through the register of the cash register group
-- that holds the service, none when no group of the clinic holds it.
CREATE PROCEDURE dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST
    @ID_CLIENTA varchar(13),
    @DOCUM_CODE varchar(19),
    @ID_SERVICE int,
    @IDDoctor int,
    @IDUser int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @ID_SERVICE)
    BEGIN
        RAISERROR(N'Услуга не найдена', 16, 1);
        RETURN;
    END
    DECLARE @gl uniqueidentifier;
    DECLARE @idkkm uniqueidentifier;
    SET @gl = NEWID();
    -- the register of the clinic's cash register group that holds the service (the first group by name)
    SELECT TOP 1 @idkkm = g.idKKM
    FROM dbo.cfg_kkm_FormaGroups_services l
    INNER JOIN dbo.cfg_kkm_FormaGroups g ON g.idFormaGroupKKM = l.idFormaGroupKKM
    INNER JOIN dbo.SVC_SERVICES v ON v.gl_id_svc_services = l.gl_id_svc_services
    WHERE v.ID_SVC_SERVICES = @ID_SERVICE AND g.idglobal_Clinic = @idglobal_Clinic AND g.idKKM IS NOT NULL
    ORDER BY g.NameFormaGroupKKM, g.idFormaGroupKKM;
    BEGIN TRANSACTION;
    INSERT INTO dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, docum_code, ID_SVC_SERVICES, SERVICE_COUNT, PRICE,
                                          gl_IND_SERVICES, idglobal_clinic, IDDoctor, IDOperator, idkkm)
    SELECT @ID_CLIENTA, @DOCUM_CODE, @DOCUM_CODE, ID_SVC_SERVICES, 1, ISNULL(PRICE, 0), @gl, @idglobal_Clinic, @IDDoctor,
           @IDUser, @idkkm
    FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @ID_SERVICE;
    INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_CLIENTA, ID_SVC_SERVICES, ID_SVC_MATERIALS, COUNTS, PRICE,
                                            gl_IND_SERVICES, idglobal_clinic, docum_code, KindStroki, DELTA_COUNT,
                                            TER_ENABLE, TER_COUNT, dntSpis, gl_ID_SRV_SERV_MAT, ID_SVC_MATERIAL_COMB)
    SELECT SCOPE_IDENTITY(), @ID_CLIENTA, r.ID_SVC_SERVICES, c.ID_SVC_MATERIALS, r.MCOUNT, ISNULL(sm.PRICE, 0),
           @gl, @idglobal_Clinic, @DOCUM_CODE, 1, 0, CASE WHEN ISNULL(r.TER_ENABLE, 0) = 0 THEN 0 ELSE 1 END,
           r.TER_COUNT, 0, NEWID(), c.ID_SVC_MATERIAL_COMB
    FROM dbo.SVC_MaterialConsumptionRate r
    INNER JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE r.ID_SVC_SERVICES = @ID_SERVICE
    ORDER BY r.ID_RATE;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_dellService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_dellService
GO
-- A line without a bill and without a loyalty operation, with its materials; any other line is refused.
CREATE PROCEDURE dbo.prsys_kartadocum_dellService
    @gl_IND_SERVICES uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE
                   WHERE gl_IND_SERVICES = @gl_IND_SERVICES AND IDBILL IS NULL AND iduds_uuid IS NULL)
    BEGIN
        RAISERROR(N'Услуга вошла в счет', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_AA_CLIENT_MATERIALS WHERE gl_IND_SERVICES = @gl_IND_SERVICES;
    DELETE FROM dbo.AA_AA_CLIENT_SERVICE WHERE gl_IND_SERVICES = @gl_IND_SERVICES;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.pr_changeSpisanieMaterialaPrisnak') IS NOT NULL
    DROP PROCEDURE dbo.pr_changeSpisanieMaterialaPrisnak
GO
-- Turns the "do not write off" mark of a material line.
CREATE PROCEDURE dbo.pr_changeSpisanieMaterialaPrisnak
    @id int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS SET dntSpis = CASE WHEN ISNULL(dntSpis, 0) = 0 THEN 1 ELSE 0 END
    WHERE IND_MATERIALS = @id;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_document_dellFreeMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_document_dellFreeMaterials
GO
-- The material lines of a document whose service line is gone and of which nothing was written off.
CREATE PROCEDURE dbo.prsys_karta_document_dellFreeMaterials
    @docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.AA_AA_CLIENT_MATERIALS
    WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_clinic AND ISNULL(DELTA_COUNT, 0) = 0
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE s
                      WHERE s.gl_IND_SERVICES = dbo.AA_AA_CLIENT_MATERIALS.gl_IND_SERVICES);
END
GO
IF OBJECT_ID(N'dbo.prsys_seeListFindServicesInClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_seeListFindServicesInClinic
GO
-- The services of the price list whose code or name contains the text (all for an empty text): those of
-- the clinic and those of no clinic, with their global key, period and group. A row of the clinic's price
-- list has its name and total in NameServices and PriceServices.
CREATE PROCEDURE dbo.prsys_seeListFindServicesInClinic
    @idglobal_Clinic uniqueidentifier,
    @NameService nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.ID_SVC_SERVICES, s.gl_id_svc_services, s.isHaveStatus, s.useUDSCanSpis, s.CodeServicesFull,
           COALESCE(s.NAME_SERVICE, s.NameServices) AS NameServices, COALESCE(s.PRICE, s.PriceServices) AS PriceServices,
           CAST(1 AS bit) AS IsCommon, COALESCE(g.NAME_SERVICE, g.NameServices) AS group_service,
           ISNULL(s.see_standart, 0) AS see_standart, s.color_svc, s.TxtStandart, s.DTBEG, s.DTEND,
           CAST(NULL AS nvarchar(1)) AS SSGE
    FROM dbo.SVC_SERVICES s
    LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P
    WHERE ISNULL(s.kind, 0) = 0
      AND (s.idglobal_clinic IS NULL OR s.idglobal_clinic = @idglobal_Clinic)
      AND (ISNULL(@NameService, N'') = N'' OR COALESCE(s.NAME_SERVICE, s.NameServices) LIKE N'%' + @NameService + N'%'
           OR s.CodeServicesFull LIKE N'%' + @NameService + N'%')
    ORDER BY COALESCE(s.NAME_SERVICE, s.NameServices);
END
GO
IF OBJECT_ID(N'dbo.prsys_listSpActiveUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listSpActiveUsers
GO
-- The users of a clinic who are not locked.
CREATE PROCEDURE dbo.prsys_listSpActiveUsers
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDDoctor, NameDoc FROM dbo.repl_mkuser
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(Lock, 0) = 0
    ORDER BY NameDoc;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_AA_AA_CLIENT_SERVICE') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_AA_AA_CLIENT_SERVICE
GO
-- The in-place change of a line: its responsible doctor, and its count while it has no bill.
CREATE PROCEDURE dbo.pr_cl_tab_upd_AA_AA_CLIENT_SERVICE
    @gl_IND_SERVICES uniqueidentifier,
    @SERVICE_COUNT float,
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET IDDoctor = @IDDoctor,
        SERVICE_COUNT = CASE WHEN IDBILL IS NULL AND iduds_uuid IS NULL THEN @SERVICE_COUNT ELSE SERVICE_COUNT END
    WHERE gl_IND_SERVICES = @gl_IND_SERVICES;
END
GO
IF OBJECT_ID(N'dbo.prsys_clientcards_recalcService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_clientcards_recalcService
GO
-- The discount of a line without a bill after its count changed: a percentage is applied again to the new
-- sum; a discount in money stays, at most the line's sum.
CREATE PROCEDURE dbo.prsys_clientcards_recalcService
    @gl_ind_services uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET SKIDKA_SUM = CASE WHEN SERVICE_PROCENT IS NOT NULL
                          THEN ROUND(ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2) * SERVICE_PROCENT / 100, 2)
                          WHEN ISNULL(SKIDKA_SUM, 0) > ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2)
                          THEN ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2)
                          ELSE SKIDKA_SUM END
    WHERE gl_IND_SERVICES = @gl_ind_services AND IDBILL IS NULL;
END
GO
