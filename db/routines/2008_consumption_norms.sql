-- The consumption norms of many services: the services named by ranges of codes, the materials found by
-- code or name, and one norm put into one service with its price recalculated.
IF OBJECT_ID('dbo.pr_select_filter_services') IS NOT NULL
    DROP PROCEDURE dbo.pr_select_filter_services
GO
-- @ranges: items separated by commas or semicolons; "A..B" names the codes from A to B, any other item
-- one code. The clinic's services (no groups) by code.
CREATE PROCEDURE dbo.pr_select_filter_services
    @ranges nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @items TABLE (lo nvarchar(150) NULL, hi nvarchar(150) NULL);
    INSERT INTO @items (lo, hi)
    SELECT CASE WHEN CHARINDEX(N'..', t.item) > 0 THEN LTRIM(RTRIM(LEFT(t.item, CHARINDEX(N'..', t.item) - 1)))
                ELSE t.item END,
           CASE WHEN CHARINDEX(N'..', t.item) > 0
                THEN LTRIM(RTRIM(SUBSTRING(t.item, CHARINDEX(N'..', t.item) + 2, 150))) ELSE t.item END
    FROM (SELECT LTRIM(RTRIM(value)) AS item FROM STRING_SPLIT(REPLACE(ISNULL(@ranges, N''), N';', N','), ',')) t
    WHERE t.item <> N'';
    SELECT s.ID_SVC_SERVICES, s.ID_SVC_SERVICES AS id_svc_Services, CAST(ISNULL(s.kind, 0) AS bit) AS Kind,
           s.gl_id_svc_services, s.CodeServicesFull, s.NameServices, g.NameServices AS NameGroup, s.PriceWork,
           s.PriceOther, CAST(CASE WHEN ISNULL(s.KofMaterials, 0) <> 0 THEN 1 ELSE 0 END AS bit) AS KofMaterials,
           s.PriceMaterials, s.PriceServices, s.DTBEG AS dtbeg, s.DTEND AS dtend
    FROM dbo.SVC_SERVICES s
    LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P
    WHERE ISNULL(s.kind, 0) = 0 AND s.idglobal_clinic = dbo.getClinicID()
      AND EXISTS (SELECT 1 FROM @items i WHERE s.CodeServicesFull >= i.lo AND s.CodeServicesFull <= i.hi)
    ORDER BY s.CodeServicesFull, s.ID_SVC_SERVICES;
END
GO
IF OBJECT_ID(N'dbo.fnsys_kvoservice_getDefaultIdCategor') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kvoservice_getDefaultIdCategor
GO
-- The default price category of materials (the first by name; NULL when there is none).
CREATE FUNCTION dbo.fnsys_kvoservice_getDefaultIdCategor ()
RETURNS uniqueidentifier
AS
BEGIN
    DECLARE @id uniqueidentifier;
    SELECT TOP 1 @id = idCategor FROM dbo.cfgmat_listCategors ORDER BY NameCategor, idCategor;
    RETURN @id;
END
GO
IF OBJECT_ID('dbo.prsys_findListMaterialsByCodeOrName') IS NOT NULL
    DROP PROCEDURE dbo.prsys_findListMaterialsByCodeOrName
GO
-- The shown material-unit combinations of the clinic whose code or name holds the text, at the material's
-- list price.
CREATE PROCEDURE dbo.prsys_findListMaterialsByCodeOrName
    @isCode bit,
    @strWhatFind nvarchar(150),
    @idglobal_Clinic uniqueidentifier,
    @isSeeRestMaterial bit,
    @isSeePriceBayer bit,
    @isDefaultCategor bit,
    @idCategor uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.ID_SVC_MATERIAL_COMB AS id_svc_materials_comb, m.ID_SVC_MATERIALS AS id_svc_materials,
           c.gl_id_svc_materials_comb, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterials, e.N_EDISM AS N_E,
           ISNULL(m.CODMAT, m.CodeMaterial) AS CodeMaterials, m.PRICE AS Price_Materials,
           m.PRICE AS price_materials, cat.NameCategor
    FROM dbo.SVC_MATERIAL_COMB c
    JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = ISNULL(c.ID_EDISM, m.ID_EDISM)
    LEFT JOIN dbo.cfgmat_listCategors cat ON cat.idCategor = @idCategor
    WHERE ISNULL(c.SSEE, 1) = 1 AND (m.idglobal_clinic = @idglobal_Clinic OR m.idglobal_clinic IS NULL)
      AND (CHARINDEX(ISNULL(@strWhatFind, N''), ISNULL(m.NameMaterial, ISNULL(m.NAME_MATERIAL, N''))) > 0
           OR (@isCode = 1 AND CHARINDEX(ISNULL(@strWhatFind, N''), ISNULL(m.CODMAT, ISNULL(m.CodeMaterial, N''))) > 0))
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL), c.ID_SVC_MATERIAL_COMB;
END
GO
IF OBJECT_ID('dbo.pr_insert_new_const_material_in_service_glnew') IS NOT NULL
    DROP PROCEDURE dbo.pr_insert_new_const_material_in_service_glnew
GO
-- One material-unit combination into the consumption rates of a clinic's service (its count added to a
-- rate already there), then the price recalculated; with @dont_change_price the cost of work takes up
-- the change so that the total stays.
CREATE PROCEDURE dbo.pr_insert_new_const_material_in_service_glnew
    @gl_is_svc_materails_comb uniqueidentifier,
    @count_mat float,
    @dont_change_price bit,
    @id_svc_services int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @comb int;
    DECLARE @gl uniqueidentifier;
    DECLARE @totalOld money;
    DECLARE @totalNew money;
    SELECT @comb = ID_SVC_MATERIAL_COMB FROM dbo.SVC_MATERIAL_COMB WHERE gl_id_svc_materials_comb = @gl_is_svc_materails_comb;
    SELECT @gl = gl_id_svc_services, @totalOld = PriceServices FROM dbo.SVC_SERVICES
    WHERE ID_SVC_SERVICES = @id_svc_services AND idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0;
    IF @comb IS NULL OR @gl IS NULL
    BEGIN
        RAISERROR(N'Услуга или материал не найдены', 16, 1);
        RETURN;
    END
    IF ISNULL(@count_mat, 0) = 0
        RETURN;
    IF EXISTS (SELECT 1 FROM dbo.SVC_MaterialConsumptionRate WHERE ID_SVC_SERVICES = @id_svc_services
                                                                 AND ID_SVC_MATERIAL_COMB = @comb)
        UPDATE dbo.SVC_MaterialConsumptionRate SET MCOUNT = ISNULL(MCOUNT, 0) + @count_mat
        WHERE ID_SVC_SERVICES = @id_svc_services AND ID_SVC_MATERIAL_COMB = @comb;
    ELSE
        INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, gl_id_svc_services,
                                                     idglobal_clinic)
        VALUES (@id_svc_services, @comb, @count_mat, @gl, @idglobal_Clinic);
    EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
    IF @dont_change_price = 1
    BEGIN
        SELECT @totalNew = PriceServices FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @id_svc_services;
        IF ISNULL(@totalNew, 0) <> ISNULL(@totalOld, 0)
        BEGIN
            UPDATE dbo.SVC_SERVICES SET PriceWork = ISNULL(PriceWork, 0) - (ISNULL(@totalNew, 0) - ISNULL(@totalOld, 0))
            WHERE ID_SVC_SERVICES = @id_svc_services;
            EXEC dbo.prsysglobal_RecalcServicePrice @gl, @idglobal_Clinic;
        END
    END
END
GO
