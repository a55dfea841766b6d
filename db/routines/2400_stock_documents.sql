-- The stock documents of the stock module: the listed period, the documents of a stock by kind (local and
-- all clinics), a header read by its global key, the codes of new documents, the lines of a document,
-- the generic insert and update of a header, a transfer received, the inventories of a stock, the
-- imported invoices, and the look-ups of the header (stocks, clients, doctors).
IF OBJECT_ID(N'dbo.fnsys_admin_getParametrValueOfModul') IS NOT NULL
    DROP FUNCTION dbo.fnsys_admin_getParametrValueOfModul
GO
CREATE FUNCTION dbo.fnsys_admin_getParametrValueOfModul (@idparam uniqueidentifier)
RETURNS nvarchar(250)
AS
BEGIN
    RETURN (SELECT ValueParam FROM dbo.cfg_sys_ParametrsModulsData WHERE idparam = @idparam);
END
GO
-- The period of the documents grid: its begin and end as "yyyymmdd hh:nn:ss" texts.
IF OBJECT_ID(N'dbo.prsys_admin_stock_save_period_data') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_stock_save_period_data
GO
CREATE PROCEDURE dbo.prsys_admin_stock_save_period_data
    @dtbeg nvarchar(50),
    @dtend nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @b uniqueidentifier = '140C9F74-8232-44CE-85FA-1DAE572CA0AC';
    DECLARE @e uniqueidentifier = '50688E04-6910-4B1A-8207-177C787E3854';
    DECLARE @check datetime;
    SET @check = CAST(@dtbeg AS datetime);
    SET @check = CAST(@dtend AS datetime);
    IF EXISTS (SELECT 1 FROM dbo.cfg_sys_ParametrsModulsData WHERE idparam = @b)
        UPDATE dbo.cfg_sys_ParametrsModulsData SET ValueParam = @dtbeg WHERE idparam = @b;
    ELSE
        INSERT INTO dbo.cfg_sys_ParametrsModulsData (idparam, ValueParam) VALUES (@b, @dtbeg);
    IF EXISTS (SELECT 1 FROM dbo.cfg_sys_ParametrsModulsData WHERE idparam = @e)
        UPDATE dbo.cfg_sys_ParametrsModulsData SET ValueParam = @dtend WHERE idparam = @e;
    ELSE
        INSERT INTO dbo.cfg_sys_ParametrsModulsData (idparam, ValueParam) VALUES (@e, @dtend);
END
GO
-- The documents of every clinic with their counterparties' names (the supplier, the reason, the document's
-- stock and the other stock) and their lines' totals.
IF OBJECT_ID(N'dbo.repl_V_D_STOCKDOCUMS') IS NOT NULL
    DROP VIEW dbo.repl_V_D_STOCKDOCUMS
GO
CREATE VIEW dbo.repl_V_D_STOCKDOCUMS
AS
SELECT d.ID_DOCUM, d.ID_DOCUM_P, d.DOCUM_CODE, d.gl_ID_DOCUM, d.idglobal_clinic, d.DT, d.NB, d.TYPE_DOC,
       d.SUBTYPE_DOC, d.ID_PSTOCK, d.TAG_STOCK, d.TAG_POSTAV, d.TAG_TRASH, d.ID_CLIENTA, d.TAG_DOCUMENT,
       d.OSNOVANIE, ISNULL(d.SOST_DOCUM, 0) AS SOST_DOCUM, d.idinventar,
       CAST(CASE WHEN d.seeUchet = N'True' THEN 1 ELSE 0 END AS bit) AS seeUchet,
       N'' AS SGS, N'' AS SGS1C,
       p.N_POSTAV AS NAMEPOSTAV, r.N_PRICH AS NM_PRICHINA,
       s1.N_SCLAD AS NAME_PSTOCK, s2.N_SCLAD AS NAME_TAGSTOCK,
       (SELECT COUNT(*) FROM dbo.AA_D_MATERDOCUMS m WHERE m.ID_DOCUM = d.ID_DOCUM) AS count_positions,
       ISNULL((SELECT SUM(ISNULL(m.COUNTS, 0) * ISNULL(m.PRICE_INPUT, 0)) FROM dbo.AA_D_MATERDOCUMS m
               WHERE m.ID_DOCUM = d.ID_DOCUM), 0) AS sum_input,
       ISNULL((SELECT SUM(ISNULL(m.COUNTS, 0) * ISNULL(m.price_output, 0)) FROM dbo.AA_D_MATERDOCUMS m
               WHERE m.ID_DOCUM = d.ID_DOCUM), 0) AS sum_output
FROM dbo.AA_D_STOCKDOCUMS d
LEFT JOIN dbo.AA_D_POSTAVLIST p ON p.ID_POSTAV = d.TAG_POSTAV
LEFT JOIN dbo.AA_D_PRICHLIST r ON r.ID_PRICH = d.TAG_TRASH
-- a stock is one row of its clinic
LEFT JOIN dbo.repl_AA_D_SCLADTREE s1 ON s1.idglobal_clinic = d.idglobal_clinic AND s1.ID_SCLAD = d.ID_PSTOCK
LEFT JOIN dbo.repl_AA_D_SCLADTREE s2 ON s2.idglobal_clinic = d.idglobal_clinic AND s2.ID_SCLAD = d.TAG_STOCK
GO
-- The documents of this database's clinic.
IF OBJECT_ID(N'dbo.V_D_STOCKDOCUMS') IS NOT NULL
    DROP VIEW dbo.V_D_STOCKDOCUMS
GO
CREATE VIEW dbo.V_D_STOCKDOCUMS
AS
SELECT v.* FROM dbo.repl_V_D_STOCKDOCUMS v WHERE v.idglobal_clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.prsys_stock_listDocumetsInClinicInStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_listDocumetsInClinicInStock
GO
CREATE PROCEDURE dbo.prsys_stock_listDocumetsInClinicInStock
    @SUBTYPE_DOC int,
    @ID_PSTOCK int,
    @idglobal_clinic uniqueidentifier,
    @dtbeg datetime,
    @dtend datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT v.* FROM dbo.repl_V_D_STOCKDOCUMS v
    WHERE v.idglobal_clinic = @idglobal_clinic AND v.ID_PSTOCK = @ID_PSTOCK AND v.SUBTYPE_DOC = @SUBTYPE_DOC
      AND v.DT BETWEEN @dtbeg AND @dtend
    ORDER BY v.DT DESC;
END
GO
-- A header by its global key in its clinic (no row for a new key: the record's layout).
IF OBJECT_ID(N'dbo.prsys_stock_select_repl_AA_D_STOCKDOCUMS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_select_repl_AA_D_STOCKDOCUMS
GO
CREATE PROCEDURE dbo.prsys_stock_select_repl_AA_D_STOCKDOCUMS
    @gl_ID_DOCUM uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic AS idglobal_Clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB, OSNOVANIE,
           ID_PSTOCK, TAG_POSTAV, TAG_STOCK, TAG_TRASH, ID_CLIENTA, TAG_DOCUMENT, seeUchet
    FROM dbo.AA_D_STOCKDOCUMS
    WHERE gl_ID_DOCUM = @gl_ID_DOCUM AND idglobal_clinic = @idglobal_Clinic;
END
GO
-- The next code of a clinic's documents of a class and kind: "<class><kind>-<yyyymmdd>-<number>", the
-- number counted per clinic, class and kind, so that no two documents of them share a code.
IF OBJECT_ID(N'dbo.prsys_stock_nextDocumCode') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_nextDocumCode
GO
CREATE PROCEDURE dbo.prsys_stock_nextDocumCode
    @idglobal_Clinic uniqueidentifier,
    @idType_Docum int,
    @idSubType_Docum int,
    @day nvarchar(8),
    @prefix nvarchar(20),
    @code nvarchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @n int;
    BEGIN TRANSACTION;
    UPDATE dbo.AA_D_STOCKDOCUM_CODES SET LastNumber = LastNumber + 1
    WHERE idglobal_clinic = @idglobal_Clinic AND TYPE_DOC = @idType_Docum AND SUBTYPE_DOC = @idSubType_Docum;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.AA_D_STOCKDOCUM_CODES (idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, LastNumber)
        VALUES (@idglobal_Clinic, @idType_Docum, @idSubType_Docum, 1);
    SELECT @n = LastNumber FROM dbo.AA_D_STOCKDOCUM_CODES
    WHERE idglobal_clinic = @idglobal_Clinic AND TYPE_DOC = @idType_Docum AND SUBTYPE_DOC = @idSubType_Docum;
    COMMIT;
    SET @code = @prefix + CAST(@idType_Docum AS nvarchar(5)) + CAST(@idSubType_Docum AS nvarchar(5)) + N'-' + @day
        + N'-' + RIGHT(N'00000' + CAST(@n AS nvarchar(10)), 6);
END
GO
IF OBJECT_ID(N'dbo.prsys_GeneratorStockDocumCode') IS NOT NULL
    DROP PROCEDURE dbo.prsys_GeneratorStockDocumCode
GO
CREATE PROCEDURE dbo.prsys_GeneratorStockDocumCode
    @idglobal_Clinic uniqueidentifier,
    @idType_Docum int,
    @idSubType_Docum int,
    @DT datetime,
    @new_Docum_Code nvarchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @day nvarchar(8) = CONVERT(nvarchar(8), @DT, 112);
    EXEC dbo.prsys_stock_nextDocumCode @idglobal_Clinic, @idType_Docum, @idSubType_Docum, @day, N'',
        @code = @new_Docum_Code OUTPUT;
END
GO
-- The same numbering for the clinic of this database, the code led by the branch number.
IF OBJECT_ID(N'dbo.pr_fn_generator_n_STOCK_DOCUM_CODE') IS NOT NULL
    DROP PROCEDURE dbo.pr_fn_generator_n_STOCK_DOCUM_CODE
GO
CREATE PROCEDURE dbo.pr_fn_generator_n_STOCK_DOCUM_CODE
    @day nvarchar(8),
    @idType_Docum int,
    @idSubType_Docum int,
    @filial int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(50);
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    DECLARE @prefix nvarchar(20) = CAST(@filial AS nvarchar(10)) + N'-';
    EXEC dbo.prsys_stock_nextDocumCode @clinic, @idType_Docum, @idSubType_Docum, @day, @prefix, @code = @code OUTPUT;
    SELECT @code AS DOCUM_CODE;
END
GO
-- The lines of a document by its code in a clinic, in the order they were entered.
IF OBJECT_ID(N'dbo.prsys_stock_listMaterialsInDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_listMaterialsInDocument
GO
CREATE PROCEDURE dbo.prsys_stock_listMaterialsInDocument
    @docum_Code nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS SGS1, m.CODMAT AS CodeMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial,
           e.N_EDISM AS N_E, l.COUNTS, l.PRICE_INPUT, l.VALUE_TAX,
           CAST(ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS Price_with_tax,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.PRICE_INPUT, 0) AS money) AS SUMM_W,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.PRICE_INPUT, 0) * (1 + ISNULL(l.VALUE_TAX, 0) / 100.0) AS money) AS SUMM_PTAX,
           l.SN, l.DE, l.COUNTLABELS, l.nproisv, l.price_output, l.tax_output,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.price_output, 0) AS money) AS SUM_OUTPUT_SALE,
           N'' AS SGSisMarking, l.gtin, l.product_code,
           l.gl_id_position, d.idglobal_clinic AS idglobal_Clinic, d.DOCUM_CODE AS docum_Code, d.gl_ID_DOCUM AS gl_id_docum,
           l.ID_PSTOCK, l.ID_SVC_MATERIALS, l.ID_EDISM, l.ID_POSITION, l.ID_POSITION_P,
           CAST(CASE WHEN l.ID_POSITION_P > 0 THEN 1 ELSE 0 END AS bit) AS checkInRest,
           CAST(ISNULL(m.isMarking, 0) AS bit) AS isMarking, l.idproisv, l.PARENT_POS
    FROM dbo.AA_D_STOCKDOCUMS d
    INNER JOIN dbo.AA_D_MATERDOCUMS l ON l.ID_DOCUM = d.ID_DOCUM
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE d.DOCUM_CODE = @docum_Code AND d.idglobal_clinic = @idglobal_Clinic
    ORDER BY l.ID_POSITION;
END
GO
-- The generic insert and update of a header (the editor's "Сохранить"); a code is refused when another
-- document of the clinic, class and kind has it.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_D_STOCKDOCUMS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_STOCKDOCUMS
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_STOCKDOCUMS
    @DOCUM_CODE nvarchar(50),
    @gl_ID_DOCUM uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @TYPE_DOC int,
    @SUBTYPE_DOC int,
    @DT datetime,
    @NB nvarchar(50),
    @OSNOVANIE nvarchar(250),
    @ID_PSTOCK int,
    @TAG_POSTAV int,
    @TAG_STOCK int,
    @TAG_TRASH int,
    @ID_CLIENTA varchar(13),
    @TAG_DOCUMENT nvarchar(50),
    @seeUchet nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL
    BEGIN
        RAISERROR(N'Не указана клиника документа', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS WHERE idglobal_clinic = @idglobal_Clinic AND DOCUM_CODE = @DOCUM_CODE
               AND TYPE_DOC = @TYPE_DOC AND SUBTYPE_DOC = @SUBTYPE_DOC)
    BEGIN
        RAISERROR(N'Документ с кодом %s уже есть', 16, 1, @DOCUM_CODE);
        RETURN;
    END
    INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB,
                                      OSNOVANIE, ID_PSTOCK, TAG_POSTAV, TAG_STOCK, TAG_TRASH, ID_CLIENTA, TAG_DOCUMENT, seeUchet,
                                      SOST_DOCUM)
    VALUES (0, @DOCUM_CODE, @gl_ID_DOCUM, @idglobal_Clinic, @TYPE_DOC, @SUBTYPE_DOC, @DT, @NB, @OSNOVANIE, @ID_PSTOCK,
            @TAG_POSTAV, @TAG_STOCK, @TAG_TRASH, @ID_CLIENTA, @TAG_DOCUMENT, @seeUchet, 0);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_D_STOCKDOCUMS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_STOCKDOCUMS
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_STOCKDOCUMS
    @gl_ID_DOCUM uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @DT datetime,
    @NB nvarchar(50),
    @OSNOVANIE nvarchar(250),
    @ID_PSTOCK int,
    @TAG_POSTAV int,
    @TAG_STOCK int,
    @TAG_TRASH int,
    @ID_CLIENTA varchar(13),
    @TAG_DOCUMENT nvarchar(50),
    @seeUchet nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_STOCKDOCUMS
    SET DT = @DT, NB = @NB, OSNOVANIE = @OSNOVANIE, ID_PSTOCK = @ID_PSTOCK, TAG_POSTAV = @TAG_POSTAV,
        TAG_STOCK = @TAG_STOCK, TAG_TRASH = @TAG_TRASH, ID_CLIENTA = @ID_CLIENTA, TAG_DOCUMENT = @TAG_DOCUMENT,
        seeUchet = @seeUchet
    WHERE gl_ID_DOCUM = @gl_ID_DOCUM AND idglobal_clinic = @idglobal_Clinic;
END
GO
-- 1 and more: the document was made by an inventory and can be neither edited nor deleted.
IF OBJECT_ID(N'dbo.fn_CanDelete_DOCUM') IS NOT NULL
    DROP FUNCTION dbo.fn_CanDelete_DOCUM
GO
CREATE FUNCTION dbo.fn_CanDelete_DOCUM (@docum_code nvarchar(50))
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_D_STOCKDOCUMS WHERE DOCUM_CODE = @docum_code AND idinventar IS NOT NULL)
         + (SELECT COUNT(*) FROM dbo.AA_D_INVENTAR WHERE DOC_PRIH = @docum_code OR DOC_RASH = @docum_code);
END
GO
-- A receipt on this stock made from a transfer addressed to it, with the transfer's lines; the transfer is
-- marked received in the same transaction, and one that is received already (or is no transfer to this
-- stock) is refused.
IF OBJECT_ID(N'dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock') IS NOT NULL
    DROP PROCEDURE dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock
GO
CREATE PROCEDURE dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock
    @parent_docum_code nvarchar(150),
    @_NB nvarchar(150),
    @_ID_tag_stocka int,
    @Current_Docum_Code nvarchar(150),
    @self_ID_STOCKA int,
    @dt datetime
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @parent int;
    DECLARE @new int;
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    BEGIN TRANSACTION;
    SELECT @parent = MIN(ID_DOCUM) FROM dbo.AA_D_STOCKDOCUMS
    WHERE DOCUM_CODE = @parent_docum_code AND TYPE_DOC = 2 AND TAG_STOCK = @self_ID_STOCKA
      AND ISNULL(SOST_DOCUM, 0) = 0;
    IF @parent IS NULL
    BEGIN
        ROLLBACK;
        RAISERROR(N'Документ %s уже оприходован или не адресован этому складу', 16, 1, @parent_docum_code);
        RETURN;
    END
    UPDATE dbo.AA_D_STOCKDOCUMS SET SOST_DOCUM = 1 WHERE ID_DOCUM = @parent AND ISNULL(SOST_DOCUM, 0) = 0;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Документ %s уже оприходован', 16, 1, @parent_docum_code);
        RETURN;
    END
    INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB,
                                      OSNOVANIE, ID_PSTOCK, TAG_STOCK, SOST_DOCUM)
    VALUES (@parent, @Current_Docum_Code, newid(), @clinic, 1, 2, @dt, @_NB, @parent_docum_code, @self_ID_STOCKA,
            @_ID_tag_stocka, 0);
    SET @new = SCOPE_IDENTITY();
    INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST,
                                      DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position, nproisv, SN, DE)
    SELECT 0, @new, l.ID_SVC_MATERIALS, l.ID_EDISM, l.COUNTS, 0, @self_ID_STOCKA, l.COUNTS, @Current_Docum_Code,
           l.PRICE_INPUT, l.VALUE_TAX, @clinic, newid(), l.nproisv, l.SN, l.DE
    FROM dbo.AA_D_MATERDOCUMS l WHERE l.ID_DOCUM = @parent ORDER BY l.ID_POSITION;
    COMMIT;
END
GO
-- The inventories of a stock, newest first, with their author and rack.
IF OBJECT_ID(N'dbo.prsys_stock_inventar_seeListINventars') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_inventar_seeListINventars
GO
CREATE PROCEDURE dbo.prsys_stock_inventar_seeListINventars
    @idStock int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT i.idinventar, i.idStock AS ID_PSTOCK, i.idglobal_clinic, i.dtinvent, i.dtinvent AS DT,
           ISNULL(i.st_inventar, 0) AS st_inventar,
           CAST(CASE WHEN i.id_stockStel IS NULL THEN 0 ELSE 1 END AS bit) AS isStell, s.Name_stockStel,
           (SELECT MAX(u.NameDoc) FROM dbo.mkuser u WHERE u.IDDOCTOR = i.idDoctor) AS NameDoc,
           i.DOC_PRIH, i.DOC_RASH, N'' AS SKS, N'' AS SKSt, N'' AS DOCUM_CODE, NULL AS gl_ID_DOCUM
    FROM dbo.AA_D_INVENTAR i
    LEFT JOIN dbo.repl_stock_stels s ON s.id_stockStel = i.id_stockStel
    WHERE i.idStock = @idStock AND i.idglobal_clinic = @idglobal_Clinic
    ORDER BY i.dtinvent DESC;
END
GO
-- An inventory started by a doctor on a stock (over one rack, or the whole stock when the rack is null).
IF OBJECT_ID(N'dbo.pr_PreINVENT_DOC') IS NOT NULL
    DROP PROCEDURE dbo.pr_PreINVENT_DOC
GO
CREATE PROCEDURE dbo.pr_PreINVENT_DOC
    @newCode uniqueidentifier,
    @idDoctor int,
    @idStock int,
    @idStockStell uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.AA_D_INVENTAR (idinventar, idglobal_clinic, idStock, id_stockStel, idDoctor, dtinvent, st_inventar)
    VALUES (@newCode, dbo.getClinicID(), @idStock, @idStockStell, @idDoctor, getdate(), 0);
END
GO
-- An inventory that is not posted is deleted; a posted one stays.
IF OBJECT_ID(N'dbo.pr_DelINVENT_Doc') IS NOT NULL
    DROP PROCEDURE dbo.pr_DelINVENT_Doc
GO
CREATE PROCEDURE dbo.pr_DelINVENT_Doc
    @idinventar nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.AA_D_INVENTAR WHERE idinventar = CAST(@idinventar AS uniqueidentifier) AND ISNULL(st_inventar, 0) = 0;
END
GO
-- A posted inventory rolled back: the receipt and the write-off it made are deleted with their lines and
-- the inventory is open again, in one transaction.
IF OBJECT_ID(N'dbo.prsys_stock_RollBackInventarisation') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_RollBackInventarisation
GO
CREATE PROCEDURE dbo.prsys_stock_RollBackInventarisation
    @idinventar uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_DOCUM IN (SELECT ID_DOCUM FROM dbo.AA_D_STOCKDOCUMS WHERE idinventar = @idinventar
                       AND idglobal_clinic = @idglobal_Clinic);
    DELETE FROM dbo.AA_D_STOCKDOCUMS WHERE idinventar = @idinventar AND idglobal_clinic = @idglobal_Clinic;
    UPDATE dbo.AA_D_INVENTAR SET st_inventar = 0, DOC_PRIH = NULL, DOC_RASH = NULL
    WHERE idinventar = @idinventar AND idglobal_clinic = @idglobal_Clinic;
    COMMIT;
END
GO
-- An imported invoice deleted with its lines.
IF OBJECT_ID(N'dbo.pr_DeleteAutoNaklad') IS NOT NULL
    DROP PROCEDURE dbo.pr_DeleteAutoNaklad
GO
CREATE PROCEDURE dbo.pr_DeleteAutoNaklad
    @idn nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_TT_NAKDET WHERE idn = CAST(@idn AS uniqueidentifier);
    DELETE FROM dbo.AA_TT_NAKLIST WHERE idn = CAST(@idn AS uniqueidentifier);
    COMMIT;
END
GO
-- The stocks of this database's clinic, the clients and the doctors, as the document header looks them up.
IF OBJECT_ID(N'dbo.V_AA_D_SCLADTREE') IS NOT NULL
    DROP VIEW dbo.V_AA_D_SCLADTREE
GO
CREATE VIEW dbo.V_AA_D_SCLADTREE
AS
SELECT t.ID_SCLAD, t.N_SCLAD, t.ID_PARENT, t.IDDOCTOR, t.isClose, t.idglobal_clinic
FROM dbo.repl_AA_D_SCLADTREE t WHERE t.idglobal_clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.V_VV_CLIENTS') IS NOT NULL
    DROP VIEW dbo.V_VV_CLIENTS
GO
CREATE VIEW dbo.V_VV_CLIENTS
AS
SELECT c.ID_Client AS ID_CLIENT, c.FAMIL AS FIO FROM dbo.Clients c
GO
IF OBJECT_ID(N'dbo.V_SP_SPISDOCTORS') IS NOT NULL
    DROP VIEW dbo.V_SP_SPISDOCTORS
GO
CREATE VIEW dbo.V_SP_SPISDOCTORS
AS
SELECT u.IDDOCTOR AS IDDoctor, MAX(u.NameDoc) AS NameDoc FROM dbo.mkuser u WHERE u.IDDOCTOR IS NOT NULL
GROUP BY u.IDDOCTOR
GO
