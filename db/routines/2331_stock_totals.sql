-- The period totals and fixed rests of a stock (db/schema/2330_stock_rests.sql): a total closes the period
-- from the total before it (or from the first document) to its date and keeps, per material and unit, the
-- rest at the beginning, the receipts (kinds 1, 2) and expenses (kinds 5, 6, 7) with their values at input
-- and output prices, and the rest at the end, all in the unit of the receipt position (an expense taken in
-- another unit is converted through the minimal unit); a fixed rest is the rest of every
-- material on the first day of a month. Documents are counted by their date; input prices of expenses are
-- those of the receipt position they took from.

-- The movement of a stock's material lines in a period [@dtbeg, @dtend): one row per line.
IF OBJECT_ID(N'dbo.fnsys_stock_linesInPeriod') IS NOT NULL
    DROP FUNCTION dbo.fnsys_stock_linesInPeriod
GO
CREATE FUNCTION dbo.fnsys_stock_linesInPeriod (@idglobal_clinic uniqueidentifier, @id_stock int, @dtbeg datetime,
                                               @dtend datetime)
RETURNS TABLE
AS
RETURN
SELECT l.ID_SVC_MATERIALS AS id_svc_material, ISNULL(p.ID_EDISM, l.ID_EDISM) AS id_edism, d.TYPE_DOC AS type_doc,
       d.SUBTYPE_DOC AS subtype_doc,
       ISNULL(l.COUNTS, 0) * CASE WHEN p.ID_POSITION IS NULL THEN 1
                                  ELSE dbo.fn_GetKOF(l.ID_EDISM) / dbo.fn_GetKOF(p.ID_EDISM) END
           AS counts,
       CAST(ISNULL(l.COUNTS, 0) * CASE WHEN p.ID_POSITION IS NULL THEN ISNULL(l.PRICE_INPUT, 0)
                                       ELSE ISNULL(p.PRICE_INPUT, 0) * dbo.fn_GetKOF(l.ID_EDISM)
                                            / dbo.fn_GetKOF(p.ID_EDISM) END AS money) AS prin,
       CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.price_output, 0) AS money) AS prout
FROM dbo.AA_D_MATERDOCUMS l
INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM
LEFT JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_POSITION = l.ID_POSITION_P AND l.ID_POSITION_P <> 0
WHERE d.ID_PSTOCK = @id_stock AND (d.idglobal_clinic = @idglobal_clinic OR d.idglobal_clinic IS NULL)
  AND (@dtbeg IS NULL OR d.DT >= @dtbeg) AND d.DT < @dtend
GO
-- The totals of a stock whose date lies in the period, newest first, with the fixed rest of the same date.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_listOfPeriods') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_listOfPeriods
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_listOfPeriods
    @dtbeg datetime,
    @dtend datetime,
    @id_stock int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, i.id_itog, i.dt_itog, i.name_itog, i.dt_calc, i.dtActual,
           CAST(ISNULL(i.isNotActual, 0) AS bit) AS isNotActual,
           (SELECT MIN(CAST(f.idFix AS nvarchar(36))) FROM dbo.AA_F_FIXRESTS f WHERE f.idStock = i.id_stock
            AND f.idglobal_clinic = i.idglobal_clinic AND f.dtFix = i.dt_itog) AS idFix
    FROM dbo.AA_F_ITOGS i
    WHERE i.id_stock = @id_stock AND i.idglobal_clinic = @idglobal_Clinic
      AND (@dtbeg IS NULL OR i.dt_itog >= @dtbeg) AND (@dtend IS NULL OR i.dt_itog <= @dtend)
    ORDER BY i.dt_itog DESC;
END
GO
-- A new total at the beginning of a day, computed at once; a second total of the same date is refused.
IF OBJECT_ID(N'dbo.prsys_stock_ItogsSaveNewPeriod') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ItogsSaveNewPeriod
GO
CREATE PROCEDURE dbo.prsys_stock_ItogsSaveNewPeriod
    @dt datetime,
    @idglobal_Clinic uniqueidentifier,
    @id_stock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @d datetime = CAST(CAST(@dt AS date) AS datetime);
    DECLARE @id uniqueidentifier = newid();
    IF EXISTS (SELECT 1 FROM dbo.AA_F_ITOGS WHERE id_stock = @id_stock AND idglobal_clinic = @idglobal_Clinic
               AND dt_itog = @d)
    BEGIN
        RAISERROR(N'Итог на эту дату уже есть', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_F_ITOGS (id_itog, idglobal_clinic, id_stock, dt_itog, name_itog, isNotActual)
    VALUES (@id, @idglobal_Clinic, @id_stock, @d, N'Итог на ' + CONVERT(nvarchar(10), @d, 104), 1);
    EXEC dbo.pr_stock_recalcStockItogs @id, @idglobal_Clinic, @id_stock;
END
GO
-- A total computed again from the lines; the totals after it are marked not actual.
IF OBJECT_ID(N'dbo.pr_stock_recalcStockItogs') IS NOT NULL
    DROP PROCEDURE dbo.pr_stock_recalcStockItogs
GO
CREATE PROCEDURE dbo.pr_stock_recalcStockItogs
    @id_itog uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idStock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @dtend datetime, @dtbeg datetime;
    SELECT @dtend = dt_itog FROM dbo.AA_F_ITOGS
    WHERE id_itog = @id_itog AND idglobal_clinic = @idglobal_Clinic AND id_stock = @idStock;
    IF @dtend IS NULL
    BEGIN
        RAISERROR(N'Итог не найден', 16, 1);
        RETURN;
    END
    SELECT @dtbeg = MAX(dt_itog) FROM dbo.AA_F_ITOGS
    WHERE idglobal_clinic = @idglobal_Clinic AND id_stock = @idStock AND dt_itog < @dtend;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_ITOGS_MATERIALS WHERE id_itog = @id_itog;
    INSERT INTO dbo.AA_F_ITOGS_MATERIALS (id_itog, id_svc_material, id_edism, RestBegin, SumBegin,
        in_count_01, in_prin_01, in_prout_01, in_count_02, in_prin_02, in_prout_02,
        out_count_05, out_prin_05, out_prout_05, out_count_06, out_prin_06, out_prout_06,
        out_count_07, out_prin_07, out_prout_07, RestEnd, SumEnd)
    SELECT @id_itog, x.id_svc_material, x.id_edism,
           SUM(CASE WHEN x.before = 1 THEN x.sign * x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 1 THEN x.sign * x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 1 THEN x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 1 THEN x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 1 THEN x.prout ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 2 THEN x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 2 THEN x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 2 THEN x.prout ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 5 THEN x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 5 THEN x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 5 THEN x.prout ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 6 THEN x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 6 THEN x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 6 THEN x.prout ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 7 THEN x.counts ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 7 THEN x.prin ELSE 0 END),
           SUM(CASE WHEN x.before = 0 AND x.subtype_doc = 7 THEN x.prout ELSE 0 END),
           SUM(x.sign * x.counts), SUM(x.sign * x.prin)
    FROM (SELECT f.id_svc_material, f.id_edism, f.subtype_doc, f.counts, f.prin, f.prout,
                 CASE WHEN f.type_doc = 1 THEN 1 ELSE -1 END AS sign,
                 0 AS before
          FROM dbo.fnsys_stock_linesInPeriod(@idglobal_Clinic, @idStock, @dtbeg, @dtend) f
          UNION ALL
          SELECT f.id_svc_material, f.id_edism, f.subtype_doc, f.counts, f.prin, f.prout,
                 CASE WHEN f.type_doc = 1 THEN 1 ELSE -1 END, 1
          FROM dbo.fnsys_stock_linesInPeriod(@idglobal_Clinic, @idStock, NULL, ISNULL(@dtbeg, '19000101')) f) x
    GROUP BY x.id_svc_material, x.id_edism;
    UPDATE dbo.AA_F_ITOGS SET dt_calc = GETDATE(), dtActual = GETDATE(), isNotActual = 0 WHERE id_itog = @id_itog;
    UPDATE dbo.AA_F_ITOGS SET isNotActual = 1, dtActual = GETDATE()
    WHERE idglobal_clinic = @idglobal_Clinic AND id_stock = @idStock AND dt_itog > @dtend;
    COMMIT TRANSACTION;
END
GO
-- A total deleted with its materials; the next total is marked not actual.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_Dell_Itog') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_Dell_Itog
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_Dell_Itog
    @id_itog uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @stock int, @dt datetime;
    SELECT @stock = id_stock, @dt = dt_itog FROM dbo.AA_F_ITOGS WHERE id_itog = @id_itog AND idglobal_clinic = @idglobal_Clinic;
    IF @stock IS NULL
        RETURN;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_ITOGS_MATERIALS WHERE id_itog = @id_itog;
    DELETE FROM dbo.AA_F_ITOGS WHERE id_itog = @id_itog;
    UPDATE dbo.AA_F_ITOGS SET isNotActual = 1, dtActual = GETDATE()
    WHERE idglobal_clinic = @idglobal_Clinic AND id_stock = @stock AND dt_itog > @dt;
    COMMIT TRANSACTION;
END
GO
-- Every total of the stock from the fixed rest before the given total up to the next fixed rest
-- computed again, oldest first.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_CalcItogsBetweenFixItogs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_CalcItogsBetweenFixItogs
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_CalcItogsBetweenFixItogs
    @idglobal_clinic uniqueidentifier,
    @idStock int,
    @idItog uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @dt datetime, @from datetime, @to datetime, @id uniqueidentifier, @at datetime, @next datetime;
    SELECT @dt = dt_itog FROM dbo.AA_F_ITOGS WHERE id_itog = @idItog AND idglobal_clinic = @idglobal_clinic;
    IF @dt IS NULL
        RETURN;
    SELECT @from = MAX(dtFix) FROM dbo.AA_F_FIXRESTS WHERE idglobal_clinic = @idglobal_clinic AND idStock = @idStock
                                                         AND dtFix <= @dt;
    SELECT @to = MIN(dtFix) FROM dbo.AA_F_FIXRESTS WHERE idglobal_clinic = @idglobal_clinic AND idStock = @idStock
                                                       AND dtFix > @dt;
    SET @at = DATEADD(day, -1, ISNULL(@from, '19000101'));
    WHILE 1 = 1
    BEGIN
        SET @id = NULL;
        SELECT TOP 1 @id = id_itog, @next = dt_itog FROM dbo.AA_F_ITOGS
        WHERE idglobal_clinic = @idglobal_clinic AND id_stock = @idStock AND dt_itog > @at
          AND (@to IS NULL OR dt_itog <= @to)
        ORDER BY dt_itog;
        IF @id IS NULL
            BREAK;
        EXEC dbo.pr_stock_recalcStockItogs @id, @idglobal_clinic, @idStock;
        SET @at = @next;
    END
END
GO
-- The materials of a total with their movement; with @isSeeCurrentRest the current rest of each, without
-- @isSeeCloseLinks the materials whose every combination is closed are left out.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_ListMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_ListMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_ListMaterials
    @idglobal_Clinic uniqueidentifier,
    @id_Itog uniqueidentifier,
    @isSeeCurrentRest bit,
    @isSeeCloseLinks bit
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @stock int;
    SELECT @stock = id_stock FROM dbo.AA_F_ITOGS WHERE id_itog = @id_Itog AND idglobal_clinic = @idglobal_Clinic;
    SELECT g.NameGroupMaterial, x.NameMaterial, x.N_E, N'' AS SGS_isCloseLink, x.id_svc_material, x.id_edism,
           x.isCloseLink, x.RestBegin, x.SumBegin, x.in_count_01, x.in_prin_01, x.in_prout_01, x.in_count_02,
           x.in_prin_02, x.in_prout_02, x.out_count_05, x.out_prin_05, x.out_prout_05,
           CAST(x.out_prout_05 - x.out_prin_05 AS money) AS out_mrg_05, x.out_count_06, x.out_prin_06,
           x.out_prout_06, x.out_count_07, x.out_prin_07, x.out_prout_07, x.RestEnd,
           CASE WHEN @isSeeCurrentRest = 1
                THEN ISNULL((SELECT SUM(ISNULL(p.REST, 0)) FROM dbo.AA_D_MATERDOCUMS p WHERE p.ID_POSITION_P = 0
                             AND p.ID_PSTOCK = @stock AND p.ID_SVC_MATERIALS = x.id_svc_material
                             AND p.ID_EDISM = x.id_edism), 0) END AS CurrentCount,
           x.SumEnd
    FROM (SELECT i.*, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS N_E,
                 m.ID_SVC_MATERIALS_P,
                 CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB c WHERE c.ID_SVC_MATERIALS = i.id_svc_material)
                            AND NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB c WHERE c.ID_SVC_MATERIALS = i.id_svc_material
                                            AND (c.DTEND IS NULL OR c.DTEND > GETDATE()))
                           THEN 1 ELSE 0 END AS bit) AS isCloseLink
          FROM dbo.AA_F_ITOGS_MATERIALS i
          LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = i.id_svc_material
          LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = i.id_edism
          WHERE i.id_itog = @id_Itog AND @stock IS NOT NULL) x
    LEFT JOIN (SELECT ID_SVC_MATERIALS, ISNULL(NameMaterial, NAME_MATERIAL) AS NameGroupMaterial FROM dbo.SVC_MATERIALS) g
        ON g.ID_SVC_MATERIALS = x.ID_SVC_MATERIALS_P
    WHERE @isSeeCloseLinks = 1 OR x.isCloseLink = 0
    ORDER BY g.NameGroupMaterial, x.NameMaterial;
END
GO
-- Every line of a material in a unit on a stock, with the checks of its links: a line is in the rest
-- when its document is on the stock, and correctly linked when it takes from a receipt position of the
-- same material on the same stock.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_ListMaterialsInAllDocuments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_ListMaterialsInAllDocuments
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_ListMaterialsInAllDocuments
    @idglobal_Clinic uniqueidentifier,
    @idStock int,
    @id_svc_material int,
    @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.TYPE_DOC AS type_doc, d.DT, ISNULL(d.DOCUM_CODE, l.DOCUM_CODE) AS docum_code, l.COUNTS AS Counts,
           ISNULL(l.COUNTS, 0) * dbo.fn_GetKOF(l.ID_EDISM) AS COUNT_M, l.REST AS OST_MAX,
           l.ID_POSITION AS SELF_ID_POSITION, NULLIF(l.ID_POSITION_P, 0) AS SELF_ID_POSITION_P,
           CAST(CASE WHEN l.ID_POSITION_P = 0 OR (p.ID_PSTOCK = l.ID_PSTOCK AND p.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS)
                     THEN 1 ELSE 0 END AS bit) AS isCorrectLink,
           l.idglobal_clinic AS idglobal_clinic_2, d.gl_ID_DOCUM, l.DOCUM_CODE,
           CAST(CASE WHEN d.ID_PSTOCK = l.ID_PSTOCK THEN 1 ELSE 0 END AS bit) AS isInRest,
           d.ID_PSTOCK AS IdStockInDocument, l.ID_PSTOCK AS IdStockInRest
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM
    LEFT JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_POSITION = l.ID_POSITION_P
    WHERE l.ID_SVC_MATERIALS = @id_svc_material AND l.ID_EDISM = @id_edism
      AND (l.ID_PSTOCK = @idStock OR d.ID_PSTOCK = @idStock)
      AND (l.idglobal_clinic = @idglobal_Clinic OR l.idglobal_clinic IS NULL)
    ORDER BY d.DT, l.ID_POSITION;
END
GO
-- The lines of a clinic given the code of their document again where it differs from their header's.
IF OBJECT_ID(N'dbo.prsys_stock_itog_Relink_gl_ID_DOCUM_ofMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itog_Relink_gl_ID_DOCUM_ofMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_itog_Relink_gl_ID_DOCUM_ofMaterials
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_MATERDOCUMS
    SET DOCUM_CODE = (SELECT d.DOCUM_CODE FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = dbo.AA_D_MATERDOCUMS.ID_DOCUM)
    WHERE (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL)
      AND EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = dbo.AA_D_MATERDOCUMS.ID_DOCUM
                  AND ISNULL(d.DOCUM_CODE, N'') <> ISNULL(dbo.AA_D_MATERDOCUMS.DOCUM_CODE, N''));
END
GO
-- The fixed rests of a stock, newest first.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_listFixPeriods') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_listFixPeriods
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_listFixPeriods
    @idglobal_Clinic uniqueidentifier,
    @idStock int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idFix, idglobal_clinic, idStock, dtFix, dtCalc FROM dbo.AA_F_FIXRESTS
    WHERE idglobal_clinic = @idglobal_Clinic AND idStock = @idStock
    ORDER BY dtFix DESC;
END
GO
-- A new fixed rest on the first day of the date's month (one per month), computed at once.
IF OBJECT_ID(N'dbo.prsys_stock_ItogsSaveNewFixPeriod') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ItogsSaveNewFixPeriod
GO
CREATE PROCEDURE dbo.prsys_stock_ItogsSaveNewFixPeriod
    @dt datetime,
    @idglobal_Clinic uniqueidentifier,
    @id_stock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @d datetime = DATEADD(day, 1 - DAY(@dt), CAST(CAST(@dt AS date) AS datetime));
    DECLARE @id uniqueidentifier = newid();
    IF EXISTS (SELECT 1 FROM dbo.AA_F_FIXRESTS WHERE idglobal_clinic = @idglobal_Clinic AND idStock = @id_stock
               AND dtFix = @d)
    BEGIN
        RAISERROR(N'Фиксированный остаток на эту дату уже есть', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_F_FIXRESTS (idFix, idglobal_clinic, idStock, dtFix) VALUES (@id, @idglobal_Clinic, @id_stock, @d);
    EXEC dbo.prsys_stock_itogs_CalcFixPeriodMaterials @id, @idglobal_Clinic;
END
GO
-- The materials of a fixed rest computed from every line dated before it.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_CalcFixPeriodMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_CalcFixPeriodMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_CalcFixPeriodMaterials
    @idFix uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @stock int, @dt datetime;
    SELECT @stock = idStock, @dt = dtFix FROM dbo.AA_F_FIXRESTS WHERE idFix = @idFix AND idglobal_clinic = @idglobal_clinic;
    IF @stock IS NULL
        RETURN;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_FIXRESTS_MATERIALS WHERE idFix = @idFix;
    INSERT INTO dbo.AA_F_FIXRESTS_MATERIALS (idFix, id_svc_material, id_edism, Counts, SumRest)
    SELECT @idFix, f.id_svc_material, f.id_edism, SUM(CASE WHEN f.type_doc = 1 THEN f.counts ELSE -f.counts END),
           SUM(CASE WHEN f.type_doc = 1 THEN f.prin ELSE -f.prin END)
    FROM dbo.fnsys_stock_linesInPeriod(@idglobal_clinic, @stock, NULL, @dt) f
    GROUP BY f.id_svc_material, f.id_edism;
    UPDATE dbo.AA_F_FIXRESTS SET dtCalc = GETDATE() WHERE idFix = @idFix;
    COMMIT TRANSACTION;
END
GO
-- The fixed rest of the first month of the stock's documents, made when missing, and computed.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_CalcFixPeriodMaterialsOnFirstDate') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_CalcFixPeriodMaterialsOnFirstDate
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_CalcFixPeriodMaterialsOnFirstDate
    @idglobal_clinic uniqueidentifier,
    @idStock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @first datetime, @d datetime, @id uniqueidentifier;
    SELECT @first = MIN(DT) FROM dbo.AA_D_STOCKDOCUMS
    WHERE ID_PSTOCK = @idStock AND (idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL);
    IF @first IS NULL
        RETURN;
    SET @d = DATEADD(day, 1 - DAY(@first), CAST(CAST(@first AS date) AS datetime));
    SELECT @id = idFix FROM dbo.AA_F_FIXRESTS WHERE idglobal_clinic = @idglobal_clinic AND idStock = @idStock AND dtFix = @d;
    IF @id IS NULL
    BEGIN
        SET @id = newid();
        INSERT INTO dbo.AA_F_FIXRESTS (idFix, idglobal_clinic, idStock, dtFix) VALUES (@id, @idglobal_clinic, @idStock, @d);
    END
    EXEC dbo.prsys_stock_itogs_CalcFixPeriodMaterials @id, @idglobal_clinic;
END
GO
-- A fixed rest deleted with its materials.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_Dell_FixRests') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_Dell_FixRests
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_Dell_FixRests
    @idFix uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_F_FIXRESTS WHERE idFix = @idFix AND idglobal_clinic = @idglobal_Clinic)
        RETURN;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_FIXRESTS_MATERIALS WHERE idFix = @idFix;
    DELETE FROM dbo.AA_F_FIXRESTS WHERE idFix = @idFix;
    COMMIT TRANSACTION;
END
GO
-- The materials of a fixed rest.
IF OBJECT_ID(N'dbo.prsys_stock_itogs_ListFixRestsOfMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_itogs_ListFixRestsOfMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_itogs_ListFixRestsOfMaterials
    @idFix uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(m.CodeMaterial, m.CODMAT) AS CodeMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial,
           e.N_EDISM AS N_E, f.Counts, f.SumRest, f.id_svc_material, f.id_edism
    FROM dbo.AA_F_FIXRESTS_MATERIALS f
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = f.id_svc_material
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = f.id_edism
    WHERE f.idFix = @idFix
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL);
END
GO
