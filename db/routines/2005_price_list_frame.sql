-- The price list frame: the groups tree of the clinic, the lists of a group and of a find (one row per
-- entry with its price components, flags and, when asked, the check sums), the fiscal tax type's name
-- and the pharmacy service setting.
IF OBJECT_ID(N'dbo.fnsys_admin_TaxTypeName') IS NOT NULL
    DROP FUNCTION dbo.fnsys_admin_TaxTypeName
GO
CREATE FUNCTION dbo.fnsys_admin_TaxTypeName (@id int)
RETURNS nvarchar(50)
AS
BEGIN
    RETURN CASE @id WHEN 0 THEN N'Без НДС' WHEN 1 THEN N'НДС 0%' WHEN 2 THEN N'НДС отдела' WHEN 3 THEN N'НДС 10%'
                    WHEN 4 THEN N'НДС 10/110' WHEN 5 THEN N'НДС 20%' WHEN 6 THEN N'НДС 20/120' WHEN 7 THEN N'НДС 5%'
                    WHEN 8 THEN N'НДС 5/105' WHEN 9 THEN N'НДС 7%' WHEN 10 THEN N'НДС 7/107' END;
END
GO
-- The tree of the clinic's groups: one root "Группы услуг" (key 0) over the main groups.
IF OBJECT_ID(N'dbo.vsys_listServicesGroupsClinic') IS NOT NULL
    DROP VIEW dbo.vsys_listServicesGroupsClinic
GO
CREATE VIEW dbo.vsys_listServicesGroupsClinic
AS
SELECT 0 AS id_svc_services, N'Группы услуг' AS nameServices, CAST(NULL AS int) AS id_svc_services_p,
       N'' AS nameGroup
UNION ALL
SELECT ID_SVC_SERVICES, NameServices, ISNULL(ID_SVC_SERVICES_P, 0), ISNULL(NameServices, N'')
FROM dbo.SVC_SERVICES
WHERE kind = 1 AND idglobal_clinic = dbo.getClinicID()
GO
-- The rows of the list: the group's entries (@ID_SVC_SERVICES_P; 0 the main groups) or, with @WhatFind not
-- null, the clinic's services whose code or name holds the text. Without @isSeeAll only the entries in
-- force today.
IF OBJECT_ID('dbo.prsys_admin_serv_ListRows') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_serv_ListRows
GO
CREATE PROCEDURE dbo.prsys_admin_serv_ListRows
    @idglobal_Clinic uniqueidentifier,
    @ID_SVC_SERVICES_P int,
    @WhatFind nvarchar(150),
    @isSeeAll bit,
    @isCheckSums bit
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @today date;
    SET @today = CAST(GETDATE() AS date);
    SELECT s.ID_SVC_SERVICES, s.gl_id_svc_services, s.idglobal_clinic AS idglobal_Clinic,
           CAST(ISNULL(s.kind, 0) AS bit) AS Kind, s.CodeServicesFull, s.NameServices, s.DescrServices,
           CAST(ISNULL(s.IsCommon, 0) AS bit) AS IsCommon, CAST(ISNULL(s.isLabDocServ, 0) AS bit) AS isLabDocServ,
           CAST(ISNULL(s.isHaveStatus, 0) AS bit) AS isHaveStatus, s.DTBEG, s.DTEND, s.PriceServices, s.PriceWork,
           s.idTypeChangePriceWrk, CAST(ISNULL(s.isCalcSumWrk, 0) AS bit) AS isCalcSumWrk, s.PriceOther,
           CAST(CASE WHEN ISNULL(s.KofMaterials, 0) <> 0 THEN 1 ELSE 0 END AS bit) AS KofMaterials,
           s.PriceMaterials,
           CASE WHEN @isCheckSums = 1 THEN ISNULL(m.sumMat, 0) END AS chSumMat,
           CASE WHEN @isCheckSums = 1 THEN ISNULL(s.PriceOther, 0) END AS chSumServOther,
           CAST(ISNULL(s.useUDSCanSpis, 0) AS bit) AS useUDSCanSpis,
           dbo.fnsys_admin_TaxTypeName(s.id_LIBFPTR_PARAM_TAX_TYPE) AS text_LIBFPTR_PARAM_TAX_TYPE,
           CAST(ISNULL(s.PrintMat, 0) AS bit) AS PrintMat, CAST(ISNULL(s.DntPrintService, 0) AS bit) AS DntPrintService,
           s.TxtStandart, s.ID_SVC_SERVICES_P AS id_svc_services_p, CAST(0 AS bit) AS isSelected,
           CAST(NULL AS nvarchar(1)) AS SSGE, CAST(NULL AS nvarchar(1)) AS GDS,
           CAST(NULL AS nvarchar(1)) AS SGSisLabDocServ, CAST(NULL AS nvarchar(1)) AS SGSisHaveStatus,
           CAST(NULL AS nvarchar(1)) AS GSG_R, CAST(NULL AS nvarchar(1)) AS sgsUDS
    FROM dbo.SVC_SERVICES s
    LEFT JOIN (SELECT r.ID_SVC_SERVICES, ROUND(SUM(ISNULL(r.MCOUNT, 0) * ISNULL(mt.PRICE, 0)), 2) AS sumMat
               FROM dbo.SVC_MaterialConsumptionRate r
               JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
               JOIN dbo.SVC_MATERIALS mt ON mt.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
               GROUP BY r.ID_SVC_SERVICES) m ON m.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    WHERE s.idglobal_clinic = @idglobal_Clinic
      AND ((@WhatFind IS NULL AND @ID_SVC_SERVICES_P = 0 AND s.kind = 1 AND s.ID_SVC_SERVICES_P IS NULL)
           OR (@WhatFind IS NULL AND @ID_SVC_SERVICES_P <> 0 AND s.ID_SVC_SERVICES_P = @ID_SVC_SERVICES_P)
           OR (@WhatFind IS NOT NULL AND ISNULL(s.kind, 0) = 0
               AND (CHARINDEX(@WhatFind, ISNULL(s.NameServices, N'')) > 0
                    OR CHARINDEX(@WhatFind, ISNULL(s.CodeServicesFull, N'')) > 0)))
      AND (@isSeeAll = 1
           OR ((s.DTBEG IS NULL OR CAST(s.DTBEG AS date) <= @today) AND (s.DTEND IS NULL OR CAST(s.DTEND AS date) >= @today)))
    ORDER BY ISNULL(s.kind, 0) DESC, s.NameServices, s.ID_SVC_SERVICES;
END
GO
IF OBJECT_ID('dbo.prsys_admin_serv_SeeListServicesOfGroup') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_serv_SeeListServicesOfGroup
GO
CREATE PROCEDURE dbo.prsys_admin_serv_SeeListServicesOfGroup
    @isOlddataFormat bit,
    @idglobal_Clinic uniqueidentifier,
    @gl_id_svc_services_p uniqueidentifier,
    @ID_SVC_SERVICES_P int,
    @isSeeAll bit,
    @isCheckSums bit
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @group int;
    SET @group = @ID_SVC_SERVICES_P;
    IF @gl_id_svc_services_p IS NOT NULL
        SELECT @group = ID_SVC_SERVICES FROM dbo.SVC_SERVICES
        WHERE gl_id_svc_services = @gl_id_svc_services_p AND idglobal_clinic = @idglobal_Clinic;
    EXEC dbo.prsys_admin_serv_ListRows @idglobal_Clinic, @group, NULL, @isSeeAll, @isCheckSums;
END
GO
IF OBJECT_ID('dbo.prsys_admin_serv_SeeListServicesByFind') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_serv_SeeListServicesByFind
GO
CREATE PROCEDURE dbo.prsys_admin_serv_SeeListServicesByFind
    @idglobal_Clinic uniqueidentifier,
    @isSeeAll bit,
    @WhatFind nvarchar(150),
    @isCheckSums bit
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @text nvarchar(150);
    SET @text = ISNULL(@WhatFind, N'');
    EXEC dbo.prsys_admin_serv_ListRows @idglobal_Clinic, NULL, @text, @isSeeAll, @isCheckSums;
END
GO
-- The service the pharmacy module writes off (NULL when none is set).
IF OBJECT_ID(N'dbo.fnsys_admin_settings_load_service_apteka') IS NOT NULL
    DROP FUNCTION dbo.fnsys_admin_settings_load_service_apteka
GO
CREATE FUNCTION dbo.fnsys_admin_settings_load_service_apteka ()
RETURNS uniqueidentifier
AS
BEGIN
    DECLARE @id uniqueidentifier;
    SELECT @id = gl_id_svc_service FROM dbo.cfg_admin_settings_services WHERE kind_setting = N'apteka';
    RETURN @id;
END
GO
