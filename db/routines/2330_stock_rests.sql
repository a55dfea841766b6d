-- The rests of a stock (db/schema/2330_stock_rests.sql): the factor of a unit to its minimal unit, the
-- rebuild of the rests of a material from its lines, the rests list with its search, the materials in
-- motion, the minimum rests and their control, the movement history of a material with the serial number
-- and expiry of a position, the positions without a stock document, the marking codes of a position and
-- the HTML movement report of chosen rests.

-- How many minimal units one unit holds: the product of the factors KT up the chain of parent units to
-- the minimal one (a factor that is empty or not above 0 counts as 1, a unit without a row as a minimal
-- unit of its own, a unit that is its own parent ends the chain).
IF OBJECT_ID(N'dbo.fn_GetKOF') IS NOT NULL
    DROP FUNCTION dbo.fn_GetKOF
GO
CREATE FUNCTION dbo.fn_GetKOF (@ID_E int)
RETURNS float
AS
BEGIN
    DECLARE @factor float = 1;
    DECLARE @current int = @ID_E;
    DECLARE @parent int;
    DECLARE @kt float;
    DECLARE @steps int = 0;
    WHILE @current IS NOT NULL AND @steps < 32
    BEGIN
        SET @parent = NULL;
        SET @kt = NULL;
        SELECT @parent = ID_PARENTE, @kt = KT FROM dbo.AA_D_EDISMLIST WHERE ID_E = @current;
        IF @@ROWCOUNT = 0
            BREAK;
        IF @kt IS NOT NULL AND @kt > 0
            SET @factor = @factor * @kt;
        IF ISNULL(@parent, 0) = 0 OR @parent = @current
            BREAK;
        SET @current = @parent;
        SET @steps = @steps + 1;
    END
    RETURN @factor;
END
GO
-- The minimal unit of a unit: up the parents to the unit whose parent is 0 (or none, or itself).
IF OBJECT_ID(N'dbo.fn_GetMinEdism') IS NOT NULL
    DROP FUNCTION dbo.fn_GetMinEdism
GO
CREATE FUNCTION dbo.fn_GetMinEdism (@ID_E int)
RETURNS int
AS
BEGIN
    DECLARE @current int = @ID_E;
    DECLARE @parent int;
    DECLARE @steps int = 0;
    WHILE @steps < 32
    BEGIN
        SET @parent = NULL;
        SELECT @parent = ID_PARENTE FROM dbo.AA_D_EDISMLIST WHERE ID_E = @current;
        IF ISNULL(@parent, 0) = 0 OR @parent = @current
            BREAK;
        SET @current = @parent;
        SET @steps = @steps + 1;
    END
    RETURN @current;
END
GO
-- The rests of one material in one unit of account on a stock rebuilt from the lines: each receipt
-- position's minimal units less the minimal units of the lines taken from it, and the stock's sum in
-- AA_F_REALOST. A rebuild that would leave a position below 0 changes nothing and is refused.
IF OBJECT_ID(N'dbo.prsys_stock_restMaterialsInStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_restMaterialsInStock
GO
CREATE PROCEDURE dbo.prsys_stock_restMaterialsInStock
    @id_pstock int,
    @idglobal_Clinic uniqueidentifier,
    @id_svc_materials int,
    @id_e_p int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @factor float = dbo.fn_GetKOF(@id_e_p);
    DECLARE @rests TABLE (ID_POSITION int PRIMARY KEY, REST_MIN float);
    INSERT INTO @rests (ID_POSITION, REST_MIN)
    SELECT p.ID_POSITION,
           ISNULL(p.COUNTS, 0) * @factor
           - ISNULL((SELECT SUM(ISNULL(c.COUNTS, 0) * dbo.fn_GetKOF(c.ID_EDISM))
                     FROM dbo.AA_D_MATERDOCUMS c WHERE c.ID_POSITION_P = p.ID_POSITION), 0)
    FROM dbo.AA_D_MATERDOCUMS p
    WHERE p.ID_POSITION_P = 0 AND p.ID_PSTOCK = @id_pstock AND p.ID_SVC_MATERIALS = @id_svc_materials
      AND p.ID_EDISM = @id_e_p AND (p.idglobal_clinic = @idglobal_Clinic OR p.idglobal_clinic IS NULL);
    IF EXISTS (SELECT 1 FROM @rests WHERE REST_MIN < -0.000001)
    BEGIN
        RAISERROR(N'Остаток позиции не может быть меньше нуля: расход больше прихода', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.AA_D_MATERDOCUMS
    SET REST_MIN = CASE WHEN r.REST_MIN < 0 THEN 0 ELSE r.REST_MIN END,
        REST = CASE WHEN r.REST_MIN < 0 THEN 0 ELSE r.REST_MIN / @factor END
    FROM dbo.AA_D_MATERDOCUMS
    INNER JOIN @rests r ON r.ID_POSITION = dbo.AA_D_MATERDOCUMS.ID_POSITION;
    DELETE FROM dbo.AA_F_REALOST
    WHERE ID_PSTOCK = @id_pstock AND ID_SVC_MATERIALS = @id_svc_materials AND ID_E_P = @id_e_p
      AND ISNULL(IDP_PARENT, 0) = 0 AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL);
    INSERT INTO dbo.AA_F_REALOST (ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, OST_MIN, KOF, IDP_PARENT, idglobal_clinic)
    SELECT @id_pstock, @id_svc_materials, @id_e_p, SUM(CASE WHEN REST_MIN < 0 THEN 0 ELSE REST_MIN END), @factor, 0,
           @idglobal_Clinic
    FROM @rests
    HAVING COUNT(*) > 0;
    COMMIT TRANSACTION;
END
GO
-- The rests of a stock, one row per material and unit of account of its receipt positions, with the
-- minimum rest and the flags of the material. @kindFind 0: the name contains @wFind; 1: the code begins
-- with it or the name does. An empty @wFind lists every rest; the text is compared as it is (no pattern).
IF OBJECT_ID(N'dbo.prsys_stock_restOfStock_Find') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_restOfStock_Find
GO
CREATE PROCEDURE dbo.prsys_stock_restOfStock_Find
    @idglobal_clinic uniqueidentifier,
    @id_stock int,
    @wFind nvarchar(150),
    @kindFind int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @w nvarchar(150) = LTRIM(RTRIM(ISNULL(@wFind, N'')));
    DECLARE @pattern nvarchar(400) = REPLACE(REPLACE(REPLACE(@w, N'[', N'[[]'), N'%', N'[%]'), N'_', N'[_]') + N'%';
    -- the units of the stock's positions with their minimal unit and factor, worked out once each
    DECLARE @u TABLE (id_e int PRIMARY KEY, min_e int, factor float);
    INSERT INTO @u (id_e, min_e, factor)
    SELECT x.ID_EDISM, dbo.fn_GetMinEdism(x.ID_EDISM), dbo.fn_GetKOF(x.ID_EDISM)
    FROM (SELECT DISTINCT ID_EDISM FROM dbo.AA_D_MATERDOCUMS
          WHERE ID_POSITION_P = 0 AND ID_PSTOCK = @id_stock AND ID_EDISM IS NOT NULL) x;
    DECLARE @r TABLE (id_svc_materials int, id_e_p int, CMAX float, CMIN float, PRICE_INPUT money,
                      PRIMARY KEY (id_svc_materials, id_e_p));
    INSERT INTO @r (id_svc_materials, id_e_p, CMAX, CMIN, PRICE_INPUT)
    SELECT p.ID_SVC_MATERIALS, p.ID_EDISM, SUM(ISNULL(p.REST, 0)),
           -- REST_MIN where it still agrees with REST (a writer that keeps only REST, as the lines'
           -- dbo.prsys_stock_recalcPositionRest does, leaves it behind)
           SUM(CASE WHEN p.REST_MIN IS NOT NULL
                         AND ABS(p.REST_MIN - ISNULL(p.REST, 0) * ISNULL(u.factor, 1)) < 0.001 THEN p.REST_MIN
                    ELSE ISNULL(p.REST, 0) * ISNULL(u.factor, 1) END),
           SUM(CAST(ISNULL(p.REST, 0) * ISNULL(p.PRICE_INPUT, 0) AS money))
    FROM dbo.AA_D_MATERDOCUMS p
    LEFT JOIN @u u ON u.id_e = p.ID_EDISM
    WHERE p.ID_POSITION_P = 0 AND p.ID_PSTOCK = @id_stock AND p.ID_SVC_MATERIALS IS NOT NULL AND p.ID_EDISM IS NOT NULL
      AND (p.idglobal_clinic = @idglobal_clinic OR p.idglobal_clinic IS NULL)
    GROUP BY p.ID_SVC_MATERIALS, p.ID_EDISM;
    -- the minimum rests of the stock, and the materials whose every combination is closed
    DECLARE @n TABLE (id_svc_materials int, id_e_p int, IDDD int, PRIMARY KEY (id_svc_materials, id_e_p));
    INSERT INTO @n (id_svc_materials, id_e_p, IDDD)
    SELECT ID_SVC_MATERIALS, ID_E_P, MIN(IDDD) FROM dbo.AA_D_MINREST WHERE ID_PSTOCK = @id_stock
    GROUP BY ID_SVC_MATERIALS, ID_E_P;
    DECLARE @closed TABLE (id_svc_materials int PRIMARY KEY);
    INSERT INTO @closed (id_svc_materials)
    SELECT c.ID_SVC_MATERIALS FROM dbo.SVC_MATERIAL_COMB c
    WHERE c.ID_SVC_MATERIALS IN (SELECT id_svc_materials FROM @r)
    GROUP BY c.ID_SVC_MATERIALS
    HAVING SUM(CASE WHEN c.DTEND IS NULL OR c.DTEND > GETDATE() THEN 1 ELSE 0 END) = 0;
    SELECT N'' AS SGS, ISNULL(m.CodeMaterial, m.CODMAT) AS CodeMaterial, N'' AS SGS_isClose, N'' AS SGSisMarking,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, N'' AS SGS_isCloseLinks,
           r.CMAX, r.CMAX AS CMAX_CONTROL, r.PRICE_INPUT, ISNULL(mr.COUNTMIN, 0) AS ATT, emax.N_EDISM AS NameMax,
           r.CMIN, emin.N_EDISM AS NameMin,
           r.id_svc_materials, r.id_e_p, r.id_e_p AS ID_E_P, n.IDDD AS iddd,
           CASE WHEN ISNULL(mr.COUNTMIN, 0) > 0 THEN 1 ELSE 0 END AS CNCONTROL,
           CAST(ISNULL(m.isClose, 0) AS bit) AS isCloseMaterial,
           CAST(CASE WHEN cl.id_svc_materials IS NULL THEN 0 ELSE 1 END AS bit) AS isCloseLinks,
           CAST(ISNULL(m.isMarking, 0) AS bit) AS isMarking,
           CAST(0 AS bit) AS isSelected
    FROM @r r
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = r.id_svc_materials
    LEFT JOIN @u u ON u.id_e = r.id_e_p
    LEFT JOIN dbo.AA_D_EDISMLIST emax ON emax.ID_E = r.id_e_p
    LEFT JOIN dbo.AA_D_EDISMLIST emin ON emin.ID_E = u.min_e
    LEFT JOIN @n n ON n.id_svc_materials = r.id_svc_materials AND n.id_e_p = r.id_e_p
    LEFT JOIN dbo.AA_D_MINREST mr ON mr.IDDD = n.IDDD
    LEFT JOIN @closed cl ON cl.id_svc_materials = r.id_svc_materials
    WHERE @w = N''
       OR (@kindFind = 1 AND (ISNULL(m.CodeMaterial, ISNULL(m.CODMAT, N'')) LIKE @pattern
                              OR ISNULL(m.NameMaterial, ISNULL(m.NAME_MATERIAL, N'')) LIKE @pattern))
       OR (ISNULL(@kindFind, 0) <> 1 AND CHARINDEX(@w, ISNULL(m.NameMaterial, ISNULL(m.NAME_MATERIAL, N''))) > 0)
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL), r.id_e_p;
END
GO
-- The materials on their way to a stock: the lines of transfers addressed to it and not yet received.
IF OBJECT_ID(N'dbo.repl_VV_VVV_MOVERESTSTOCK') IS NOT NULL
    DROP VIEW dbo.repl_VV_VVV_MOVERESTSTOCK
GO
CREATE VIEW dbo.repl_VV_VVV_MOVERESTSTOCK
AS
SELECT d.idglobal_clinic AS idglobal_Clinic, d.TAG_STOCK AS ID_PSTOCK, l.ID_SVC_MATERIALS,
       ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, l.COUNTS, e.N_EDISM AS N_E, d.DOCUM_CODE
FROM dbo.AA_D_STOCKDOCUMS d
INNER JOIN dbo.AA_D_MATERDOCUMS l ON l.ID_DOCUM = d.ID_DOCUM
LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
WHERE d.TYPE_DOC = 2 AND d.SUBTYPE_DOC = 6 AND ISNULL(d.SOST_DOCUM, 0) = 0 AND d.TAG_STOCK IS NOT NULL
GO
-- The minimum rest of a material in a unit on a stock: its row is made (empty) when there is none.
IF OBJECT_ID(N'dbo.prstock_minRestListSee') IS NOT NULL
    DROP PROCEDURE dbo.prstock_minRestListSee
GO
CREATE PROCEDURE dbo.prstock_minRestListSee
    @id_pstock int,
    @idglobal_clinic uniqueidentifier,
    @id_svc_materials int,
    @idedism int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_MINREST WHERE ID_PSTOCK = @id_pstock AND ID_SVC_MATERIALS = @id_svc_materials
                   AND ID_E_P = @idedism)
        INSERT INTO dbo.AA_D_MINREST (idglobal_clinic, ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, COUNTMIN, PRRESERV)
        VALUES (@idglobal_clinic, @id_pstock, @id_svc_materials, @idedism, 0, 0);
    SELECT n.IDDD, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS NameEdism, n.COUNTMIN,
           n.PRRESERV
    FROM dbo.AA_D_MINREST n
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = n.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = n.ID_E_P
    WHERE n.IDDD = (SELECT MIN(IDDD) FROM dbo.AA_D_MINREST WHERE ID_PSTOCK = @id_pstock
                    AND ID_SVC_MATERIALS = @id_svc_materials AND ID_E_P = @idedism);
END
GO
-- The minimum rest and reserve percentage (0 to 100) of a minimum-rest row.
IF OBJECT_ID(N'dbo.prsys_stock_editMinRest') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_editMinRest
GO
CREATE PROCEDURE dbo.prsys_stock_editMinRest
    @idglobal_Clinic uniqueidentifier,
    @IDDD int,
    @COUNTMIN float,
    @PRRESERV numeric(18, 2)
AS
BEGIN
    SET NOCOUNT ON;
    IF @COUNTMIN < 0 OR @PRRESERV < 0 OR @PRRESERV > 100
    BEGIN
        RAISERROR(N'Минимальный остаток не может быть меньше 0, резерв - от 0 до 100 %%', 16, 1);
        RETURN;
    END
    UPDATE dbo.AA_D_MINREST SET COUNTMIN = @COUNTMIN, PRRESERV = @PRRESERV, idglobal_clinic = @idglobal_Clinic
    WHERE IDDD = @IDDD;
END
GO
-- The rests under control: per stock, material and unit, the real rest, the allowed (minimum) rest and
-- COUNTCONTROL, the rest above the minimum (0 or less: at or under it).
IF OBJECT_ID(N'dbo.V_RESTCONTROL') IS NOT NULL
    DROP VIEW dbo.V_RESTCONTROL
GO
CREATE VIEW dbo.V_RESTCONTROL
AS
SELECT n.IDDD, n.ID_PSTOCK, n.ID_SVC_MATERIALS, n.ID_E_P, n.COUNTMIN, n.PRRESERV,
       ISNULL((SELECT SUM(ISNULL(p.REST, 0)) FROM dbo.AA_D_MATERDOCUMS p
               WHERE p.ID_POSITION_P = 0 AND p.ID_PSTOCK = n.ID_PSTOCK AND p.ID_SVC_MATERIALS = n.ID_SVC_MATERIALS
                 AND p.ID_EDISM = n.ID_E_P), 0) AS OST,
       ISNULL((SELECT SUM(ISNULL(p.REST, 0)) FROM dbo.AA_D_MATERDOCUMS p
               WHERE p.ID_POSITION_P = 0 AND p.ID_PSTOCK = n.ID_PSTOCK AND p.ID_SVC_MATERIALS = n.ID_SVC_MATERIALS
                 AND p.ID_EDISM = n.ID_E_P), 0) - ISNULL(n.COUNTMIN, 0) AS COUNTCONTROL,
       CAST(1 AS bit) AS CONTROL
FROM dbo.AA_D_MINREST n
WHERE ISNULL(n.COUNTMIN, 0) > 0
GO
-- Every position through which a material in a unit passed on a stock: its receipt positions, and the
-- lines taken from them, each with its stock document and the card document behind it.
IF OBJECT_ID(N'dbo.repl_pr_tab_history_materials_in_stock') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_tab_history_materials_in_stock
GO
CREATE PROCEDURE dbo.repl_pr_tab_history_materials_in_stock
    @idglobal_Clinic uniqueidentifier,
    @idStock int,
    @id_svc_material int,
    @idEdism int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @p TABLE (ID_POSITION int PRIMARY KEY);
    INSERT INTO @p (ID_POSITION)
    SELECT ID_POSITION FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_POSITION_P = 0 AND ID_PSTOCK = @idStock AND ID_SVC_MATERIALS = @id_svc_material AND ID_EDISM = @idEdism
      AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL);
    SELECT N'' AS sgs_isLink,
           CAST(CASE WHEN l.ID_POSITION_P <> 0 AND d.TYPE_DOC = 2 AND d.SUBTYPE_DOC = 6 THEN 1 ELSE 0 END AS bit) AS isLink,
           l.SN, l.DE, l.ID_POSITION AS SELF_ID_POSITION, NULLIF(l.ID_POSITION_P, 0) AS SELF_ID_POSITION_P,
           CASE WHEN l.ID_POSITION_P = 0 THEN ISNULL(l.COUNTS, 0) * dbo.fn_GetKOF(l.ID_EDISM) END AS COUNT_M,
           CASE WHEN l.ID_POSITION_P = 0
                THEN ISNULL((SELECT SUM(ISNULL(c.COUNTS, 0) * dbo.fn_GetKOF(c.ID_EDISM))
                             FROM dbo.AA_D_MATERDOCUMS c WHERE c.ID_POSITION_P = l.ID_POSITION), 0)
                ELSE ISNULL(l.COUNTS, 0) * dbo.fn_GetKOF(l.ID_EDISM) END AS OST_MIN,
           CASE WHEN l.ID_POSITION_P = 0 THEN l.ID_POSITION ELSE l.ID_POSITION_P END AS IDP,
           l.PRICE_INPUT,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS SUMM_PTAX,
           l.price_output, l.tax_output, ISNULL(d.DOCUM_CODE, l.DOCUM_CODE) AS docum_code, d.DT,
           d.TAG_DOCUMENT AS RCODE, d.TAG_DOCUMENT AS tag_docum_code, d.ID_CLIENTA AS PetInfo, d.ID_CLIENTA AS IDKart,
           d.TYPE_DOC AS typedoc, d.SUBTYPE_DOC AS subtypedoc, ISNULL(d.DOCUM_CODE, l.DOCUM_CODE) AS DOCUM_CODE,
           d.gl_ID_DOCUM AS gl_id_docum
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM
    WHERE l.ID_POSITION IN (SELECT ID_POSITION FROM @p) OR l.ID_POSITION_P IN (SELECT ID_POSITION FROM @p)
    ORDER BY CASE WHEN l.ID_POSITION_P = 0 THEN l.ID_POSITION ELSE l.ID_POSITION_P END, l.ID_POSITION_P, l.ID_POSITION;
END
GO
-- The serial number and expiry of a position, and their change (an empty expiry is NULL).
IF OBJECT_ID(N'dbo.prsys_stock_mater_seeSN') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_mater_seeSN
GO
CREATE PROCEDURE dbo.prsys_stock_mater_seeSN
    @idp int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID_POSITION AS IDP, SN, DE FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_POSITION = @idp AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL);
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_update_mater_seeSN') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_update_mater_seeSN
GO
CREATE PROCEDURE dbo.prsys_stock_update_mater_seeSN
    @idp int,
    @idglobal_Clinic uniqueidentifier,
    @sn nvarchar(50),
    @de datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_MATERDOCUMS SET SN = @sn, DE = @de
    WHERE ID_POSITION = @idp AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL);
END
GO
-- The positions of a stock whose stock document is missing (no header under their document).
IF OBJECT_ID(N'dbo.prsys_stock_seeMatersWithoutStockDocum') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_seeMatersWithoutStockDocum
GO
CREATE PROCEDURE dbo.prsys_stock_seeMatersWithoutStockDocum
    @idglobal_Clinic uniqueidentifier,
    @id_pstock int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS N_E, l.COUNTS AS COUNT_M,
           l.PRICE_INPUT, l.DOCUM_CODE, CAST(l.ID_POSITION AS bigint) AS self_id_position,
           l.gl_id_position AS gl_self_id_position, l.ID_POSITION_P
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE l.ID_PSTOCK = @id_pstock AND (l.idglobal_clinic = @idglobal_Clinic OR l.idglobal_clinic IS NULL)
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = l.ID_DOCUM)
    ORDER BY l.ID_POSITION;
END
GO
-- A stock document made again for the positions without a document that carry its code: a receipt from a
-- supplier when its positions are receipts, a write-off by reason otherwise. A code that has a document is
-- left alone.
IF OBJECT_ID(N'dbo.prsys_stock_reanimatedStockDocum') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_reanimatedStockDocum
GO
CREATE PROCEDURE dbo.prsys_stock_reanimatedStockDocum
    @docum_code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @id_pstock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @new int;
    DECLARE @receipt int;
    IF ISNULL(@docum_code, N'') = N''
        RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS l WHERE l.DOCUM_CODE = @docum_code AND l.ID_PSTOCK = @id_pstock
                   AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = l.ID_DOCUM))
        RETURN;
    SELECT @new = MIN(ID_DOCUM) FROM dbo.AA_D_STOCKDOCUMS
    WHERE DOCUM_CODE = @docum_code AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL);
    BEGIN TRANSACTION;
    IF @new IS NULL
    BEGIN
        SELECT @receipt = CASE WHEN MAX(ID_POSITION_P) = 0 THEN 1 ELSE 0 END FROM dbo.AA_D_MATERDOCUMS
        WHERE DOCUM_CODE = @docum_code AND ID_PSTOCK = @id_pstock;
        INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC,
                                          SUBTYPE_DOC, ID_PSTOCK, OSNOVANIE, SOST_DOCUM)
        VALUES (0, @docum_code, newid(), @idglobal_Clinic, GETDATE(), @docum_code, CASE WHEN @receipt = 1 THEN 1 ELSE 2 END,
                CASE WHEN @receipt = 1 THEN 1 ELSE 7 END, @id_pstock, N'Восстановленный документ', 0);
        SET @new = SCOPE_IDENTITY();
    END
    UPDATE dbo.AA_D_MATERDOCUMS SET ID_DOCUM = @new
    WHERE DOCUM_CODE = @docum_code AND ID_PSTOCK = @id_pstock
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = dbo.AA_D_MATERDOCUMS.ID_DOCUM);
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_RestoreAllStockDocums') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_RestoreAllStockDocums
GO
CREATE PROCEDURE dbo.prsys_stock_RestoreAllStockDocums
    @idglobal_Clinic uniqueidentifier,
    @id_pstock int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(50);
    DECLARE @done TABLE (code nvarchar(50) PRIMARY KEY);
    WHILE 1 = 1
    BEGIN
        SET @code = NULL;
        SELECT @code = MIN(l.DOCUM_CODE) FROM dbo.AA_D_MATERDOCUMS l
        WHERE l.ID_PSTOCK = @id_pstock AND ISNULL(l.DOCUM_CODE, N'') <> N''
          AND (l.idglobal_clinic = @idglobal_Clinic OR l.idglobal_clinic IS NULL)
          AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = l.ID_DOCUM)
          AND NOT EXISTS (SELECT 1 FROM @done x WHERE x.code = l.DOCUM_CODE);
        IF @code IS NULL
            BREAK;
        INSERT INTO @done (code) VALUES (@code);
        EXEC dbo.prsys_stock_reanimatedStockDocum @code, @idglobal_Clinic, @id_pstock;
    END
END
GO
-- A position without a stock document removed, by its number or by its global key: only a position that
-- has no document, and no line taken from it; the rest it was taken from is rebuilt.
IF OBJECT_ID(N'dbo.prsys_stock_delFreePositionCore') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_delFreePositionCore
GO
CREATE PROCEDURE dbo.prsys_stock_delFreePositionCore
    @id_position int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @parent int, @stock int, @material int, @unit int;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS l WHERE l.ID_POSITION = @id_position
                   AND (l.idglobal_clinic = @idglobal_Clinic OR l.idglobal_clinic IS NULL)
                   AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.ID_DOCUM = l.ID_DOCUM))
    BEGIN
        RAISERROR(N'Позиция не найдена или у нее есть складской документ', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION_P = @id_position)
    BEGIN
        RAISERROR(N'Из позиции уже расходовали: ее нельзя убрать', 16, 1);
        RETURN;
    END
    SELECT @parent = ID_POSITION_P FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION = @id_position;
    DELETE FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION = @id_position;
    IF ISNULL(@parent, 0) <> 0
    BEGIN
        SELECT @stock = ID_PSTOCK, @material = ID_SVC_MATERIALS, @unit = ID_EDISM FROM dbo.AA_D_MATERDOCUMS
        WHERE ID_POSITION = @parent;
        IF @stock IS NOT NULL
            EXEC dbo.prsys_stock_restMaterialsInStock @stock, @idglobal_Clinic, @material, @unit;
    END
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_delFreePOsitionOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_delFreePOsitionOfMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_delFreePOsitionOfMaterial
    @self_id_position bigint,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int = CAST(@self_id_position AS int);
    EXEC dbo.prsys_stock_delFreePositionCore @id, @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_delFreePOsitionOfMaterial_New') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_delFreePOsitionOfMaterial_New
GO
CREATE PROCEDURE dbo.prsys_stock_delFreePOsitionOfMaterial_New
    @gl_self_id_position uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    SELECT @id = MIN(ID_POSITION) FROM dbo.AA_D_MATERDOCUMS WHERE gl_id_position = @gl_self_id_position;
    IF @id IS NULL
    BEGIN
        RAISERROR(N'Позиция не найдена', 16, 1);
        RETURN;
    END
    EXEC dbo.prsys_stock_delFreePositionCore @id, @idglobal_Clinic;
END
GO
-- The marking codes of a position, in the order they came in.
IF OBJECT_ID(N'dbo.prsys_stock_getListMarkinCodesOfPosition') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_getListMarkinCodesOfPosition
GO
CREATE PROCEDURE dbo.prsys_stock_getListMarkinCodesOfPosition
    @gl_id_position uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_marking_code, marking_code64, dt_input, dt_output, state_marking_code, kiz64
    FROM dbo.repl_AA_D_MARKING_CODES
    WHERE gl_id_position = @gl_id_position
    ORDER BY dt_input, marking_code64;
END
GO
-- A marking code of a position stored once (the clinic web service's "stock.receipt_invoice.markcode.add").
IF OBJECT_ID(N'dbo.prsys_stock_addMarkingCodeOfPosition') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_addMarkingCodeOfPosition
GO
CREATE PROCEDURE dbo.prsys_stock_addMarkingCodeOfPosition
    @gl_id_position uniqueidentifier,
    @marking_code64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_AA_D_MARKING_CODES WHERE gl_id_position = @gl_id_position
                   AND marking_code64 = @marking_code64)
        INSERT INTO dbo.repl_AA_D_MARKING_CODES (id_marking_code, gl_id_position, marking_code64, dt_input,
                                                 state_marking_code, kiz64)
        VALUES (newid(), @gl_id_position, @marking_code64, GETDATE(), 1, @marking_code64);
END
GO
-- The page of the movement report: its {{rows}} are filled by prsys_universal_HTML_code.
IF OBJECT_ID(N'dbo.prsys_stock_html_load_shablone') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_html_load_shablone
GO
CREATE PROCEDURE dbo.prsys_stock_html_load_shablone
    @shablone nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @shablone = N'<!DOCTYPE html><html><head><meta charset="utf-8"><title>История движения материалов</title>'
        + N'<style>body{font-family:sans-serif;font-size:12px}table{border-collapse:collapse}'
        + N'td,th{border:1px solid #999;padding:2px 6px}</style></head><body>'
        + N'<h2>История движения материалов</h2><table id="history"><tr><th>Материал</th><th>Ед.</th>'
        + N'<th>Документ</th><th>Дата</th><th>Приход</th><th>Расход</th></tr>{{rows}}</table></body></html>';
END
GO
-- A text as the inside of a JSON string (backslash, quote and control characters escaped).
IF OBJECT_ID(N'dbo.fnsys_stock_jsonText') IS NOT NULL
    DROP FUNCTION dbo.fnsys_stock_jsonText
GO
CREATE FUNCTION dbo.fnsys_stock_jsonText (@text nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(ISNULL(@text, N''), N'\', N'\\'), N'"', N'\"'),
                   NCHAR(13), N'\r'), NCHAR(10), N'\n'), NCHAR(9), N'\t');
END
GO
-- The movement of the listed rests as a JSON array: one object per line of each material on its stock.
IF OBJECT_ID(N'dbo.prsys_stock_JSON_ListHistoryOfMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_JSON_ListHistoryOfMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_JSON_ListHistoryOfMaterials
    @tab dbo.ustab_lsitMaterialLinks READONLY,
    @jsondata nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @jsondata = N'[' + ISNULL(STRING_AGG(CAST(
        N'{"material":"' + dbo.fnsys_stock_jsonText(ISNULL(m.NameMaterial, m.NAME_MATERIAL))
        + N'","unit":"' + dbo.fnsys_stock_jsonText(e.N_EDISM)
        + N'","document":"' + dbo.fnsys_stock_jsonText(ISNULL(d.DOCUM_CODE, l.DOCUM_CODE))
        + N'","date":"' + ISNULL(CONVERT(nvarchar(20), d.DT, 104), N'')
        + N'","in":"' + CASE WHEN l.ID_POSITION_P = 0 THEN CONVERT(nvarchar(40), ISNULL(l.COUNTS, 0)) ELSE N'' END
        + N'","out":"' + CASE WHEN l.ID_POSITION_P <> 0 THEN CONVERT(nvarchar(40), ISNULL(l.COUNTS, 0)) ELSE N'' END
        + N'"}' AS nvarchar(max)), N','), N'') + N']'
    FROM @tab t
    INNER JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_POSITION_P = 0 AND p.ID_PSTOCK = t.id_stock
        AND p.ID_SVC_MATERIALS = t.id_svc_materials AND p.ID_EDISM = t.id_e_p
        AND (p.idglobal_clinic = t.idglobal_clinic OR p.idglobal_clinic IS NULL)
    INNER JOIN dbo.AA_D_MATERDOCUMS l ON l.ID_POSITION = p.ID_POSITION OR l.ID_POSITION_P = p.ID_POSITION
    LEFT JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM;
    IF @jsondata IS NULL
        SET @jsondata = N'[]';
END
GO
-- A page from a template and a JSON array of objects: {{rows}} becomes one table row per object, one cell
-- per member in order (texts HTML-escaped), {{json}} the JSON text itself.
IF OBJECT_ID(N'dbo.prsys_universal_HTML_code') IS NOT NULL
    DROP PROCEDURE dbo.prsys_universal_HTML_code
GO
CREATE PROCEDURE dbo.prsys_universal_HTML_code
    @shablone nvarchar(max),
    @jsondata nvarchar(max),
    @html_code nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rows nvarchar(max) = N'';
    IF ISJSON(@jsondata) = 1
        SELECT @rows = ISNULL(STRING_AGG(CAST(r.row_html AS nvarchar(max)), N''), N'')
        FROM (SELECT a.[key] AS k,
                     N'<tr>' + (SELECT STRING_AGG(CAST(N'<td>' + REPLACE(REPLACE(REPLACE(ISNULL(c.[value], N''), N'&', N'&amp;'),
                                                                               N'<', N'&lt;'), N'>', N'&gt;') + N'</td>'
                                                   AS nvarchar(max)), N'')
                                FROM OPENJSON(a.[value]) c) + N'</tr>' AS row_html
              FROM OPENJSON(@jsondata) a) r;
    SET @html_code = REPLACE(REPLACE(ISNULL(@shablone, N''), N'{{rows}}', ISNULL(@rows, N'')), N'{{json}}',
                             ISNULL(@jsondata, N''));
END
GO
