-- The price of a clinic's service: the cost of materials from its consumption rates, the total as the cost
-- of work, plus the materials when they are counted, plus the outside services when they are counted,
-- rounded to kopecks; a change leaves a row in the price history and in the extended history.
IF OBJECT_ID('dbo.prsysglobal_RecalcServicePrice') IS NOT NULL
    DROP PROCEDURE dbo.prsysglobal_RecalcServicePrice
GO
CREATE PROCEDURE dbo.prsysglobal_RecalcServicePrice
    @gl_id_svc_services uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    DECLARE @work money;
    DECLARE @other money;
    DECLARE @countMat float;
    DECLARE @countOther bit;
    DECLARE @matOld money;
    DECLARE @totalOld money;
    DECLARE @name nvarchar(250);
    DECLARE @mat money;
    DECLARE @positions int;
    DECLARE @total money;
    SELECT @id = ID_SVC_SERVICES, @work = ISNULL(PriceWork, 0), @other = ISNULL(PriceOther, 0),
           @countMat = ISNULL(KofMaterials, 0), @countOther = ISNULL(isCalcSumWrk, 0),
           @matOld = PriceMaterials, @totalOld = PriceServices, @name = NameServices
    FROM dbo.SVC_SERVICES
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_clinic;
    IF @id IS NULL
        RETURN;
    SELECT @mat = ISNULL(SUM(ISNULL(r.MCOUNT, 0) * ISNULL(m.PRICE, 0)), 0), @positions = COUNT(*)
    FROM dbo.SVC_MaterialConsumptionRate r
    JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE r.ID_SVC_SERVICES = @id;
    SET @mat = ROUND(@mat, 2);
    SET @total = ROUND(@work + CASE WHEN @countMat <> 0 THEN @mat ELSE 0 END
                             + CASE WHEN @countOther = 1 THEN @other ELSE 0 END, 2);
    UPDATE dbo.SVC_SERVICES
    SET PriceMaterials = @mat, CountPositionsOfMaterials = @positions, PriceServices = @total
    WHERE ID_SVC_SERVICES = @id;
    IF @totalOld IS NULL OR @totalOld <> @total OR @matOld IS NULL OR @matOld <> @mat
    BEGIN
        INSERT INTO dbo.SVC_Services_Price (ID_SVC_SERVICES, DatePrice, PriceWork, PriceMaterials, PriceOther,
                                            PriceServices)
        VALUES (@id, GETDATE(), @work, @mat, @other, @total);
        INSERT INTO dbo.SVC_Services_ChangeHistory (gl_id_svc_services, idglobal_clinic, dtChange, PriceWork_old,
                                                    PriceWork_new, PriceMaterials_old, PriceMaterials_new,
                                                    PriceOther_old, PriceOther_new, PriceService2_old,
                                                    PriceServices2_new, NameServices_old, NameServices_new)
        VALUES (@gl_id_svc_services, @idglobal_clinic, GETDATE(), @work, @work, @matOld, @mat, @other, @other,
                @totalOld, @total, @name, @name);
    END
END
GO
-- The extended history of a clinic's service, newest first.
IF OBJECT_ID('dbo.prsys_admin_PriceService_HistoryPrice') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_PriceService_HistoryPrice
GO
CREATE PROCEDURE dbo.prsys_admin_PriceService_HistoryPrice
    @gl_id_svc_services uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dtChange, PriceWork_old, PriceWork_new, PriceMaterials_old, PriceMaterials_new, PriceOther_old,
           PriceOther_new, PriceService2_old, PriceServices2_new, NameServices_old, NameServices_new
    FROM dbo.SVC_Services_ChangeHistory
    WHERE gl_id_svc_services = @gl_id_svc_services AND idglobal_clinic = @idglobal_clinic
    ORDER BY dtChange DESC, ID_CHANGE DESC;
END
GO
