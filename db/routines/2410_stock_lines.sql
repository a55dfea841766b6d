-- The lines of stock documents: the rests of the receipt positions, the new line, its
-- generic insert and update, the write-off from a stock's rests, the delete that gives the rest back and the
-- price correction; the visit's materials still to write off; what the goods entry reads (the stock
-- keeper's settings, the prices of the material in every price category, the receipts of a material).
--
-- Every movement is a line. An expense line draws on one receipt position (ID_POSITION_P) and every write
-- checks, in the transaction that writes, that the position's rest (and for a visit the material's
-- remaining need) covers it: a write that would take more is refused and writes nothing.

-- The units' factors (dbo.fn_GetKOF) and minimal units (dbo.fn_GetMinEdism) are the rests' (2330).

-- A receipt position's rest rebuilt from its lines: its quantity less what the lines drawing on it took,
-- counted in minimal units and given in the position's unit.
IF OBJECT_ID(N'dbo.prsys_stock_recalcPositionRest') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_recalcPositionRest
GO
CREATE PROCEDURE dbo.prsys_stock_recalcPositionRest
    @ID_POSITION int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @k float;
    DECLARE @counts float;
    DECLARE @drawn float;
    SELECT @k = dbo.fn_GetKOF(ID_EDISM), @counts = ISNULL(COUNTS, 0) FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_POSITION = @ID_POSITION;
    IF @k IS NULL
        RETURN;
    SELECT @drawn = ISNULL(SUM(ISNULL(COUNTS, 0) * dbo.fn_GetKOF(ID_EDISM)), 0) FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_POSITION_P = @ID_POSITION;
    UPDATE dbo.AA_D_MATERDOCUMS SET REST = ROUND((@counts * @k - @drawn) / @k, 6),
        REST_MIN = ROUND(@counts * @k - @drawn, 6) WHERE ID_POSITION = @ID_POSITION;
END
GO
-- The rests of the stocks per receipt position, in units of account (CMAX) and in minimal units (CMIN).
IF OBJECT_ID(N'dbo.VV_MK_STOCKRESTSEE') IS NOT NULL
    DROP VIEW dbo.VV_MK_STOCKRESTSEE
GO
CREATE VIEW dbo.VV_MK_STOCKRESTSEE
AS
SELECT p.ID_POSITION AS IDP, p.ID_PSTOCK, s.N_SCLAD, p.ID_SVC_MATERIALS, m.CODMAT AS CodeMaterial,
       ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, p.ID_EDISM AS ID_E_P, e.N_EDISM AS NMAX,
       p.REST AS CMAX, dbo.fn_GetMinEdism(p.ID_EDISM) AS ID_E_MIN, em.N_EDISM AS NMIN,
       p.REST * dbo.fn_GetKOF(p.ID_EDISM) AS CMIN, p.PRICE_INPUT, p.VALUE_TAX, p.SN, p.DE, p.idglobal_clinic,
       d.DOCUM_CODE, d.DT
FROM dbo.AA_D_MATERDOCUMS p
INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = p.ID_DOCUM AND d.TYPE_DOC = 1
LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = p.ID_EDISM
LEFT JOIN dbo.AA_D_EDISMLIST em ON em.ID_E = dbo.fn_GetMinEdism(p.ID_EDISM)
LEFT JOIN dbo.repl_AA_D_SCLADTREE s ON s.ID_SCLAD = p.ID_PSTOCK AND s.idglobal_clinic = p.idglobal_clinic
WHERE p.ID_POSITION_P = 0 AND p.REST > 0
GO
-- What a visit's material row has had written off, in the row's unit.
IF OBJECT_ID(N'dbo.fn_stock_visitWrittenOff') IS NOT NULL
    DROP FUNCTION dbo.fn_stock_visitWrittenOff
GO
CREATE FUNCTION dbo.fn_stock_visitWrittenOff (@IND_MATERIALS int, @ID_EDISM int)
RETURNS float
AS
BEGIN
    DECLARE @min float;
    SELECT @min = SUM(ISNULL(COUNTS, 0) * dbo.fn_GetKOF(ID_EDISM)) FROM dbo.AA_D_MATERDOCUMS
    WHERE PARENT_POS = @IND_MATERIALS;
    RETURN ROUND(ISNULL(@min, 0) / dbo.fn_GetKOF(@ID_EDISM), 6);
END
GO
-- The materials of the visits' documents with what is written off (COUNT_SPIS) and what still has to be
-- (DELTA_COUNT), in the unit of the material's row.
IF OBJECT_ID(N'dbo.VV_MK_LISTMATINDOC') IS NOT NULL
    DROP VIEW dbo.VV_MK_LISTMATINDOC
GO
CREATE VIEW dbo.VV_MK_LISTMATINDOC
AS
SELECT r.ID_SRV_SERV_MAT, r.DOCUM_CODE, r.ID_VISITA, r.ID_CLIENTA, r.ID_SVC_MATERIALS, r.ID_EDISM, r.CodeMaterial,
       r.NameMaterial, r.NAMEEDISM, r.REAL_COUNT, r.COUNT_SPIS,
       CASE WHEN r.REAL_COUNT - r.COUNT_SPIS > 0 THEN ROUND(r.REAL_COUNT - r.COUNT_SPIS, 6) ELSE 0 END AS DELTA_COUNT,
       r.idglobal_clinic
FROM (SELECT cm.IND_MATERIALS AS ID_SRV_SERV_MAT, cm.docum_code AS DOCUM_CODE, cm.ID_VISITA, cm.ID_CLIENTA,
             cm.ID_SVC_MATERIALS, ISNULL(c.ID_EDISM, m.ID_EDISM) AS ID_EDISM, m.CODMAT AS CodeMaterial,
             ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS NAMEEDISM,
             ISNULL(cm.COUNTS, 0) AS REAL_COUNT,
             dbo.fn_stock_visitWrittenOff(cm.IND_MATERIALS, ISNULL(c.ID_EDISM, m.ID_EDISM)) AS COUNT_SPIS,
             cm.idglobal_clinic
      FROM dbo.AA_AA_CLIENT_MATERIALS cm
      LEFT JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = cm.ID_SVC_MATERIAL_COMB
      LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = cm.ID_SVC_MATERIALS
      LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = ISNULL(c.ID_EDISM, m.ID_EDISM)) r
GO
-- The empty line record of a new position (the columns of the document's lines).
IF OBJECT_ID(N'dbo.prsys_stock_newgl_select_MaterialInDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_newgl_select_MaterialInDocument
GO
CREATE PROCEDURE dbo.prsys_stock_newgl_select_MaterialInDocument
    @gl_id_position uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, m.CODMAT AS CodeMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial,
           e.N_EDISM AS N_E, l.COUNTS, l.PRICE_INPUT, l.VALUE_TAX,
           CAST(ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS Price_with_tax,
           CAST(0 AS money) AS SUMM_W, CAST(0 AS money) AS SUMM_PTAX,
           l.SN, l.DE, l.COUNTLABELS, l.nproisv, l.price_output, l.tax_output, CAST(0 AS money) AS SUM_OUTPUT_SALE,
           N'' AS SGSisMarking, l.gtin, l.product_code,
           l.gl_id_position, l.idglobal_clinic AS idglobal_Clinic, l.DOCUM_CODE AS docum_Code,
           CAST(NULL AS uniqueidentifier) AS gl_id_docum, l.ID_PSTOCK, l.ID_SVC_MATERIALS, l.ID_EDISM, l.ID_POSITION,
           l.ID_POSITION_P, CAST(0 AS bit) AS checkInRest, CAST(0 AS bit) AS isMarking, l.idproisv, l.PARENT_POS
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE l.gl_id_position = @gl_id_position AND l.idglobal_clinic = @idglobal_Clinic;
END
GO
-- The generic insert of a line (the goods entry and the visit write-off store their lines through it). The
-- document must be stored; a receipt's line is a position whose rest is its quantity; an expense line
-- draws on a receipt position of its stock and clinic, within the position's rest and, for a visit's
-- material, within what the visit still needs. A key that is stored already writes nothing more.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS
    @gl_id_position uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @docum_Code nvarchar(50),
    @gl_id_docum uniqueidentifier,
    @ID_PSTOCK int,
    @ID_SVC_MATERIALS int,
    @ID_EDISM int,
    @COUNTS float,
    @PRICE_INPUT money,
    @VALUE_TAX float,
    @SN nvarchar(50),
    @DE datetime,
    @COUNTLABELS int,
    @idproisv nvarchar(250),
    @ID_POSITION_P int,
    @PARENT_POS int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @doc int;
    DECLARE @type int;
    DECLARE @code nvarchar(50);
    DECLARE @parent int = ISNULL(@ID_POSITION_P, 0);
    DECLARE @restMin float;
    DECLARE @need float;
    DECLARE @new int;
    SELECT @doc = ID_DOCUM, @type = TYPE_DOC, @code = DOCUM_CODE FROM dbo.AA_D_STOCKDOCUMS
    WHERE gl_ID_DOCUM = @gl_id_docum AND idglobal_clinic = @idglobal_Clinic;
    IF @doc IS NULL
    BEGIN
        RAISERROR(N'Документ не сохранен: сначала сохраните документ', 16, 1);
        RETURN;
    END
    IF ISNULL(@COUNTS, 0) <= 0
    BEGIN
        RAISERROR(N'Количество должно быть больше 0', 16, 1);
        RETURN;
    END
    IF @gl_id_position IS NOT NULL
       AND EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS WHERE gl_id_position = @gl_id_position)
        RETURN;
    BEGIN TRANSACTION;
    IF @type = 2
    BEGIN
        SELECT @restMin = p.REST * dbo.fn_GetKOF(p.ID_EDISM) FROM dbo.AA_D_MATERDOCUMS p
        WHERE p.ID_POSITION = @parent AND p.ID_POSITION_P = 0 AND p.ID_PSTOCK = @ID_PSTOCK
          AND p.idglobal_clinic = @idglobal_Clinic AND p.ID_SVC_MATERIALS = @ID_SVC_MATERIALS;
        IF @restMin IS NULL
        BEGIN
            ROLLBACK;
            RAISERROR(N'Расход должен списываться с остатка своего склада', 16, 1);
            RETURN;
        END
        IF @COUNTS * dbo.fn_GetKOF(@ID_EDISM) > @restMin + 0.000001
        BEGIN
            ROLLBACK;
            RAISERROR(N'Недостаточно остатка на складе', 16, 1);
            RETURN;
        END
        IF @PARENT_POS IS NOT NULL
        BEGIN
            SELECT @need = DELTA_COUNT * dbo.fn_GetKOF(ID_EDISM) FROM dbo.VV_MK_LISTMATINDOC
            WHERE ID_SRV_SERV_MAT = @PARENT_POS;
            IF @COUNTS * dbo.fn_GetKOF(@ID_EDISM) > ISNULL(@need, 0) + 0.000001
            BEGIN
                ROLLBACK;
                RAISERROR(N'Больше, чем осталось списать по визиту', 16, 1);
                RETURN;
            END
        END
    END
    ELSE
        SET @parent = 0;
    INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST,
                                      DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position, SN, DE,
                                      COUNTLABELS, idproisv, nproisv, PARENT_POS)
    VALUES (@parent, @doc, @ID_SVC_MATERIALS, @ID_EDISM, @COUNTS, 0, @ID_PSTOCK,
            CASE WHEN @parent = 0 THEN @COUNTS ELSE 0 END, ISNULL(@docum_Code, @code), @PRICE_INPUT, @VALUE_TAX,
            @idglobal_Clinic, ISNULL(@gl_id_position, newid()), @SN, @DE, @COUNTLABELS, @idproisv,
            (SELECT nproisv FROM dbo.spsp_proisv WHERE idproisv = @idproisv), @PARENT_POS);
    IF @parent > 0
        EXEC dbo.prsys_stock_recalcPositionRest @parent;
    COMMIT;
END
GO
-- The generic update of a stored line: what the grid edits (the quantity and the position stay).
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_D_MATERDOCUMS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_MATERDOCUMS
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_MATERDOCUMS
    @gl_id_position uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @Price_with_tax money,
    @SN nvarchar(50),
    @DE datetime,
    @COUNTLABELS int,
    @nproisv nvarchar(150),
    @price_output money,
    @tax_output float,
    @gtin nvarchar(50),
    @product_code nvarchar(100)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_MATERDOCUMS
    SET PRICE_INPUT = CASE WHEN @Price_with_tax IS NULL
                                OR @Price_with_tax = CAST(ISNULL(PRICE_INPUT, 0) * (1 + ISNULL(VALUE_TAX, 0) / 100.0) AS money)
                           THEN PRICE_INPUT
                           ELSE CAST(@Price_with_tax / (1 + ISNULL(VALUE_TAX, 0) / 100.0) AS money) END,
        SN = @SN, DE = @DE, COUNTLABELS = @COUNTLABELS, nproisv = @nproisv, price_output = @price_output,
        tax_output = @tax_output, gtin = @gtin, product_code = @product_code
    WHERE gl_id_position = @gl_id_position AND idglobal_clinic = @idglobal_Clinic;
END
GO
-- A quantity of a material in a unit written off a stock's rests into an expense document: taken from the
-- oldest receipt positions first, one line per position drawn. More than the rest is refused and writes
-- nothing.
IF OBJECT_ID(N'dbo.prsys_stock_Spisanie_material_from_stock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_Spisanie_material_from_stock
GO
CREATE PROCEDURE dbo.prsys_stock_Spisanie_material_from_stock
    @id_svc_materials int,
    @id_e_p int,
    @docum_idglobal_Clinic uniqueidentifier,
    @id_stock_source int,
    @count_material float,
    @stock_docum_Code nvarchar(150),
    @gl_id_docum uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @doc int;
    DECLARE @total float;
    DECLARE @left float = @count_material;
    DECLARE @pos int;
    DECLARE @rest float;
    DECLARE @take float;
    SELECT @doc = ID_DOCUM FROM dbo.AA_D_STOCKDOCUMS
    WHERE gl_ID_DOCUM = @gl_id_docum AND idglobal_clinic = @docum_idglobal_Clinic AND TYPE_DOC = 2;
    IF @doc IS NULL
    BEGIN
        RAISERROR(N'Документ расхода не сохранен', 16, 1);
        RETURN;
    END
    IF ISNULL(@count_material, 0) <= 0
    BEGIN
        RAISERROR(N'Количество должно быть больше 0', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    SELECT @total = SUM(CMAX) FROM dbo.VV_MK_STOCKRESTSEE
    WHERE idglobal_clinic = @docum_idglobal_Clinic AND ID_PSTOCK = @id_stock_source
      AND ID_SVC_MATERIALS = @id_svc_materials AND ID_E_P = @id_e_p;
    IF @left > ISNULL(@total, 0) + 0.000001
    BEGIN
        ROLLBACK;
        RAISERROR(N'Превышено допустимое количество!', 16, 1);
        RETURN;
    END
    WHILE @left > 0.000001
    BEGIN
        SET @pos = NULL;
        SELECT TOP 1 @pos = IDP, @rest = CMAX FROM dbo.VV_MK_STOCKRESTSEE
        WHERE idglobal_clinic = @docum_idglobal_Clinic AND ID_PSTOCK = @id_stock_source
          AND ID_SVC_MATERIALS = @id_svc_materials AND ID_E_P = @id_e_p
        ORDER BY IDP;
        IF @pos IS NULL
            BREAK;
        SET @take = CASE WHEN @rest < @left THEN @rest ELSE @left END;
        INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK,
                                          REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position, SN, DE,
                                          idproisv, nproisv)
        SELECT @pos, @doc, ID_SVC_MATERIALS, ID_EDISM, @take, 0, @id_stock_source, 0, @stock_docum_Code, PRICE_INPUT,
               VALUE_TAX, @docum_idglobal_Clinic, newid(), SN, DE, idproisv, nproisv
        FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION = @pos;
        EXEC dbo.prsys_stock_recalcPositionRest @pos;
        SET @left = @left - @take;
    END
    COMMIT;
END
GO
-- A line deleted by its key; a line that drew on a position gives the rest back. A receipt position that
-- other lines drew on is refused. A key that is gone already deletes nothing.
IF OBJECT_ID(N'dbo.prsys_stock_delMaterialInDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_delMaterialInDocument
GO
CREATE PROCEDURE dbo.prsys_stock_delMaterialInDocument
    @gl_id_position uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @pos int;
    DECLARE @parent int;
    SELECT @pos = ID_POSITION, @parent = ISNULL(ID_POSITION_P, 0) FROM dbo.AA_D_MATERDOCUMS
    WHERE gl_id_position = @gl_id_position AND idglobal_clinic = @idglobal_Clinic;
    IF @pos IS NULL
        RETURN;
    IF EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION_P = @pos)
    BEGIN
        RAISERROR(N'Позицию нельзя удалить: с нее уже списывали', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION = @pos;
    IF @parent > 0
        EXEC dbo.prsys_stock_recalcPositionRest @parent;
    COMMIT;
END
GO
-- The purchase price with tax and the tax rate of a line corrected: the price without tax follows.
IF OBJECT_ID(N'dbo.prsys_stock_docum_edit_PriceAndTaxOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_docum_edit_PriceAndTaxOfMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_docum_edit_PriceAndTaxOfMaterial
    @gl_idposition uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @price_withTax money,
    @valueTax numeric(18, 2)
AS
BEGIN
    SET NOCOUNT ON;
    IF @price_withTax IS NULL OR @price_withTax < 0 OR ISNULL(@valueTax, 0) < 0
    BEGIN
        RAISERROR(N'Неверная цена или ставка налога', 16, 1);
        RETURN;
    END
    UPDATE dbo.AA_D_MATERDOCUMS
    SET VALUE_TAX = ISNULL(@valueTax, 0),
        PRICE_INPUT = CAST(@price_withTax / (1 + ISNULL(@valueTax, 0) / 100.0) AS money)
    WHERE gl_id_position = @gl_idposition AND idglobal_clinic = @idglobal_Clinic;
    IF @@ROWCOUNT = 0
        RAISERROR(N'Позиция не найдена', 16, 1);
END
GO
-- The stock keeper's settings per login, clinic and setting.
IF OBJECT_ID(N'dbo.prsys_stock_getUserSettingByParametr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_getUserSettingByParametr
GO
CREATE PROCEDURE dbo.prsys_stock_getUserSettingByParametr
    @userLogin nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @idParametr uniqueidentifier,
    @ValueParametr nvarchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @ValueParametr = NULL;
    SELECT @ValueParametr = ValueParametr FROM dbo.cfg_stock_UserSettings
    WHERE userLogin = @userLogin AND idglobal_Clinic = @idglobal_Clinic AND idParametr = @idParametr;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_setUserSettingByParametr') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_setUserSettingByParametr
GO
CREATE PROCEDURE dbo.prsys_stock_setUserSettingByParametr
    @userLogin nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @idParametr uniqueidentifier,
    @ValueParametr nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_stock_UserSettings SET ValueParametr = @ValueParametr
    WHERE userLogin = @userLogin AND idglobal_Clinic = @idglobal_Clinic AND idParametr = @idParametr;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.cfg_stock_UserSettings (userLogin, idglobal_Clinic, idParametr, ValueParametr)
        VALUES (@userLogin, @idglobal_Clinic, @idParametr, @ValueParametr);
END
GO
-- The sale prices of a material in a unit in every price category of the clinic against a purchase price:
-- the margin, and isRecalc 1 where the price no longer covers the purchase (with its mark-up when the
-- price follows one).
IF OBJECT_ID(N'dbo.prsys_stock_ListMaterailsVariantPrices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListMaterailsVariantPrices
GO
CREATE PROCEDURE dbo.prsys_stock_ListMaterailsVariantPrices
    @idglobal_Clinic uniqueidentifier,
    @id_svc_materials_comb int,
    @PriceBuy money
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @material int;
    DECLARE @unit int;
    SELECT @material = ID_SVC_MATERIALS, @unit = ID_EDISM FROM dbo.SVC_MATERIAL_COMB
    WHERE ID_SVC_MATERIAL_COMB = @id_svc_materials_comb;
    SELECT c.ID_SVC_MATERIAL_COMB AS id_svc_materials_comb, ISNULL(k.NameCategor, N'Основная') AS NameCategor,
           c.PRICE_MATERIALS AS price_materials, CAST(ISNULL(c.isauto, 0) AS bit) AS isauto, c.pcadd,
           CAST(ISNULL(c.PRICE_MATERIALS, 0) - ISNULL(@PriceBuy, 0) AS money) AS marzha,
           CASE WHEN ISNULL(c.PRICE_MATERIALS, 0) <
                     CASE WHEN ISNULL(c.isauto, 0) = 1 THEN ISNULL(@PriceBuy, 0) * (1 + ISNULL(c.pcadd, 0) / 100.0)
                          ELSE ISNULL(@PriceBuy, 0) END
                THEN 1 ELSE 0 END AS isRecalc
    FROM dbo.SVC_MATERIAL_COMB c
    LEFT JOIN dbo.cfgmat_listCategors k ON k.idCategor = c.idCategor
    WHERE c.ID_SVC_MATERIALS = @material AND ISNULL(c.ID_EDISM, -1) = ISNULL(@unit, -1)
      AND (c.idglobal_Clinic = @idglobal_Clinic OR c.ID_SVC_MATERIAL_COMB = @id_svc_materials_comb)
    ORDER BY k.NameCategor, c.ID_SVC_MATERIAL_COMB;
END
GO
-- The receipts from suppliers of a material in a unit.
IF OBJECT_ID(N'dbo.fn_tab_ListPrihoda_by_IDSVCMAT') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_ListPrihoda_by_IDSVCMAT
GO
CREATE FUNCTION dbo.fn_tab_ListPrihoda_by_IDSVCMAT (@id_svc_materials int, @id_edism int)
RETURNS TABLE
AS
RETURN (
    SELECT d.DT, d.NB, p.N_POSTAV, s.N_SCLAD, l.COUNTS, l.PRICE_INPUT, l.VALUE_TAX,
           CAST(ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS PRICE_BAY,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS SUMM_PTAX,
           d.DOCUM_CODE, l.ID_POSITION
    FROM dbo.AA_D_MATERDOCUMS l
    INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM AND d.TYPE_DOC = 1 AND d.SUBTYPE_DOC = 1
    LEFT JOIN dbo.AA_D_POSTAVLIST p ON p.ID_POSTAV = d.TAG_POSTAV
    LEFT JOIN dbo.repl_AA_D_SCLADTREE s ON s.ID_SCLAD = d.ID_PSTOCK AND s.idglobal_clinic = d.idglobal_clinic
    WHERE l.ID_SVC_MATERIALS = @id_svc_materials AND l.ID_EDISM = @id_edism AND l.ID_POSITION_P = 0
)
GO
-- A material's link to a unit under the name the goods entry reads it by.
IF OBJECT_ID(N'dbo.SVC_MATERIALS_COMB') IS NOT NULL
    DROP VIEW dbo.SVC_MATERIALS_COMB
GO
CREATE VIEW dbo.SVC_MATERIALS_COMB
AS
SELECT c.ID_SVC_MATERIAL_COMB AS ID_SVC_MATERIALS_COMB, c.ID_SVC_MATERIALS, ISNULL(c.ID_EDISM, m.ID_EDISM) AS ID_EDISM,
       c.PRICE_MATERIALS, c.isauto, c.pcadd, c.idCategor, c.idglobal_Clinic, c.SSEE
FROM dbo.SVC_MATERIAL_COMB c
LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
GO
-- A material deleted by the materials picker: only one without a link to a unit and without stock lines.
IF OBJECT_ID(N'dbo.pr_DeleteSVC_MATERIALS') IS NOT NULL
    DROP PROCEDURE dbo.pr_DeleteSVC_MATERIALS
GO
CREATE PROCEDURE dbo.pr_DeleteSVC_MATERIALS
    @ID_SVC_MATERIALS int
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIALS = @ID_SVC_MATERIALS)
       OR EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS WHERE ID_SVC_MATERIALS = @ID_SVC_MATERIALS)
    BEGIN
        RAISERROR(N'Материал уже используется и не может быть удален', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @ID_SVC_MATERIALS AND ISNULL(Kind, 1) = 1;
END
GO
