-- The import of supplier e-invoices: the invoice handed over by the reader, its copy into an import
-- batch, the matching of the batch's positions against the clinic's materials, units and their links
-- (directly by name, then through the clinic's synonyms), the tools that resolve what did not match, and
-- the one receipt or write-off a batch makes, in one transaction.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_tmp_xmlDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_tmp_xmlDocument
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_tmp_xmlDocument
    @gl_idXMLDocument uniqueidentifier,
    @dtDocument datetime,
    @NamePostav nvarchar(250),
    @InnPostav nvarchar(50),
    @NomberDocument nvarchar(150),
    @dtPut datetime
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.tmp_xmlDocument (gl_idXMLDocument, dtDocument, NamePostav, InnPostav, NomberDocument, dtPut)
    VALUES (@gl_idXMLDocument, @dtDocument, @NamePostav, @InnPostav, @NomberDocument, @dtPut);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_tmp_xmlDocumentMaterials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_tmp_xmlDocumentMaterials
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_tmp_xmlDocumentMaterials
    @gl_idPosition uniqueidentifier,
    @gl_idXmlDocument uniqueidentifier,
    @idPosition int,
    @NameMaterial nvarchar(250),
    @NameEdism nvarchar(50),
    @CountCnt int,
    @PriceMat money,
    @StoimBesNDS money,
    @StoimWithNDS money,
    @sumNDS money,
    @nalogST nvarchar(50),
    @gtin nvarchar(300),
    @product_code nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_xmlDocument WHERE gl_idXMLDocument = @gl_idXmlDocument)
    BEGIN
        RAISERROR(N'Документ импорта не найден', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.tmp_xmlDocumentMaterials (gl_idPosition, gl_idXmlDocument, idPosition, NameMaterial, NameEdism,
                                              CountCnt, PriceMat, StoimBesNDS, StoimWithNDS, sumNDS, nalogST, gtin,
                                              product_code)
    VALUES (@gl_idPosition, @gl_idXmlDocument, @idPosition, @NameMaterial, @NameEdism, @CountCnt, @PriceMat,
            @StoimBesNDS, @StoimWithNDS, @sumNDS, @nalogST, @gtin, @product_code);
END
GO
-- The invoice copied into a new import batch; a batch id is used once.
IF OBJECT_ID(N'dbo.prsys_xml_saveInProcessFrom_XMLDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_xml_saveInProcessFrom_XMLDocument
GO
CREATE PROCEDURE dbo.prsys_xml_saveInProcessFrom_XMLDocument
    @gl_idXMLDocument uniqueidentifier,
    @idproc uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.tmp_xmlImportProcs WHERE idproc = @idproc)
    BEGIN
        RAISERROR(N'Пакет импорта уже есть', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    INSERT INTO dbo.tmp_xmlImportProcs (idproc, gl_idXMLDocument, NamePostav, InnPostav, NomberDocument, dtDocument, dtPut)
    SELECT @idproc, d.gl_idXMLDocument, d.NamePostav, d.InnPostav, d.NomberDocument, d.dtDocument, GETDATE()
    FROM dbo.tmp_xmlDocument d WHERE d.gl_idXMLDocument = @gl_idXMLDocument;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Документ импорта не найден', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.tmp_xmlImportMaterials (idproc, idPosition, NameMaterial, NameEdism, CountCnt, PriceMat, StoimBesNDS,
                                            StoimWithNDS, sumNDS, nalogST, gtin, product_code)
    SELECT @idproc, m.idPosition, m.NameMaterial, m.NameEdism, m.CountCnt, m.PriceMat, m.StoimBesNDS, m.StoimWithNDS,
           m.sumNDS, m.nalogST, m.gtin, m.product_code
    FROM dbo.tmp_xmlDocumentMaterials m WHERE m.gl_idXmlDocument = @gl_idXMLDocument
    ORDER BY m.idPosition;
    COMMIT;
END
GO
-- The VAT rate of a text such as "20%", "10 %" or "без НДС" (0 when it holds no number).
IF OBJECT_ID(N'dbo.fnsys_xml_TaxRate') IS NOT NULL
    DROP FUNCTION dbo.fnsys_xml_TaxRate
GO
CREATE FUNCTION dbo.fnsys_xml_TaxRate (@text nvarchar(50))
RETURNS float
AS
BEGIN
    DECLARE @t nvarchar(50) = LTRIM(RTRIM(REPLACE(REPLACE(ISNULL(@text, N''), N'%', N''), N',', N'.')));
    RETURN ISNULL(TRY_CAST(@t AS float), 0);
END
GO
-- The matching of a batch's positions: a material of the clinic with the invoice's name or, failing that,
-- the material a synonym of the clinic names; a unit with the invoice's name or a unit synonym's; and
-- whether the clinic links the two. Unmatched ids are -1.
IF OBJECT_ID(N'dbo.prsys_xml_ImportDataStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_xml_ImportDataStock
GO
CREATE PROCEDURE dbo.prsys_xml_ImportDataStock
    @idproc uniqueidentifier,
    @idCategor uniqueidentifier,
    @ProcentAdd float
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    DECLARE @m TABLE (id int PRIMARY KEY, id_mat int, id_e int);
    INSERT INTO @m (id, id_mat, id_e)
    SELECT p.id,
           COALESCE((SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS a
                     WHERE a.Kind = 1 AND a.idglobal_clinic = @clinic AND a.NameMaterial = p.NameMaterial),
                    (SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.xum_materials_sinonims s
                     INNER JOIN dbo.SVC_MATERIALS a ON a.NameMaterial = s.namematerial AND a.Kind = 1
                                                   AND a.idglobal_clinic = @clinic
                     WHERE s.idglobal_clinic = @clinic AND s.nak_namematerial = p.NameMaterial)),
           COALESCE((SELECT MIN(u.ID_E) FROM dbo.AA_D_EDISMLIST u WHERE u.N_EDISM = p.NameEdism),
                    (SELECT MIN(u.ID_E) FROM dbo.xum_edism_sinonims s
                     INNER JOIN dbo.AA_D_EDISMLIST u ON u.N_EDISM = s.n_edism
                     WHERE s.idglobal_clinic = @clinic AND s.nak_edism = p.NameEdism))
    FROM dbo.tmp_xmlImportMaterials p WHERE p.idproc = @idproc;
    SELECT N'' AS sgs, p.idPosition, p.NameMaterial, p.NameEdism, p.CountCnt, p.CountCnt AS COUNTS,
           ISNULL(x.id_mat, -1) AS id_svc_material, x.id_mat AS id_svc_materials,
           ISNULL(x.id_e, -1) AS id_edism, ISNULL(e.N_EDISM, p.NameEdism) AS N_E,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB c
                                  WHERE c.ID_SVC_MATERIALS = x.id_mat AND c.ID_EDISM = x.id_e
                                    AND c.idglobal_Clinic = @clinic) THEN 1 ELSE 0 END AS bit) AS hlink,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS basaMaterial, e.N_EDISM AS basaN_E,
           dbo.fnsys_xml_TaxRate(p.nalogST) AS value_tax, p.nalogST,
           p.PriceMat AS price_input, p.PriceMat AS PRICE_INPUT, p.StoimBesNDS, p.StoimWithNDS, p.sumNDS,
           @ProcentAdd AS PersentAdd, @clinic AS idglobal_clinic, p.gtin, p.product_code, @idCategor AS idCategor
    FROM dbo.tmp_xmlImportMaterials p
    INNER JOIN @m x ON x.id = p.id
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = x.id_mat
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = x.id_e
    WHERE p.idproc = @idproc
    ORDER BY p.idPosition, p.id;
END
GO
-- A receipt from a supplier made from a batch, in one transaction: refused when the batch is unknown, has
-- made its document already, or holds a position without a material, a unit or their link in the clinic.
IF OBJECT_ID(N'dbo.repl_pr_insert_stockdocum_from_xml') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_insert_stockdocum_from_xml
GO
CREATE PROCEDURE dbo.repl_pr_insert_stockdocum_from_xml
    @idglobal_clinic uniqueidentifier,
    @id_pstock int,
    @idpostav int,
    @dt datetime,
    @idproc uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(50);
    DECLARE @new int;
    DECLARE @number nvarchar(150);
    DECLARE @lines TABLE (idPosition int, id_mat int, id_e int, counts int, price money, tax float, gtin nvarchar(300),
                          product_code nvarchar(150), n int);
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_xmlImportProcs WHERE idproc = @idproc)
    BEGIN
        RAISERROR(N'Пакет импорта не найден', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.tmp_xmlImportProcs SET ID_DOCUM = -1 WHERE idproc = @idproc AND ID_DOCUM IS NULL;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Документ по этой накладной уже создан', 16, 1);
        RETURN;
    END
    INSERT INTO @lines (idPosition, id_mat, id_e, counts, price, tax, gtin, product_code, n)
    SELECT p.idPosition,
           COALESCE((SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS a
                     WHERE a.Kind = 1 AND a.idglobal_clinic = @idglobal_clinic AND a.NameMaterial = p.NameMaterial),
                    (SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.xum_materials_sinonims s
                     INNER JOIN dbo.SVC_MATERIALS a ON a.NameMaterial = s.namematerial AND a.Kind = 1
                                                   AND a.idglobal_clinic = @idglobal_clinic
                     WHERE s.idglobal_clinic = @idglobal_clinic AND s.nak_namematerial = p.NameMaterial)),
           COALESCE((SELECT MIN(u.ID_E) FROM dbo.AA_D_EDISMLIST u WHERE u.N_EDISM = p.NameEdism),
                    (SELECT MIN(u.ID_E) FROM dbo.xum_edism_sinonims s
                     INNER JOIN dbo.AA_D_EDISMLIST u ON u.N_EDISM = s.n_edism
                     WHERE s.idglobal_clinic = @idglobal_clinic AND s.nak_edism = p.NameEdism)),
           p.CountCnt, p.PriceMat, dbo.fnsys_xml_TaxRate(p.nalogST), p.gtin, p.product_code, p.id
    FROM dbo.tmp_xmlImportMaterials p WHERE p.idproc = @idproc;
    IF EXISTS (SELECT 1 FROM @lines l
               WHERE l.id_mat IS NULL OR l.id_e IS NULL OR l.counts IS NULL
                  OR NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB c WHERE c.ID_SVC_MATERIALS = l.id_mat
                                 AND c.ID_EDISM = l.id_e AND c.idglobal_Clinic = @idglobal_clinic))
    BEGIN
        ROLLBACK;
        RAISERROR(N'Не все позиции накладной сопоставлены с материалами, единицами измерения и связками', 16, 1);
        RETURN;
    END
    SELECT @number = NomberDocument FROM dbo.tmp_xmlImportProcs WHERE idproc = @idproc;
    EXEC dbo.prsys_GeneratorStockDocumCode @idglobal_clinic, 1, 1, @dt, @new_Docum_Code = @code OUTPUT;
    INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB,
                                      OSNOVANIE, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM)
    VALUES (0, @code, newid(), @idglobal_clinic, 1, 1, @dt, N'Пр-' + @code, @number, @id_pstock, @idpostav, 0);
    SET @new = SCOPE_IDENTITY();
    INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST,
                                      DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position, gtin,
                                      product_code)
    SELECT 0, @new, l.id_mat, l.id_e, l.counts, 0, @id_pstock, l.counts, @code, l.price, l.tax, @idglobal_clinic,
           newid(), l.gtin, l.product_code
    FROM @lines l ORDER BY l.idPosition, l.n;
    UPDATE dbo.tmp_xmlImportProcs SET ID_DOCUM = @new WHERE idproc = @idproc;
    COMMIT;
END
GO
-- A write-off by reason made from a batch, in one transaction: each position draws on the stock's receipt
-- positions of its material and unit that still hold a rest, oldest first; refused as a whole when the
-- batch has made its document already, a position is unmatched or the rest does not cover it.
IF OBJECT_ID(N'dbo.repl_pr_insert_stockdocum_spisanie_from_xml') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_insert_stockdocum_spisanie_from_xml
GO
CREATE PROCEDURE dbo.repl_pr_insert_stockdocum_spisanie_from_xml
    @idglobal_clinic uniqueidentifier,
    @id_pstock int,
    @idPrich int,
    @dt datetime,
    @idproc uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(50);
    DECLARE @new int;
    DECLARE @n int;
    DECLARE @mat int;
    DECLARE @e int;
    DECLARE @need float;
    DECLARE @pos int;
    DECLARE @rest float;
    DECLARE @take float;
    DECLARE @lines TABLE (n int IDENTITY(1, 1), id_mat int, id_e int, counts int, gtin nvarchar(300),
                          product_code nvarchar(150));
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_xmlImportProcs WHERE idproc = @idproc)
    BEGIN
        RAISERROR(N'Пакет импорта не найден', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.tmp_xmlImportProcs SET ID_DOCUM = -1 WHERE idproc = @idproc AND ID_DOCUM IS NULL;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Документ по этой накладной уже создан', 16, 1);
        RETURN;
    END
    INSERT INTO @lines (id_mat, id_e, counts, gtin, product_code)
    SELECT COALESCE((SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS a
                     WHERE a.Kind = 1 AND a.idglobal_clinic = @idglobal_clinic AND a.NameMaterial = p.NameMaterial),
                    (SELECT MIN(a.ID_SVC_MATERIALS) FROM dbo.xum_materials_sinonims s
                     INNER JOIN dbo.SVC_MATERIALS a ON a.NameMaterial = s.namematerial AND a.Kind = 1
                                                   AND a.idglobal_clinic = @idglobal_clinic
                     WHERE s.idglobal_clinic = @idglobal_clinic AND s.nak_namematerial = p.NameMaterial)),
           COALESCE((SELECT MIN(u.ID_E) FROM dbo.AA_D_EDISMLIST u WHERE u.N_EDISM = p.NameEdism),
                    (SELECT MIN(u.ID_E) FROM dbo.xum_edism_sinonims s
                     INNER JOIN dbo.AA_D_EDISMLIST u ON u.N_EDISM = s.n_edism
                     WHERE s.idglobal_clinic = @idglobal_clinic AND s.nak_edism = p.NameEdism)),
           p.CountCnt, p.gtin, p.product_code
    FROM dbo.tmp_xmlImportMaterials p WHERE p.idproc = @idproc ORDER BY p.idPosition, p.id;
    IF EXISTS (SELECT 1 FROM @lines WHERE id_mat IS NULL OR id_e IS NULL OR counts IS NULL OR counts <= 0)
    BEGIN
        ROLLBACK;
        RAISERROR(N'Не все позиции накладной сопоставлены с материалами и единицами измерения', 16, 1);
        RETURN;
    END
    EXEC dbo.prsys_GeneratorStockDocumCode @idglobal_clinic, 2, 7, @dt, @new_Docum_Code = @code OUTPUT;
    INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB,
                                      ID_PSTOCK, TAG_TRASH, SOST_DOCUM)
    VALUES (0, @code, newid(), @idglobal_clinic, 2, 7, @dt, @code, @id_pstock, @idPrich, 0);
    SET @new = SCOPE_IDENTITY();
    SET @n = 1;
    WHILE EXISTS (SELECT 1 FROM @lines WHERE n = @n)
    BEGIN
        SELECT @mat = id_mat, @e = id_e, @need = counts FROM @lines WHERE n = @n;
        WHILE @need > 0
        BEGIN
            SET @pos = NULL;
            SELECT TOP 1 @pos = r.ID_POSITION, @rest = r.REST
            FROM dbo.AA_D_MATERDOCUMS r INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = r.ID_DOCUM
            WHERE d.TYPE_DOC = 1 AND r.ID_PSTOCK = @id_pstock AND r.ID_SVC_MATERIALS = @mat AND r.ID_EDISM = @e
              AND r.REST > 0 AND r.idglobal_clinic = @idglobal_clinic
            ORDER BY d.DT, r.ID_POSITION;
            IF @pos IS NULL
            BEGIN
                ROLLBACK;
                RAISERROR(N'Остатка на складе недостаточно для списания', 16, 1);
                RETURN;
            END
            SET @take = CASE WHEN @rest < @need THEN @rest ELSE @need END;
            UPDATE dbo.AA_D_MATERDOCUMS SET REST = REST - @take WHERE ID_POSITION = @pos;
            INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP,
                                              ID_PSTOCK, REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic,
                                              gl_id_position, gtin, product_code)
            SELECT @pos, @new, @mat, @e, @take, 0, @id_pstock, 0, @code, r.PRICE_INPUT, r.VALUE_TAX, @idglobal_clinic,
                   newid(), r.gtin, r.product_code
            FROM dbo.AA_D_MATERDOCUMS r WHERE r.ID_POSITION = @pos;
            SET @need = @need - @take;
        END
        SET @n = @n + 1;
    END
    UPDATE dbo.tmp_xmlImportProcs SET ID_DOCUM = @new WHERE idproc = @idproc;
    COMMIT;
END
GO
-- A link of a material to a unit in the clinic with its sale price (an existing link of the pair is kept).
IF OBJECT_ID(N'dbo.repl_pr_insert_svc_materials_comb') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_insert_svc_materials_comb
GO
CREATE PROCEDURE dbo.repl_pr_insert_svc_materials_comb
    @ID_SVC_MATERIALS int,
    @ID_EDISM int,
    @idglobal_clinic uniqueidentifier,
    @PRICE_MATERIALS money,
    @idCategor uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @ID_SVC_MATERIALS AND Kind = 1)
       OR NOT EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST WHERE ID_E = @ID_EDISM)
    BEGIN
        RAISERROR(N'Нет такого материала или единицы измерения', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIALS = @ID_SVC_MATERIALS AND ID_EDISM = @ID_EDISM
               AND idglobal_Clinic = @idglobal_clinic)
        RETURN;
    BEGIN TRANSACTION;
    SELECT @id = ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) + 1 FROM dbo.SVC_MATERIAL_COMB;
    INSERT INTO dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, gl_id_svc_materials_comb, idglobal_Clinic, ID_SVC_MATERIALS,
                                       ID_EDISM, PRICE_MATERIALS, idCategor, DTLastChange)
    VALUES (@id, newid(), @idglobal_clinic, @ID_SVC_MATERIALS, @ID_EDISM, @PRICE_MATERIALS, @idCategor, GETDATE());
    COMMIT;
END
GO
-- A unit of the invoice added to the units (the name once; the minimal unit of itself).
IF OBJECT_ID(N'dbo.prsys_stock_AddNewEdism') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_AddNewEdism
GO
CREATE PROCEDURE dbo.prsys_stock_AddNewEdism
    @nameEdism_new nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    IF LTRIM(RTRIM(ISNULL(@nameEdism_new, N''))) = N''
        OR EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST WHERE N_EDISM = @nameEdism_new)
        RETURN;
    BEGIN TRANSACTION;
    SELECT @id = ISNULL(MAX(ID_E), 0) + 1 FROM dbo.AA_D_EDISMLIST;
    INSERT INTO dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) VALUES (@id, @nameEdism_new, NULL, 1);
    COMMIT;
END
GO
-- The sale price of a material's unit in a price category from a purchase price and a mark-up: the link of
-- the category is updated (or made) and the change recorded in the price history.
IF OBJECT_ID(N'dbo.prsys_stockadmin_AddNewPriceMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stockadmin_AddNewPriceMaterial
GO
CREATE PROCEDURE dbo.prsys_stockadmin_AddNewPriceMaterial
    @id_svc_material int,
    @id_edism int,
    @idCategor uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @PriceInput money,
    @PersentAdd float
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @comb int;
    DECLARE @old money;
    DECLARE @price money = CAST(ROUND(ISNULL(@PriceInput, 0) * (1 + ISNULL(@PersentAdd, 0) / 100.0), 2) AS money);
    IF @idCategor IS NULL
    BEGIN
        RAISERROR(N'Не указана категория цены', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_SVC_MATERIALS = @id_svc_material AND Kind = 1)
       OR NOT EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST WHERE ID_E = @id_edism)
    BEGIN
        RAISERROR(N'Нет такого материала или единицы измерения', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    SELECT @comb = MIN(ID_SVC_MATERIAL_COMB) FROM dbo.SVC_MATERIAL_COMB
    WHERE ID_SVC_MATERIALS = @id_svc_material AND ID_EDISM = @id_edism AND idglobal_Clinic = @idglobal_clinic
      AND idCategor = @idCategor;
    IF @comb IS NULL
    BEGIN
        SELECT @comb = ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) + 1 FROM dbo.SVC_MATERIAL_COMB;
        INSERT INTO dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, gl_id_svc_materials_comb, idglobal_Clinic,
                                           ID_SVC_MATERIALS, ID_EDISM, PRICE_MATERIALS, idCategor, pcadd, DTLastChange)
        VALUES (@comb, newid(), @idglobal_clinic, @id_svc_material, @id_edism, @price, @idCategor, @PersentAdd, GETDATE());
    END
    ELSE
    BEGIN
        SELECT @old = PRICE_MATERIALS FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIAL_COMB = @comb;
        UPDATE dbo.SVC_MATERIAL_COMB SET PRICE_MATERIALS = @price, pcadd = @PersentAdd, DTLastChange = GETDATE()
        WHERE ID_SVC_MATERIAL_COMB = @comb;
    END
    INSERT INTO dbo.repl_svc_material_hist_price (id_hist, idglobal_Clinic, id_svc_materials_comb, idCategor, dtprice,
                                                  pricevalold, pricevalnew)
    VALUES (newid(), @idglobal_clinic, @comb, @idCategor, GETDATE(), @old, @price);
    COMMIT;
END
GO
-- The sale prices of a material's unit in every price category of the clinic, with the margin over a
-- purchase price; isRecalc marks a row whose price exists and can be edited.
IF OBJECT_ID(N'dbo.prsys_stock_ListVariantOfMaterialsPrices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListVariantOfMaterialsPrices
GO
CREATE PROCEDURE dbo.prsys_stock_ListVariantOfMaterialsPrices
    @id_svc_materials int,
    @id_edism int,
    @idglobal_clinic uniqueidentifier,
    @PriceBuy money
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, CAST(CASE WHEN c.ID_SVC_MATERIAL_COMB IS NULL THEN 0 ELSE 1 END AS int) AS isRecalc,
           c.ID_SVC_MATERIAL_COMB AS id_svc_materials_comb, k.idCategor, k.NameCategor,
           c.PRICE_MATERIALS AS Price_Materials, CAST(ISNULL(c.isauto, 0) AS bit) AS isauto, c.pcadd,
           CAST(c.PRICE_MATERIALS - ISNULL(@PriceBuy, 0) AS money) AS marzha, c.DTLastChange AS dtLastChange,
           c.DTBEG AS dtBeg, c.DTEND AS dtEnd
    FROM dbo.cfgmat_listCategors k
    LEFT JOIN dbo.SVC_MATERIAL_COMB c ON c.idCategor = k.idCategor AND c.ID_SVC_MATERIALS = @id_svc_materials
                                      AND c.ID_EDISM = @id_edism AND c.idglobal_Clinic = @idglobal_clinic
    ORDER BY k.NameCategor;
END
GO
-- The whole XML files kept for server-side processing, newest first.
IF OBJECT_ID(N'dbo.prsys_see_tmp_stock_xmldata') IS NOT NULL
    DROP PROCEDURE dbo.prsys_see_tmp_stock_xmldata
GO
CREATE PROCEDURE dbo.prsys_see_tmp_stock_xmldata
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idxml, dtxml, dataxml FROM dbo.tmp_stock_xmldata ORDER BY dtxml DESC;
END
GO
-- The id of a material of the clinic by its name; a missing one is made under the clinic's root of the
-- catalogue (kind 1 a material, 0 a group).
IF OBJECT_ID(N'dbo.pr_repl_fn_getID_of_Material') IS NOT NULL
    DROP PROCEDURE dbo.pr_repl_fn_getID_of_Material
GO
CREATE PROCEDURE dbo.pr_repl_fn_getID_of_Material
    @idglobal_Clinic uniqueidentifier,
    @NameMaterial nvarchar(150),
    @Kind int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    DECLARE @root int;
    IF LTRIM(RTRIM(ISNULL(@NameMaterial, N''))) = N''
    BEGIN
        RAISERROR(N'Пустое наименование материала', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    SELECT @id = MIN(ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS
    WHERE idglobal_clinic = @idglobal_Clinic AND Kind = @Kind AND NameMaterial = @NameMaterial;
    IF @id IS NULL
    BEGIN
        SELECT @root = MIN(ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS
        WHERE idglobal_clinic = @idglobal_Clinic AND ID_SVC_MATERIALS_P IS NULL;
        SELECT @id = ISNULL(MAX(ID_SVC_MATERIALS), 0) + 1 FROM dbo.SVC_MATERIALS;
        INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, NAME_MATERIAL, Kind, ID_SVC_MATERIALS_P,
                                       idglobal_clinic, gl_id_svc_materials)
        VALUES (@id, @NameMaterial, @NameMaterial, @Kind, @root, @idglobal_Clinic, newid());
    END
    COMMIT;
    SELECT @id AS id_svc_materials;
END
GO
-- A synonym of the clinic: the invoice's name of a material and the clinic's material name (kept once).
IF OBJECT_ID(N'dbo.repl_pr_insert_material_in_sinonims') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_insert_material_in_sinonims
GO
CREATE PROCEDURE dbo.repl_pr_insert_material_in_sinonims
    @NameMaterial nvarchar(150),
    @NameMaterialSIN nvarchar(150),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF LTRIM(RTRIM(ISNULL(@NameMaterial, N''))) = N'' OR LTRIM(RTRIM(ISNULL(@NameMaterialSIN, N''))) = N''
    BEGIN
        RAISERROR(N'Пустое наименование синонима', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_materials_sinonims WHERE idglobal_clinic = @idglobal_Clinic
                   AND nak_namematerial = @NameMaterial AND namematerial = @NameMaterialSIN)
        INSERT INTO dbo.xum_materials_sinonims (id_sinonim, idglobal_clinic, nak_namematerial, namematerial)
        VALUES (newid(), @idglobal_Clinic, @NameMaterial, @NameMaterialSIN);
END
GO
-- The clinic's unit synonyms with the unit each names, and the table's procedures of its list screen.
IF OBJECT_ID(N'dbo.prsys_admin_listedism') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listedism
GO
CREATE PROCEDURE dbo.prsys_admin_listedism
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.id_sinonimedism, s.idglobal_clinic, s.nak_edism, s.n_edism,
           (SELECT MIN(e.ID_E) FROM dbo.AA_D_EDISMLIST e WHERE e.N_EDISM = s.n_edism) AS ID_E, s.n_edism AS N_E
    FROM dbo.xum_edism_sinonims s
    WHERE s.idglobal_clinic = @idglobal_Clinic
    ORDER BY s.nak_edism;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_xum_edism_sinonims') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_xum_edism_sinonims
GO
CREATE PROCEDURE dbo.pr_sel_bykey_xum_edism_sinonims
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_sinonimedism, idglobal_clinic, nak_edism, n_edism FROM dbo.xum_edism_sinonims
    WHERE id_sinonimedism = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_xum_edism_sinonims') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_xum_edism_sinonims
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_xum_edism_sinonims
    @id_sinonimedism uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @nak_edism nvarchar(50),
    @n_edism nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.xum_edism_sinonims (id_sinonimedism, idglobal_clinic, nak_edism, n_edism)
    VALUES (@id_sinonimedism, @idglobal_clinic, @nak_edism, @n_edism);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_xum_edism_sinonims') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_xum_edism_sinonims
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_xum_edism_sinonims
    @id_sinonimedism uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @nak_edism nvarchar(50),
    @n_edism nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.xum_edism_sinonims SET idglobal_clinic = @idglobal_clinic, nak_edism = @nak_edism, n_edism = @n_edism
    WHERE id_sinonimedism = @id_sinonimedism;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_xum_edism_sinonims') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_xum_edism_sinonims
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_xum_edism_sinonims
    @id_sinonimedism uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_edism_sinonims WHERE id_sinonimedism = @id_sinonimedism;
END
GO
