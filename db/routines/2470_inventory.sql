-- The inventory of a stock: its positions (made from the stock's rests when the inventory is first read,
-- taken again by the recalculation), one position or all read for the window, the fact typed, counted by
-- code, filled from the calculated rest, set to 0 where empty and back, loaded from a spreadsheet's rows,
-- and the posting, which writes the shortages off and takes the surpluses in, once.

-- The positions an inventory lacks, one per material and unit with a rest in the stock (of an inventory
-- of one rack: the materials on the rack's shelves); with @retake 1 the calculated rest of every position
-- is taken again (0 for a material no longer in rest).
IF OBJECT_ID(N'dbo.prsys_stock_inventar_takeRests') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_takeRests
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_takeRests
    @idinventar uniqueidentifier,
    @retake int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @stock int;
    DECLARE @clinic uniqueidentifier;
    DECLARE @rack uniqueidentifier;
    SELECT @stock = idStock, @clinic = idglobal_clinic, @rack = id_stockStel FROM dbo.AA_D_INVENTAR
    WHERE idinventar = @idinventar AND ISNULL(st_inventar, 0) = 0;
    IF @stock IS NULL
        RETURN;
    IF @retake = 1
    BEGIN
        CREATE TABLE #rests (idmat int NOT NULL, ide int NOT NULL, cmax float NULL, PRIMARY KEY (idmat, ide));
        INSERT INTO #rests (idmat, ide, cmax)
        SELECT ID_SVC_MATERIALS, ID_E_P, SUM(CMAX) FROM dbo.VV_MK_STOCKRESTSEE
        WHERE ID_PSTOCK = @stock AND idglobal_clinic = @clinic AND ID_SVC_MATERIALS IS NOT NULL AND ID_E_P IS NOT NULL
        GROUP BY ID_SVC_MATERIALS, ID_E_P;
        UPDATE p SET CMAX = ISNULL(r.cmax, 0), dt_getRest = getdate()
        FROM dbo.AA_D_INVENTARMAT p
        LEFT JOIN #rests r ON r.idmat = p.ID_SVC_MATERIALS AND r.ide = p.ID_E_P
        WHERE p.idinventar = @idinventar;
    END
    INSERT INTO dbo.AA_D_INVENTARMAT (idinvpos, idinventar, ID_SVC_MATERIALS, ID_E_P, CMAX, dt_getRest)
    SELECT newid(), @idinventar, r.ID_SVC_MATERIALS, r.ID_E_P, SUM(r.CMAX), getdate()
    FROM dbo.VV_MK_STOCKRESTSEE r
    WHERE r.ID_PSTOCK = @stock AND r.idglobal_clinic = @clinic
      AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_INVENTARMAT p WHERE p.idinventar = @idinventar
                      AND p.ID_SVC_MATERIALS = r.ID_SVC_MATERIALS AND p.ID_E_P = r.ID_E_P)
      AND (@rack IS NULL
           OR EXISTS (SELECT 1 FROM dbo.repl_stock_stels_shelf_materials sm
                      INNER JOIN dbo.repl_stock_stels_shelf sh ON sh.id_shelf = sm.id_shelf
                      INNER JOIN dbo.SVC_MATERIALS m ON m.gl_id_svc_materials = sm.gl_id_svc_materials
                      WHERE sh.id_stockStel = @rack AND m.ID_SVC_MATERIALS = r.ID_SVC_MATERIALS))
    GROUP BY r.ID_SVC_MATERIALS, r.ID_E_P;
END
GO
-- The rows of the inventory window: one inventory's positions (or one of them) with the material, unit,
-- group and the way the fact came in.
IF OBJECT_ID(N'dbo.prsys_stock_inventar_rows') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_rows
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_rows
    @idDocumInvent uniqueidentifier,
    @idinvpos uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idinvpos, p.ID_SVC_MATERIALS, m.CODMAT AS CodeMaterial,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NAmeMAterial, e.N_EDISM AS N_E, p.CMAX, p.dt_getRest,
           CAST(NULL AS int) AS SGS1, p.CREAL, p.dtedit, g.NameMaterial AS NGROUP,
           (SELECT TOP 1 ISNULL(st.Name_stockStel, N'') + N' / ' + ISNULL(sh.name_shelf, N'')
            FROM dbo.repl_stock_stels_shelf_materials sm
            INNER JOIN dbo.repl_stock_stels_shelf sh ON sh.id_shelf = sm.id_shelf
            INNER JOIN dbo.repl_stock_stels st ON st.id_stockStel = sh.id_stockStel
            WHERE sm.gl_id_svc_materials = m.gl_id_svc_materials AND st.id_Stock = i.idStock
              AND st.idglobal_clinic = i.idglobal_clinic
            ORDER BY st.PosNomber, sh.nomber_shelf) AS NameStellShelf, k.NameInputInventarData, p.idKindInputInventarData,
           p.ID_E_P
    FROM dbo.AA_D_INVENTARMAT p
    INNER JOIN dbo.AA_D_INVENTAR i ON i.idinventar = p.idinventar
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
    LEFT JOIN dbo.SVC_MATERIALS g ON g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = p.ID_E_P
    LEFT JOIN dbo.AA_D_KINDINPUTINVENTAR k ON k.idKindInputInventarData = p.idKindInputInventarData
    WHERE p.idinventar = @idDocumInvent AND (@idinvpos IS NULL OR p.idinvpos = @idinvpos)
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL), e.N_EDISM;
END
GO
-- An inventory's positions; an open inventory read for the first time takes the stock's rests.
IF OBJECT_ID(N'dbo.prsys_stock_inventar_DetailDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_DetailDocument
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_DetailDocument
    @idDocumInvent uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_D_INVENTARMAT WHERE idinventar = @idDocumInvent)
        EXEC dbo.prsys_stock_inventar_takeRests @idDocumInvent, 0;
    EXEC dbo.prsys_stock_inventar_rows @idDocumInvent, NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_inventar_DetailDocumentOneRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_DetailDocumentOneRecord
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_DetailDocumentOneRecord
    @idDocumInvent uniqueidentifier,
    @idinvpos uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    EXEC dbo.prsys_stock_inventar_rows @idDocumInvent, @idinvpos;
END
GO
-- Refuses a change to the positions of a posted inventory.
IF OBJECT_ID(N'dbo.prsys_stock_inventar_checkOpen') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_checkOpen
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_checkOpen
    @idinventar uniqueidentifier,
    @open int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @open = 0;
    IF EXISTS (SELECT 1 FROM dbo.AA_D_INVENTAR WHERE idinventar = @idinventar AND ISNULL(st_inventar, 0) = 0)
        SET @open = 1;
    ELSE
        RAISERROR(N'Инвентаризация уже проведена', 16, 1);
END
GO
-- The fact typed for one position.
IF OBJECT_ID(N'dbo.pr_setRealMat_Inventor') IS NOT NULL
    DROP PROCEDURE dbo.pr_setRealMat_Inventor
GO
CREATE PROCEDURE dbo.pr_setRealMat_Inventor
    @idinvpos uniqueidentifier,
    @count float
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @inv uniqueidentifier;
    DECLARE @open int;
    SELECT @inv = idinventar FROM dbo.AA_D_INVENTARMAT WHERE idinvpos = @idinvpos;
    IF @inv IS NULL
        RETURN;
    EXEC dbo.prsys_stock_inventar_checkOpen @inv, @open OUTPUT;
    IF @open = 0
        RETURN;
    UPDATE dbo.AA_D_INVENTARMAT SET CREAL = @count, dtedit = getdate(), idKindInputInventarData = 2, ZeroFilled = 0
    WHERE idinvpos = @idinvpos;
END
GO
-- One piece counted by a code (a barcode of a material and unit, or a material's code): 0 and the
-- position counted, 300 when the code names more than one position, 400 when it names none.
IF OBJECT_ID(N'dbo.prsys_stock_invetar_UchetMaterialBySCode') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_invetar_UchetMaterialBySCode
GO
CREATE PROCEDURE dbo.prsys_stock_invetar_UchetMaterialBySCode
    @SCode nvarchar(250),
    @idDocumInvent uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @errCode int OUTPUT,
    @idinvpos uniqueidentifier OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @found int;
    DECLARE @open int;
    SET @idinvpos = NULL;
    EXEC dbo.prsys_stock_inventar_checkOpen @idDocumInvent, @open OUTPUT;
    IF @open = 0
    BEGIN
        SET @errCode = 500;
        RETURN;
    END
    SELECT @found = COUNT(*), @idinvpos = MAX(p.idinvpos) FROM dbo.AA_D_INVENTARMAT p
    WHERE p.idinventar = @idDocumInvent
      AND (EXISTS (SELECT 1 FROM dbo.repl_SCodeMaterials s WHERE s.S_Code = @SCode
                   AND s.id_svc_materials = p.ID_SVC_MATERIALS AND s.id_edism = p.ID_E_P)
           OR EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS m WHERE m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
                      AND m.CODMAT = @SCode));
    IF @found = 0
    BEGIN
        SET @errCode = 400;
        SET @idinvpos = NULL;
        RETURN;
    END
    IF @found > 1
    BEGIN
        SET @errCode = 300;
        SET @idinvpos = NULL;
        RETURN;
    END
    UPDATE dbo.AA_D_INVENTARMAT SET CREAL = ISNULL(CREAL, 0) + 1, dtedit = getdate(), idKindInputInventarData = 1,
        ZeroFilled = 0
    WHERE idinvpos = @idinvpos;
    SET @errCode = 0;
END
GO
-- Every fact := the calculated rest.
IF OBJECT_ID(N'dbo.prsys_stock_invent_setRealRestsFromCalc') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_invent_setRealRestsFromCalc
GO
CREATE PROCEDURE dbo.prsys_stock_invent_setRealRestsFromCalc
    @idinventar uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @open int;
    EXEC dbo.prsys_stock_inventar_checkOpen @idinventar, @open OUTPUT;
    IF @open = 0
        RETURN;
    UPDATE dbo.AA_D_INVENTARMAT SET CREAL = CMAX, dtedit = getdate(), idKindInputInventarData = 3, ZeroFilled = 0
    WHERE idinventar = @idinventar;
END
GO
-- The calculated rests taken again (and the positions of materials that came into rest since).
IF OBJECT_ID(N'dbo.pr_Upd_INVENT_DOC') IS NOT NULL
    DROP PROCEDURE dbo.pr_Upd_INVENT_DOC
GO
CREATE PROCEDURE dbo.pr_Upd_INVENT_DOC
    @idinventar nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id uniqueidentifier = TRY_CAST(@idinventar AS uniqueidentifier);
    DECLARE @open int;
    IF @id IS NULL
        RETURN;
    EXEC dbo.prsys_stock_inventar_checkOpen @id, @open OUTPUT;
    IF @open = 0
        RETURN;
    EXEC dbo.prsys_stock_inventar_takeRests @id, 1;
END
GO
-- The empty facts set to 0, and only those emptied again.
IF OBJECT_ID(N'dbo.pr_setCount0InventarDocum') IS NOT NULL
    DROP PROCEDURE dbo.pr_setCount0InventarDocum
GO
CREATE PROCEDURE dbo.pr_setCount0InventarDocum
    @idInventarDocum uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @open int;
    EXEC dbo.prsys_stock_inventar_checkOpen @idInventarDocum, @open OUTPUT;
    IF @open = 0
        RETURN;
    UPDATE dbo.AA_D_INVENTARMAT SET CREAL = 0, dtedit = getdate(), ZeroFilled = 1
    WHERE idinventar = @idInventarDocum AND CREAL IS NULL;
END
GO
IF OBJECT_ID(N'dbo.pr_setCountNon0InventarDocum') IS NOT NULL
    DROP PROCEDURE dbo.pr_setCountNon0InventarDocum
GO
CREATE PROCEDURE dbo.pr_setCountNon0InventarDocum
    @idInventarDocum uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @open int;
    EXEC dbo.prsys_stock_inventar_checkOpen @idInventarDocum, @open OUTPUT;
    IF @open = 0
        RETURN;
    UPDATE dbo.AA_D_INVENTARMAT SET CREAL = NULL, dtedit = NULL, ZeroFilled = 0
    WHERE idinventar = @idInventarDocum AND ZeroFilled = 1;
END
GO
-- The counted quantities of a spreadsheet's rows (by material and unit) into the inventory's facts; the
-- rows of the import are deleted after.
IF OBJECT_ID(N'dbo.prsys_stock_invent_LoadDataFrom_tmp_materials_of_TSD') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_invent_LoadDataFrom_tmp_materials_of_TSD
GO
CREATE PROCEDURE dbo.prsys_stock_invent_LoadDataFrom_tmp_materials_of_TSD
    @idsession uniqueidentifier,
    @idinventar uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @open int;
    EXEC dbo.prsys_stock_inventar_checkOpen @idinventar, @open OUTPUT;
    IF @open = 0
        RETURN;
    CREATE TABLE #sums (idmat int NOT NULL, ide int NOT NULL, cnt float NULL, PRIMARY KEY (idmat, ide));
    INSERT INTO #sums (idmat, ide, cnt)
    SELECT id_svc_materials, id_e, SUM(countMat) FROM dbo.tmp_materials_of_TSD
    WHERE idsession = @idsession AND countMat IS NOT NULL AND id_svc_materials IS NOT NULL AND id_e IS NOT NULL
    GROUP BY id_svc_materials, id_e;
    UPDATE p SET CREAL = s.cnt, dtedit = getdate(), idKindInputInventarData = 4, ZeroFilled = 0
    FROM dbo.AA_D_INVENTARMAT p
    INNER JOIN #sums s ON s.idmat = p.ID_SVC_MATERIALS AND s.ide = p.ID_E_P
    WHERE p.idinventar = @idinventar;
    DELETE FROM dbo.tmp_materials_of_TSD WHERE idsession = @idsession;
END
GO
-- The posting: refused for an inventory posted already and while a fact is empty. In one transaction the
-- shortages (fact below the calculated rest) are written off in a write-off by reason (class 2, kind 7)
-- from the oldest receipt positions first, and the surpluses taken in by a receipt (class 1, kind 1) at
-- the last receipt price of the material and unit; each line is the difference. Both documents name the
-- inventory; the inventory keeps their codes and is posted. A shortage the stock's rest no longer covers
-- refuses the posting and writes nothing.
IF OBJECT_ID(N'dbo.pr_INVENTAR_GO') IS NOT NULL
    DROP PROCEDURE dbo.pr_INVENTAR_GO
GO
CREATE PROCEDURE dbo.pr_INVENTAR_GO
    @filial int,
    @idStock int,
    @idinventar nvarchar(50),
    @osnovanie nvarchar(250)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @inv uniqueidentifier = TRY_CAST(@idinventar AS uniqueidentifier);
    DECLARE @clinic uniqueidentifier;
    DECLARE @stock int;
    DECLARE @state int;
    DECLARE @day nvarchar(8) = CONVERT(nvarchar(8), getdate(), 112);
    DECLARE @prefix nvarchar(20) = CAST(ISNULL(@filial, 0) AS nvarchar(10)) + N'-';
    DECLARE @codeOut nvarchar(50);
    DECLARE @codeIn nvarchar(50);
    DECLARE @docOut int;
    DECLARE @docIn int;
    DECLARE @idp uniqueidentifier;
    DECLARE @mat int;
    DECLARE @e int;
    DECLARE @left float;
    DECLARE @pos int;
    DECLARE @rest float;
    DECLARE @take float;
    DECLARE @last uniqueidentifier;
    SELECT @clinic = idglobal_clinic, @stock = idStock, @state = ISNULL(st_inventar, 0) FROM dbo.AA_D_INVENTAR
    WHERE idinventar = @inv;
    IF @clinic IS NULL
    BEGIN
        RAISERROR(N'Инвентаризация не найдена', 16, 1);
        RETURN;
    END
    IF @state <> 0
    BEGIN
        RAISERROR(N'Инвентаризация уже проведена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_INVENTARMAT WHERE idinventar = @inv AND CREAL IS NULL)
    BEGIN
        RAISERROR(N'Провести документ невозможно, т.к. имеются незаполненные позиции!', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    -- a second posting that came in meanwhile finds the inventory posted
    UPDATE dbo.AA_D_INVENTAR SET st_inventar = 2 WHERE idinventar = @inv AND ISNULL(st_inventar, 0) = 0;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Инвентаризация уже проведена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_INVENTARMAT WHERE idinventar = @inv AND CREAL < ISNULL(CMAX, 0))
    BEGIN
        EXEC dbo.prsys_stock_nextDocumCode @clinic, 2, 7, @day, @prefix, @code = @codeOut OUTPUT;
        INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT,
                                          NB, OSNOVANIE, ID_PSTOCK, TAG_TRASH, SOST_DOCUM, idinventar)
        VALUES (0, @codeOut, newid(), @clinic, 2, 7, getdate(), @codeOut, @osnovanie, @stock,
                TRY_CAST((SELECT valpar FROM dbo.AA_PARAMS WHERE idpar = 'STK_AUT_TRASH') AS int), 0, @inv);
        SET @docOut = SCOPE_IDENTITY();
        SET @idp = NULL;
        SELECT TOP 1 @idp = idinvpos FROM dbo.AA_D_INVENTARMAT
        WHERE idinventar = @inv AND CREAL < ISNULL(CMAX, 0) ORDER BY idinvpos;
        WHILE @idp IS NOT NULL
        BEGIN
            SELECT @mat = ID_SVC_MATERIALS, @e = ID_E_P, @left = ISNULL(CMAX, 0) - CREAL FROM dbo.AA_D_INVENTARMAT
            WHERE idinvpos = @idp;
            WHILE @left > 0.000001
            BEGIN
                SET @pos = NULL;
                SELECT TOP 1 @pos = IDP, @rest = CMAX FROM dbo.VV_MK_STOCKRESTSEE
                WHERE idglobal_clinic = @clinic AND ID_PSTOCK = @stock AND ID_SVC_MATERIALS = @mat AND ID_E_P = @e
                ORDER BY IDP;
                IF @pos IS NULL
                BEGIN
                    ROLLBACK;
                    RAISERROR(N'Недостаточно остатка на складе', 16, 1);
                    RETURN;
                END
                SET @take = CASE WHEN @rest < @left THEN @rest ELSE @left END;
                INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP,
                                                  ID_PSTOCK, REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic,
                                                  gl_id_position, SN, DE, idproisv, nproisv)
                SELECT @pos, @docOut, ID_SVC_MATERIALS, ID_EDISM, @take, 0, @stock, 0, @codeOut, PRICE_INPUT, VALUE_TAX,
                       @clinic, newid(), SN, DE, idproisv, nproisv
                FROM dbo.AA_D_MATERDOCUMS WHERE ID_POSITION = @pos;
                EXEC dbo.prsys_stock_recalcPositionRest @pos;
                SET @left = @left - @take;
            END
            SET @last = @idp;
            SET @idp = NULL;
            SELECT TOP 1 @idp = idinvpos FROM dbo.AA_D_INVENTARMAT
            WHERE idinventar = @inv AND CREAL < ISNULL(CMAX, 0) AND idinvpos > @last ORDER BY idinvpos;
        END
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_INVENTARMAT WHERE idinventar = @inv AND CREAL > ISNULL(CMAX, 0))
    BEGIN
        EXEC dbo.prsys_stock_nextDocumCode @clinic, 1, 1, @day, @prefix, @code = @codeIn OUTPUT;
        INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT,
                                          NB, OSNOVANIE, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM, idinventar)
        VALUES (0, @codeIn, newid(), @clinic, 1, 1, getdate(), N'Пр-' + @codeIn, @osnovanie, @stock,
                TRY_CAST((SELECT valpar FROM dbo.AA_PARAMS WHERE idpar = 'STK_AUT_POSTAV') AS int), 0, @inv);
        SET @docIn = SCOPE_IDENTITY();
        INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK,
                                          REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position)
        SELECT 0, @docIn, p.ID_SVC_MATERIALS, p.ID_E_P, p.CREAL - ISNULL(p.CMAX, 0), 0, @stock,
               p.CREAL - ISNULL(p.CMAX, 0), @codeIn,
               ISNULL((SELECT TOP 1 l.PRICE_INPUT FROM dbo.AA_D_MATERDOCUMS l
                       INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM AND d.TYPE_DOC = 1
                       WHERE l.ID_POSITION_P = 0 AND l.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS AND l.ID_EDISM = p.ID_E_P
                         AND l.idglobal_clinic = @clinic ORDER BY l.ID_POSITION DESC), 0),
               0, @clinic, newid()
        FROM dbo.AA_D_INVENTARMAT p
        WHERE p.idinventar = @inv AND p.CREAL > ISNULL(p.CMAX, 0);
    END
    UPDATE dbo.AA_D_INVENTAR SET st_inventar = 1, DOC_PRIH = @codeIn, DOC_RASH = @codeOut WHERE idinventar = @inv;
    COMMIT;
END
GO
