-- The editor of a service line with its materials. A line's price is its works and its materials for one
-- service; a material line keeps its total count (the count for one service times the line's count).
-- Every change is refused once the line has a bill or a loyalty operation. The line's discount in money
-- follows its choice: an overall percentage typed in ("Вводится"; a fitted sum stays as fitted), or
-- worked out ("Рассчитывается") from the works discount (a percentage, or a sum at most the works' cost)
-- and the materials' percentages, for one service times the count, rounded to kopecks.
IF OBJECT_ID(N'dbo.repl_AA_D_EDISMLIST') IS NOT NULL
    DROP VIEW dbo.repl_AA_D_EDISMLIST
GO
CREATE VIEW dbo.repl_AA_D_EDISMLIST
AS
SELECT e.ID_E, e.N_EDISM AS N_E, dbo.getClinicID() AS idglobal_Clinic, e.ID_PARENTE, e.KT FROM dbo.AA_D_EDISMLIST e
GO
IF OBJECT_ID(N'dbo.repl_svc_materials') IS NOT NULL
    DROP VIEW dbo.repl_svc_materials
GO
CREATE VIEW dbo.repl_svc_materials
AS
SELECT m.ID_SVC_MATERIALS AS id_svc_materials, COALESCE(m.idglobal_clinic, dbo.getClinicID()) AS idglobal_Clinic,
       m.NAME_MATERIAL, m.ShortOpisanie, m.ID_SVC_MATERIALS_P, m.NameMaterial, m.Kind
FROM dbo.SVC_MATERIALS m
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_recalcLineDiscount') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_recalcLineDiscount
GO
CREATE PROCEDURE dbo.prsys_kartadocum_recalcLineDiscount
    @gl_ind_services uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @ind int;
    DECLARE @price money;
    DECLARE @count float;
    DECLARE @onAll bit;
    DECLARE @pct float;
    DECLARE @bySum bit;
    DECLARE @pctW float;
    DECLARE @sumW money;
    DECLARE @disc money;
    DECLARE @total money;
    DECLARE @mats money;
    DECLARE @matsSk money;
    DECLARE @works money;
    DECLARE @discW money;
    SELECT @ind = IND_SERVICES, @price = ISNULL(PRICE, 0), @count = ISNULL(SERVICE_COUNT, 0),
           @onAll = ISNULL(nw_is_SkidkaOnAllInput, 0), @pct = SERVICE_PROCENT,
           @bySum = ISNULL(nw_is_skidka_sum_stoim_wrk, 0), @pctW = ISNULL(nw_skidka_procent_stoim_wrk, 0),
           @sumW = ISNULL(nw_skidka_sum_stoim_wrk, 0), @disc = ISNULL(SKIDKA_SUM, 0)
    FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE gl_IND_SERVICES = @gl_ind_services AND IDBILL IS NULL AND iduds_uuid IS NULL;
    IF @ind IS NULL
        RETURN;
    SET @total = ROUND(@price * @count, 2);
    IF @onAll = 1
    BEGIN
        IF @pct IS NOT NULL
            SET @disc = ROUND(CAST(@total AS decimal(18, 4)) * CAST(@pct AS decimal(18, 6)) / 100, 2);
    END
    ELSE
    BEGIN
        SELECT @mats = SUM(ROUND(ISNULL(PRICE, 0) * (CASE WHEN @count = 0 THEN ISNULL(COUNTS, 0)
                                                         ELSE ISNULL(COUNTS, 0) / @count END), 2)),
               @matsSk = SUM(ROUND(ISNULL(PRICE, 0) * (100 - ISNULL(skidka_price, 0)) / 100
                                   * (CASE WHEN @count = 0 THEN ISNULL(COUNTS, 0) ELSE ISNULL(COUNTS, 0) / @count END), 2))
        FROM dbo.AA_AA_CLIENT_MATERIALS
        WHERE gl_IND_SERVICES = @gl_ind_services AND KindStroki = 1;
        SET @works = @price - ISNULL(@mats, 0);
        IF @bySum = 1
            SET @discW = @sumW;
        ELSE
            SET @discW = ROUND(@works * @pctW / 100, 2);
        SET @disc = ROUND((@discW + ISNULL(@mats, 0) - ISNULL(@matsSk, 0)) * @count, 2);
    END
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET SKIDKA_SUM = @disc WHERE IND_SERVICES = @ind;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_seeServiceForEdit') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_seeServiceForEdit
GO
-- The line with its sums for one service: works and materials at the list price ("нет скидки") and
-- after their discounts, the outside services, and the line's price and cost after its discount.
CREATE PROCEDURE dbo.prsys_kartadocum_seeServiceForEdit
    @gl_id_client_services uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @count float;
    DECLARE @mats money;
    DECLARE @matsSk money;
    SELECT @count = ISNULL(SERVICE_COUNT, 0) FROM dbo.AA_AA_CLIENT_SERVICE WHERE gl_IND_SERVICES = @gl_id_client_services;
    SELECT @mats = SUM(ROUND(ISNULL(PRICE, 0) * (CASE WHEN @count = 0 THEN ISNULL(COUNTS, 0)
                                                     ELSE ISNULL(COUNTS, 0) / @count END), 2)),
           @matsSk = SUM(ROUND(ISNULL(PRICE, 0) * (100 - ISNULL(skidka_price, 0)) / 100
                               * (CASE WHEN @count = 0 THEN ISNULL(COUNTS, 0) ELSE ISNULL(COUNTS, 0) / @count END), 2))
    FROM dbo.AA_AA_CLIENT_MATERIALS
    WHERE gl_IND_SERVICES = @gl_id_client_services AND KindStroki = 1;
    SET @mats = ISNULL(@mats, 0);
    SET @matsSk = ISNULL(@matsSk, 0);
    SELECT s.gl_IND_SERVICES, s.IND_SERVICES, v.NAME_SERVICE AS NameServices, s.SERVICE_COUNT, s.IDDoctor,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDOCTOR = s.IDOperator) AS OperatorName,
           CAST(CASE WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN s.PRICE
                     ELSE ROUND((ROUND(s.PRICE * s.SERVICE_COUNT, 2) - ISNULL(s.SKIDKA_SUM, 0)) / s.SERVICE_COUNT, 2)
                END AS money) AS new_service_price,
           CAST(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) - ISNULL(s.SKIDKA_SUM, 0) AS money) AS new_service_cost,
           s.PRICE AS nw_besSk_service_sum,
           CAST(ISNULL(s.PRICE, 0) - @mats AS money) AS nw_spr_stoim_wrk,
           CAST(@matsSk AS money) AS nw_summa_stoim_mats,
           CAST(0 AS money) AS nw_summa_stoim_storserv,
           CAST(@mats AS money) AS besSK_sum_mat,
           CAST(CASE WHEN ISNULL(s.nw_is_skidka_sum_stoim_wrk, 0) = 1
                     THEN ISNULL(s.PRICE, 0) - @mats - ISNULL(s.nw_skidka_sum_stoim_wrk, 0)
                     ELSE ISNULL(s.PRICE, 0) - @mats
                          - ROUND((ISNULL(s.PRICE, 0) - @mats) * ISNULL(s.nw_skidka_procent_stoim_wrk, 0) / 100, 2)
                END AS money) AS nw_summa_stoim_wrk,
           CAST(ISNULL(s.nw_is_skidka_sum_stoim_wrk, 0) AS bit) AS nw_is_skidka_sum_stoim_wrk,
           ISNULL(s.nw_skidka_procent_stoim_wrk, 0) AS nw_skidka_procent_stoim_wrk,
           ISNULL(s.nw_skidka_sum_stoim_wrk, 0) AS nw_skidka_sum_stoim_wrk,
           CAST(ISNULL(s.nw_is_SkidkaOnAllInput, 0) AS bit) AS nw_is_SkidkaOnAllInput,
           CAST(CASE WHEN ISNULL(s.nw_is_SkidkaOnAllInput, 0) = 1 AND s.SERVICE_PROCENT IS NOT NULL THEN s.SERVICE_PROCENT
                     WHEN ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) = 0 THEN 0
                     ELSE ROUND(ISNULL(s.SKIDKA_SUM, 0) * 100 / ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2), 2)
                END AS float) AS nw_valuePercentSkidkaOnAll,
           s.SERVICE_PROCENT, s.SKIDKA_SUM
    FROM dbo.AA_AA_CLIENT_SERVICE s
    LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
    WHERE s.gl_IND_SERVICES = @gl_id_client_services;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_listUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_listUsers
GO
CREATE PROCEDURE dbo.prsys_kartadocum_listUsers
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDDoctor, NameDoc FROM dbo.repl_mkuser
    WHERE idglobal_clinic = dbo.getClinicID() AND ISNULL(Lock, 0) = 0
    ORDER BY NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_listMaterialsInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_listMaterialsInService
GO
-- The materials of a line: for one service (unit, price, count, discount and the sum after it) and in
-- all (the count, the sum after the discount and the discount).
CREATE PROCEDURE dbo.prsys_kartadocum_listMaterialsInService
    @idglobal_Clinic uniqueidentifier,
    @ind_services_p int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.gl_ID_SRV_SERV_MAT, m.IND_MATERIALS, m.gl_IND_SERVICES AS gl_ind_services, m.idglobal_clinic AS idglobal_Clinic,
           m.ID_SVC_MATERIALS AS id_svc_materials, ISNULL(sm.CODMAT, CAST(m.ID_SVC_MATERIALS AS nvarchar(50))) AS CodeMaterial,
           CAST(ISNULL(sm.isMarking, 0) AS bit) AS isMarking, CAST(NULL AS nvarchar(1)) AS SGSisMarking,
           ISNULL(sm.NameMaterial, sm.NAME_MATERIAL) AS NameMaterial,
           m.TER_EDISM, te.N_EDISM AS NameEdismTerapia, m.TER_COUNT, CAST(ISNULL(m.TER_ENABLE, 0) AS bit) AS TER_ENABLE,
           COALESCE(ue.N_EDISM, c.NAME_COMB) AS NameEdism, m.PRICE AS MATERIAL_PRICE,
           CASE WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN m.COUNTS ELSE m.COUNTS / s.SERVICE_COUNT END AS MATERIAL_COUNT,
           ISNULL(m.skidka_price, 0) AS MATERIAL_PROCENT,
           CAST(ROUND(ISNULL(m.PRICE, 0) * (100 - ISNULL(m.skidka_price, 0)) / 100
                      * (CASE WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN ISNULL(m.COUNTS, 0)
                              ELSE ISNULL(m.COUNTS, 0) / s.SERVICE_COUNT END), 2) AS money) AS sumMatWithSkidka,
           m.COUNTS AS REAL_COUNT,
           CAST(ROUND(ISNULL(m.PRICE, 0) * (100 - ISNULL(m.skidka_price, 0)) / 100 * ISNULL(m.COUNTS, 0), 2) AS money)
               AS SumAllMatWithSkidka,
           CAST(ROUND(ISNULL(m.PRICE, 0) * ISNULL(m.COUNTS, 0), 2)
                - ROUND(ISNULL(m.PRICE, 0) * (100 - ISNULL(m.skidka_price, 0)) / 100 * ISNULL(m.COUNTS, 0), 2) AS money)
               AS SumAllMatSkidka,
           N'Без НДС' AS text_LIBFPTR_PARAM_TAX_TYPE
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    LEFT JOIN dbo.AA_AA_CLIENT_SERVICE s ON s.IND_SERVICES = m.IND_SERVICES
    LEFT JOIN dbo.SVC_MATERIALS sm ON sm.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
    LEFT JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = m.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.AA_D_EDISMLIST ue ON ue.ID_E = sm.ID_EDISM
    LEFT JOIN dbo.AA_D_EDISMLIST te ON te.ID_E = m.TER_EDISM
    WHERE m.IND_SERVICES = @ind_services_p AND ISNULL(m.KindStroki, 1) = 1
    ORDER BY m.IND_MATERIALS;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_SetCountProcentOfService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_SetCountProcentOfService
GO
-- The count, the responsible doctor and the discount choice of a line; the materials follow the count.
CREATE PROCEDURE dbo.prsys_kartadocum_SetCountProcentOfService
    @service_count int,
    @Service_procent real,
    @IDDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @gl_ind_services uniqueidentifier,
    @is_sum_wrk bit,
    @nw_skidka_procent_stoim_wrk real,
    @nw_skidka_sum_stoim_wrk money,
    @nw_is_SkidkaOnAllInput bit,
    @nw_valuePercentSkidkaOnAll real
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @old float;
    DECLARE @mats money;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE
                   WHERE gl_IND_SERVICES = @gl_ind_services AND IDBILL IS NULL AND iduds_uuid IS NULL)
    BEGIN
        RAISERROR(N'Услуга вошла в счет', 16, 1);
        RETURN;
    END
    IF ISNULL(@service_count, 0) <= 0
    BEGIN
        RAISERROR(N'Количество услуг должно быть больше нуля', 16, 1);
        RETURN;
    END
    SELECT @old = ISNULL(SERVICE_COUNT, 0) FROM dbo.AA_AA_CLIENT_SERVICE WHERE gl_IND_SERVICES = @gl_ind_services;
    SELECT @mats = SUM(ROUND(ISNULL(PRICE, 0) * (CASE WHEN @old = 0 THEN ISNULL(COUNTS, 0)
                                                     ELSE ISNULL(COUNTS, 0) / @old END), 2))
    FROM dbo.AA_AA_CLIENT_MATERIALS WHERE gl_IND_SERVICES = @gl_ind_services AND KindStroki = 1;
    IF ISNULL(@is_sum_wrk, 0) = 1 AND ISNULL(@nw_is_SkidkaOnAllInput, 0) = 0
       AND (SELECT ISNULL(PRICE, 0) FROM dbo.AA_AA_CLIENT_SERVICE WHERE gl_IND_SERVICES = @gl_ind_services)
           - ISNULL(@mats, 0) - ISNULL(@nw_skidka_sum_stoim_wrk, 0) < 0
    BEGIN
        RAISERROR(N'Скидка больше стоимости работ', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    IF @old > 0 AND @old <> @service_count
        UPDATE dbo.AA_AA_CLIENT_MATERIALS SET COUNTS = COUNTS / @old * @service_count
        WHERE gl_IND_SERVICES = @gl_ind_services;
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET SERVICE_COUNT = @service_count, IDDoctor = @IDDoctor,
        nw_is_skidka_sum_stoim_wrk = ISNULL(@is_sum_wrk, 0),
        nw_skidka_procent_stoim_wrk = ISNULL(@nw_skidka_procent_stoim_wrk, 0),
        nw_skidka_sum_stoim_wrk = @nw_skidka_sum_stoim_wrk,
        nw_is_SkidkaOnAllInput = ISNULL(@nw_is_SkidkaOnAllInput, 0),
        SERVICE_PROCENT = CASE WHEN ISNULL(@nw_is_SkidkaOnAllInput, 0) = 1 THEN ISNULL(@nw_valuePercentSkidkaOnAll, 0) END
    WHERE gl_IND_SERVICES = @gl_ind_services;
    EXEC dbo.prsys_kartadocum_recalcLineDiscount @gl_ind_services;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_AddMaterialInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_AddMaterialInService
GO
-- A material in a unit added to a line, @defCount for one service; the line's price grows by its cost.
CREATE PROCEDURE dbo.prsys_kartadocum_AddMaterialInService
    @idglobal_Clinic uniqueidentifier,
    @int_id_service_comb int,
    @int_id_service int,
    @defCount float,
    @procent_skidki_material float
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @gl uniqueidentifier;
    DECLARE @count float;
    DECLARE @mat int;
    DECLARE @price money;
    SELECT @gl = gl_IND_SERVICES, @count = ISNULL(SERVICE_COUNT, 0) FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE IND_SERVICES = @int_id_service AND IDBILL IS NULL AND iduds_uuid IS NULL;
    IF @gl IS NULL
    BEGIN
        RAISERROR(N'Услуга вошла в счет', 16, 1);
        RETURN;
    END
    SELECT @mat = c.ID_SVC_MATERIALS, @price = ISNULL(m.PRICE, 0) FROM dbo.SVC_MATERIAL_COMB c
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE c.ID_SVC_MATERIAL_COMB = @int_id_service_comb;
    IF @mat IS NULL
    BEGIN
        RAISERROR(N'Материал не найден', 16, 1);
        RETURN;
    END
    IF ISNULL(@defCount, 0) <= 0
    BEGIN
        RAISERROR(N'Количество материала должно быть больше нуля', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_CLIENTA, ID_SVC_SERVICES, ID_SVC_MATERIALS, COUNTS, PRICE,
                                            gl_IND_SERVICES, idglobal_clinic, docum_code, KindStroki, DELTA_COUNT,
                                            TER_ENABLE, dntSpis, skidka_price, gl_ID_SRV_SERV_MAT, ID_SVC_MATERIAL_COMB)
    SELECT IND_SERVICES, ID_CLIENTA, ID_SVC_SERVICES, @mat, @defCount * CASE WHEN @count = 0 THEN 1 ELSE @count END,
           @price, gl_IND_SERVICES, idglobal_clinic, docum_code, 1, 0, 0, 0, ISNULL(@procent_skidki_material, 0),
           NEWID(), @int_id_service_comb
    FROM dbo.AA_AA_CLIENT_SERVICE WHERE IND_SERVICES = @int_id_service;
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET PRICE = ISNULL(PRICE, 0) + ROUND(@price * @defCount, 2)
    WHERE IND_SERVICES = @int_id_service;
    EXEC dbo.prsys_kartadocum_recalcLineDiscount @gl;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_materialOfFreeLine') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_materialOfFreeLine
GO
-- The line of a material line while the line has no bill and no loyalty operation, the line's count, the
-- material's price and its count for one service; raises otherwise (@gl_ind_services null).
CREATE PROCEDURE dbo.prsys_kartadocum_materialOfFreeLine
    @gl_ID_SRV_SERV_MAT uniqueidentifier,
    @gl_ind_services uniqueidentifier OUTPUT,
    @count float OUTPUT,
    @price money OUTPUT,
    @perService float OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @gl_ind_services = NULL;
    SELECT @gl_ind_services = s.gl_IND_SERVICES, @count = ISNULL(s.SERVICE_COUNT, 0), @price = ISNULL(m.PRICE, 0),
           @perService = CASE WHEN ISNULL(s.SERVICE_COUNT, 0) = 0 THEN ISNULL(m.COUNTS, 0)
                              ELSE ISNULL(m.COUNTS, 0) / s.SERVICE_COUNT END
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    INNER JOIN dbo.AA_AA_CLIENT_SERVICE s ON s.gl_IND_SERVICES = m.gl_IND_SERVICES
    WHERE m.gl_ID_SRV_SERV_MAT = @gl_ID_SRV_SERV_MAT AND s.IDBILL IS NULL AND s.iduds_uuid IS NULL;
    IF @gl_ind_services IS NULL
        RAISERROR(N'Услуга вошла в счет', 16, 1);
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_SetUpdateMaterialInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_SetUpdateMaterialInService
GO
-- The count of a material for one service (the line's price follows) and its therapy settings.
CREATE PROCEDURE dbo.prsys_kartadocum_SetUpdateMaterialInService
    @gl_ID_SRV_SERV_MAT uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @MATERIAL_COUNT float,
    @TER_ENABLE bit,
    @TER_EDISM int,
    @TER_COUNT float
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @gl uniqueidentifier;
    DECLARE @count float;
    DECLARE @price money;
    DECLARE @old float;
    EXEC dbo.prsys_kartadocum_materialOfFreeLine @gl_ID_SRV_SERV_MAT, @gl_ind_services = @gl OUTPUT,
         @count = @count OUTPUT, @price = @price OUTPUT, @perService = @old OUTPUT;
    IF @gl IS NULL
        RETURN;
    IF ISNULL(@MATERIAL_COUNT, 0) <= 0
    BEGIN
        RAISERROR(N'Количество материала должно быть больше нуля', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS
    SET COUNTS = @MATERIAL_COUNT * CASE WHEN @count = 0 THEN 1 ELSE @count END, TER_ENABLE = @TER_ENABLE,
        TER_EDISM = @TER_EDISM, TER_COUNT = @TER_COUNT
    WHERE gl_ID_SRV_SERV_MAT = @gl_ID_SRV_SERV_MAT;
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET PRICE = ISNULL(PRICE, 0) + ROUND(@price * @MATERIAL_COUNT, 2) - ROUND(@price * @old, 2)
    WHERE gl_IND_SERVICES = @gl;
    EXEC dbo.prsys_kartadocum_recalcLineDiscount @gl;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_DellMaterialInService') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_DellMaterialInService
GO
-- A material taken out of a line; the line's price loses its cost.
CREATE PROCEDURE dbo.prsys_kartadocum_DellMaterialInService
    @gl_ID_SRV_SERV_MAT uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @gl uniqueidentifier;
    DECLARE @count float;
    DECLARE @price money;
    DECLARE @old float;
    EXEC dbo.prsys_kartadocum_materialOfFreeLine @gl_ID_SRV_SERV_MAT, @gl_ind_services = @gl OUTPUT,
         @count = @count OUTPUT, @price = @price OUTPUT, @perService = @old OUTPUT;
    IF @gl IS NULL
        RETURN;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_AA_CLIENT_MATERIALS WHERE gl_ID_SRV_SERV_MAT = @gl_ID_SRV_SERV_MAT;
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET PRICE = ISNULL(PRICE, 0) - ROUND(@price * @old, 2) WHERE gl_IND_SERVICES = @gl;
    EXEC dbo.prsys_kartadocum_recalcLineDiscount @gl;
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_docum_mater_SetSkidka') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_docum_mater_SetSkidka
GO
-- The discount percentage of a material of a line (negative: a mark-up).
CREATE PROCEDURE dbo.prsys_karta_docum_mater_SetSkidka
    @idglobal_Clinic uniqueidentifier,
    @gl_ID_SRV_SERV_MAT uniqueidentifier,
    @percent_material float
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    DECLARE @gl uniqueidentifier;
    DECLARE @count float;
    DECLARE @price money;
    DECLARE @old float;
    EXEC dbo.prsys_kartadocum_materialOfFreeLine @gl_ID_SRV_SERV_MAT, @gl_ind_services = @gl OUTPUT,
         @count = @count OUTPUT, @price = @price OUTPUT, @perService = @old OUTPUT;
    IF @gl IS NULL
        RETURN;
    IF @percent_material > 100
    BEGIN
        RAISERROR(N'Скидка больше 100%%', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS SET skidka_price = @percent_material WHERE gl_ID_SRV_SERV_MAT = @gl_ID_SRV_SERV_MAT;
    EXEC dbo.prsys_kartadocum_recalcLineDiscount @gl;
    COMMIT TRANSACTION;
END
GO
