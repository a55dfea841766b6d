-- The structure of the stocks (closing a stock, its racks and the shelves of a rack with their editors and
-- the rack map), the suppliers with their cards and payments, the units of measure as the stock module
-- writes them, and the XML texts handed to procedures.
-- A stock closed, or opened again when it is closed.
IF OBJECT_ID(N'dbo.pr_stock_CloseActiveStock') IS NOT NULL
    DROP PROCEDURE dbo.pr_stock_CloseActiveStock
GO
CREATE PROCEDURE dbo.pr_stock_CloseActiveStock
    @idglobal_clinic uniqueidentifier,
    @id_sclad int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_D_SCLADTREE SET isClose = CASE WHEN ISNULL(isClose, 0) = 1 THEN 0 ELSE 1 END
    WHERE idglobal_clinic = @idglobal_clinic AND ID_SCLAD = @id_sclad;
END
GO
-- The racks of a stock in their order, with the number of their shelves.
IF OBJECT_ID(N'dbo.prsys_stock_SeeListStelsOfStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_SeeListStelsOfStock
GO
CREATE PROCEDURE dbo.prsys_stock_SeeListStelsOfStock
    @idStock int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.id_stockStel, s.id_Stock, s.idglobal_clinic, s.PosNomber, s.Name_stockStel,
           (SELECT COUNT(*) FROM dbo.repl_stock_stels_shelf h WHERE h.id_stockStel = s.id_stockStel) AS CountShelfs
    FROM dbo.repl_stock_stels s
    WHERE s.id_Stock = @idStock AND s.idglobal_clinic = @idglobal_Clinic
    ORDER BY s.PosNomber, s.Name_stockStel;
END
GO
-- One rack as its editor reads it (no row for a new key: the record's layout).
IF OBJECT_ID(N'dbo.prsys_stock_ListStelsOfStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListStelsOfStock
GO
CREATE PROCEDURE dbo.prsys_stock_ListStelsOfStock
    @id_stockStel uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_stockStel, id_Stock, idglobal_clinic, PosNomber, Name_stockStel
    FROM dbo.repl_stock_stels
    WHERE id_stockStel = @id_stockStel AND idglobal_clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_stock_stels') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_stock_stels
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_stock_stels
    @id_stockStel uniqueidentifier,
    @id_Stock int,
    @idglobal_clinic uniqueidentifier,
    @PosNomber int,
    @Name_stockStel nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_clinic IS NULL OR @id_Stock IS NULL
    BEGIN
        RAISERROR(N'Не указан склад стеллажа', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_stock_stels (id_stockStel, id_Stock, idglobal_clinic, PosNomber, Name_stockStel)
    VALUES (@id_stockStel, @id_Stock, @idglobal_clinic, @PosNomber, @Name_stockStel);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_stock_stels') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_stock_stels
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_stock_stels
    @id_stockStel uniqueidentifier,
    @id_Stock int,
    @idglobal_clinic uniqueidentifier,
    @PosNomber int,
    @Name_stockStel nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_stock_stels SET PosNomber = @PosNomber, Name_stockStel = @Name_stockStel
    WHERE id_stockStel = @id_stockStel AND idglobal_clinic = @idglobal_clinic;
END
GO
-- A rack deleted with its shelves and what lies on them, in one transaction.
IF OBJECT_ID(N'dbo.prsys_stel_dellStel') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stel_dellStel
GO
CREATE PROCEDURE dbo.prsys_stel_dellStel
    @id_stockStel uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_stock_stels WHERE id_stockStel = @id_stockStel AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Стеллаж не найден', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    DELETE FROM dbo.repl_stock_stels_shelf_materials
    WHERE id_shelf IN (SELECT id_shelf FROM dbo.repl_stock_stels_shelf WHERE id_stockStel = @id_stockStel);
    DELETE FROM dbo.repl_stock_stels_shelf WHERE id_stockStel = @id_stockStel;
    DELETE FROM dbo.repl_stock_stels WHERE id_stockStel = @id_stockStel AND idglobal_clinic = @idglobal_Clinic;
    COMMIT TRANSACTION;
END
GO
-- The shelves of a rack in their order, with the number of materials on each.
IF OBJECT_ID(N'dbo.prsys_SeeListShelfsOfStock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeListShelfsOfStock
GO
CREATE PROCEDURE dbo.prsys_SeeListShelfsOfStock
    @idStockStel uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT h.id_shelf, h.id_stockStel, h.nomber_shelf, h.name_shelf,
           (SELECT COUNT(*) FROM dbo.repl_stock_stels_shelf_materials m WHERE m.id_shelf = h.id_shelf) AS CntMats
    FROM dbo.repl_stock_stels_shelf h
    WHERE h.id_stockStel = @idStockStel
    ORDER BY h.nomber_shelf, h.name_shelf;
END
GO
-- One shelf as its editor reads it.
IF OBJECT_ID(N'dbo.prsys_stock_SeeListshelfsOfStell') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_SeeListshelfsOfStell
GO
CREATE PROCEDURE dbo.prsys_stock_SeeListshelfsOfStell
    @id_shelf uniqueidentifier,
    @id_stockStel uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_shelf, id_stockStel, nomber_shelf, name_shelf
    FROM dbo.repl_stock_stels_shelf
    WHERE id_shelf = @id_shelf AND id_stockStel = @id_stockStel;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_stock_stels_shelf') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_stock_stels_shelf
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_stock_stels_shelf
    @id_shelf uniqueidentifier,
    @id_stockStel uniqueidentifier,
    @nomber_shelf int,
    @name_shelf nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_stock_stels WHERE id_stockStel = @id_stockStel)
    BEGIN
        RAISERROR(N'Стеллаж не найден', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_stock_stels_shelf (id_shelf, id_stockStel, nomber_shelf, name_shelf)
    VALUES (@id_shelf, @id_stockStel, @nomber_shelf, @name_shelf);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_stock_stels_shelf') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_stock_stels_shelf
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_stock_stels_shelf
    @id_shelf uniqueidentifier,
    @id_stockStel uniqueidentifier,
    @nomber_shelf int,
    @name_shelf nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_stock_stels_shelf SET nomber_shelf = @nomber_shelf, name_shelf = @name_shelf
    WHERE id_shelf = @id_shelf AND id_stockStel = @id_stockStel;
END
GO
-- A shelf deleted with what lies on it, in one transaction.
IF OBJECT_ID(N'dbo.prsys_stell_dellshelf') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stell_dellshelf
GO
CREATE PROCEDURE dbo.prsys_stell_dellshelf
    @id_shelf uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    BEGIN TRANSACTION;
    DELETE FROM dbo.repl_stock_stels_shelf_materials WHERE id_shelf = @id_shelf;
    DELETE FROM dbo.repl_stock_stels_shelf WHERE id_shelf = @id_shelf;
    COMMIT TRANSACTION;
END
GO
-- The map of a rack as a page: its name and a table of its shelves, top shelf first, with the number of
-- materials on each. Names are written with the page's special characters escaped.
IF OBJECT_ID(N'dbo.fnsys_stock_htmlText') IS NOT NULL
    DROP FUNCTION dbo.fnsys_stock_htmlText
GO
CREATE FUNCTION dbo.fnsys_stock_htmlText (@text nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN REPLACE(REPLACE(REPLACE(REPLACE(ISNULL(@text, N''), N'&', N'&amp;'), N'<', N'&lt;'), N'>', N'&gt;'),
                   N'"', N'&quot;');
END
GO
IF OBJECT_ID(N'dbo.pr_HTML_StellMap') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_StellMap
GO
CREATE PROCEDURE dbo.pr_HTML_StellMap
    @id_stell uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @name nvarchar(400);
    DECLARE @rows nvarchar(max);
    SELECT @name = N'Стеллаж ' + ISNULL(CAST(PosNomber AS nvarchar(20)), N'') + N' ' + dbo.fnsys_stock_htmlText(Name_stockStel)
    FROM dbo.repl_stock_stels WHERE id_stockStel = @id_stell AND idglobal_clinic = @idglobal_clinic;
    SET @rows = N'';
    SELECT @rows = @rows + N'<tr><td>' + ISNULL(CAST(h.nomber_shelf AS nvarchar(20)), N'') + N'</td><td>'
                   + dbo.fnsys_stock_htmlText(h.name_shelf) + N'</td><td>'
                   + CAST((SELECT COUNT(*) FROM dbo.repl_stock_stels_shelf_materials m WHERE m.id_shelf = h.id_shelf)
                          AS nvarchar(20)) + N'</td></tr>'
    FROM dbo.repl_stock_stels_shelf h
    WHERE h.id_stockStel = @id_stell
    ORDER BY h.nomber_shelf DESC;
    SELECT CASE WHEN @name IS NULL THEN N''
                ELSE N'<html><body><h2>' + @name + N'</h2><table border="1"><tr><th>Полка</th><th>Название</th>'
                     + N'<th>Материалов</th></tr>' + @rows + N'</table></body></html>' END AS html;
END
GO
-- The suppliers of a clinic by name (a supplier with no clinic is this database's).
IF OBJECT_ID(N'dbo.prsys_stock_ListOfPostav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListOfPostav
GO
CREATE PROCEDURE dbo.prsys_stock_ListOfPostav
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.ID_POSTAV AS id_postav, p.gl_id_postav, COALESCE(p.idglobal_Clinic, dbo.getClinicID()) AS idglobal_Clinic,
           p.N_POSTAV, p.N_POSTAV_L, p.INN, p.KPP, p.AdressUr
    FROM dbo.AA_D_POSTAVLIST p
    WHERE COALESCE(p.idglobal_Clinic, dbo.getClinicID()) = @idglobal_Clinic
    ORDER BY p.N_POSTAV;
END
GO
-- A supplier as its editor reads it (no row for a new key: the record's layout).
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_repl_AA_D_POSTAVLIST_ForInsEdit') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_repl_AA_D_POSTAVLIST_ForInsEdit
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_repl_AA_D_POSTAVLIST_ForInsEdit
    @idglobal_Clinic uniqueidentifier,
    @gl_id_postav uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.gl_id_postav, COALESCE(p.idglobal_Clinic, dbo.getClinicID()) AS idglobal_Clinic, p.N_POSTAV, p.N_POSTAV_L,
           p.INN, p.KPP, p.AdressUr
    FROM dbo.AA_D_POSTAVLIST p
    WHERE p.gl_id_postav = @gl_id_postav AND COALESCE(p.idglobal_Clinic, dbo.getClinicID()) = @idglobal_Clinic;
END
GO
-- A new supplier gets the next number of the suppliers.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_D_POSTAVLIST') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_POSTAVLIST
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_D_POSTAVLIST
    @gl_id_postav uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @N_POSTAV nvarchar(250),
    @N_POSTAV_L nvarchar(500),
    @INN nvarchar(20),
    @KPP nvarchar(20),
    @AdressUr nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL
    BEGIN
        RAISERROR(N'Не указана клиника поставщика', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_D_POSTAVLIST (ID_POSTAV, gl_id_postav, idglobal_Clinic, N_POSTAV, N_POSTAV_L, INN, KPP, AdressUr)
    SELECT ISNULL(MAX(ID_POSTAV), 0) + 1, @gl_id_postav, @idglobal_Clinic, @N_POSTAV, @N_POSTAV_L, @INN, @KPP, @AdressUr
    FROM dbo.AA_D_POSTAVLIST;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_D_POSTAVLIST') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_POSTAVLIST
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_D_POSTAVLIST
    @gl_id_postav uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @N_POSTAV nvarchar(250),
    @N_POSTAV_L nvarchar(500),
    @INN nvarchar(20),
    @KPP nvarchar(20),
    @AdressUr nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_D_POSTAVLIST
    SET N_POSTAV = @N_POSTAV, N_POSTAV_L = @N_POSTAV_L, INN = @INN, KPP = @KPP, AdressUr = @AdressUr
    WHERE gl_id_postav = @gl_id_postav AND COALESCE(idglobal_Clinic, dbo.getClinicID()) = @idglobal_Clinic;
END
GO
-- What a clinic owes a supplier: its receipts' input sums less the payments made to it.
IF OBJECT_ID(N'dbo.repl_fn_Summa_oplaty_to_postav') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_Summa_oplaty_to_postav
GO
CREATE FUNCTION dbo.repl_fn_Summa_oplaty_to_postav (@ID_POSTAV int, @idglobal_Clinic uniqueidentifier)
RETURNS money
AS
BEGIN
    RETURN ISNULL((SELECT SUM(ISNULL(m.COUNTS, 0) * ISNULL(m.PRICE_INPUT, 0))
                   FROM dbo.AA_D_STOCKDOCUMS d JOIN dbo.AA_D_MATERDOCUMS m ON m.ID_DOCUM = d.ID_DOCUM
                   WHERE d.TAG_POSTAV = @ID_POSTAV AND d.idglobal_clinic = @idglobal_Clinic AND d.TYPE_DOC = 1
                     AND d.SUBTYPE_DOC = 1), 0)
         - ISNULL((SELECT SUM(VL) FROM dbo.repl_AA_POSTAV_PAYS
                   WHERE ID_POSTAV = @ID_POSTAV AND idglobal_Clinic = @idglobal_Clinic), 0);
END
GO
-- The journal of a supplier: its receipts (ITD 1, the code of the document) and the payments to it (ITD 2,
-- the payment's key as text).
IF OBJECT_ID(N'dbo.repl_fn_ListDocuments_of_Postavshik') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_ListDocuments_of_Postavshik
GO
CREATE FUNCTION dbo.repl_fn_ListDocuments_of_Postavshik (@ID_POSTAV int, @idglobal_Clinic uniqueidentifier)
RETURNS TABLE
AS
RETURN
SELECT 1 AS ITD, d.DOCUM_CODE, d.DT, d.NB, N'Приходная накладная' AS TYPDOC, CAST(0 AS money) AS SUMMA_PAY_DEBIT,
       CAST(ISNULL((SELECT SUM(ISNULL(m.COUNTS, 0) * ISNULL(m.PRICE_INPUT, 0)) FROM dbo.AA_D_MATERDOCUMS m
                    WHERE m.ID_DOCUM = d.ID_DOCUM), 0) AS money) AS SUM_INPUT_KREDIT,
       s.N_SCLAD, d.OSNOVANIE, d.ID_PSTOCK
FROM dbo.AA_D_STOCKDOCUMS d
LEFT JOIN dbo.repl_AA_D_SCLADTREE s ON s.idglobal_clinic = d.idglobal_clinic AND s.ID_SCLAD = d.ID_PSTOCK
WHERE d.TAG_POSTAV = @ID_POSTAV AND d.idglobal_clinic = @idglobal_Clinic AND d.TYPE_DOC = 1 AND d.SUBTYPE_DOC = 1
UNION ALL
SELECT 2, CAST(p.idpays AS nvarchar(50)), p.DT, p.Nomber, N'Платеж', p.VL, CAST(0 AS money), NULL, p.OSNOVANIE, NULL
FROM dbo.repl_AA_POSTAV_PAYS p
WHERE p.ID_POSTAV = @ID_POSTAV AND p.idglobal_Clinic = @idglobal_Clinic
GO
-- A payment as its editor reads it (no row for a new key: the record's layout).
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_repl_AA_POSTAV_PAYS_ByPay') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_repl_AA_POSTAV_PAYS_ByPay
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_repl_AA_POSTAV_PAYS_ByPay
    @idglobal_Clinic uniqueidentifier,
    @idpays uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idpays, DT, VL, Nomber, OSNOVANIE, IDDoctor, idglobal_Clinic_Doctor, idglobal_Clinic, ID_POSTAV
    FROM dbo.repl_AA_POSTAV_PAYS
    WHERE idpays = @idpays;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_POSTAV_PAYS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_POSTAV_PAYS
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_POSTAV_PAYS
    @idpays uniqueidentifier,
    @DT datetime,
    @VL money,
    @Nomber nvarchar(50),
    @OSNOVANIE nvarchar(250),
    @IDDoctor int,
    @idglobal_Clinic_Doctor uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @ID_POSTAV int
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL OR @ID_POSTAV IS NULL
    BEGIN
        RAISERROR(N'Не указан поставщик платежа', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.repl_AA_POSTAV_PAYS (idpays, DT, VL, Nomber, OSNOVANIE, IDDoctor, idglobal_Clinic_Doctor,
                                         idglobal_Clinic, ID_POSTAV)
    VALUES (@idpays, @DT, @VL, @Nomber, @OSNOVANIE, @IDDoctor, @idglobal_Clinic_Doctor, @idglobal_Clinic, @ID_POSTAV);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_POSTAV_PAYS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_POSTAV_PAYS
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_POSTAV_PAYS
    @idpays uniqueidentifier,
    @DT datetime,
    @VL money,
    @Nomber nvarchar(50),
    @OSNOVANIE nvarchar(250),
    @IDDoctor int,
    @idglobal_Clinic_Doctor uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @ID_POSTAV int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_POSTAV_PAYS
    SET DT = @DT, VL = @VL, Nomber = @Nomber, OSNOVANIE = @OSNOVANIE, IDDoctor = @IDDoctor,
        idglobal_Clinic_Doctor = @idglobal_Clinic_Doctor
    WHERE idpays = @idpays AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- The units of measure as the stock module writes them: a new unit gets the next number of the units; a
-- unit keeps its key. A unit is deleted only when no unit hangs under it and no material, combination or
-- document line uses it.
IF OBJECT_ID(N'dbo.prsys_tab_repl_AA_D_EDISMLIST_ins') IS NOT NULL
    DROP PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_ins
GO
CREATE PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_ins
    @N_E nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @ID_PARENTE int,
    @KT float
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL OR @idglobal_Clinic <> dbo.getClinicID()
    BEGIN
        RAISERROR(N'Единицы измерения другой клиники здесь не записываются', 16, 1);
        RETURN;
    END
    IF ISNULL(@ID_PARENTE, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST WHERE ID_E = @ID_PARENTE)
    BEGIN
        RAISERROR(N'Нет такой родительской единицы измерения', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT)
    SELECT ISNULL(MAX(ID_E), 0) + 1, @N_E, ISNULL(@ID_PARENTE, 0), ISNULL(@KT, 1) FROM dbo.AA_D_EDISMLIST;
END
GO
IF OBJECT_ID(N'dbo.prsys_tab_repl_AA_D_EDISMLIST_upd') IS NOT NULL
    DROP PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_upd
GO
CREATE PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_upd
    @idglobal_Clinic uniqueidentifier,
    @id_e int,
    @N_E nvarchar(50),
    @ID_PARENTE int,
    @KT float
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL OR @idglobal_Clinic <> dbo.getClinicID()
    BEGIN
        RAISERROR(N'Единицы измерения другой клиники здесь не записываются', 16, 1);
        RETURN;
    END
    IF ISNULL(@ID_PARENTE, 0) = @id_e
    BEGIN
        RAISERROR(N'Единица измерения не может входить сама в себя', 16, 1);
        RETURN;
    END
    UPDATE dbo.AA_D_EDISMLIST SET N_EDISM = @N_E, ID_PARENTE = ISNULL(@ID_PARENTE, 0), KT = @KT WHERE ID_E = @id_e;
END
GO
IF OBJECT_ID(N'dbo.prsys_tab_repl_AA_D_EDISMLIST_del') IS NOT NULL
    DROP PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_del
GO
CREATE PROCEDURE dbo.prsys_tab_repl_AA_D_EDISMLIST_del
    @idglobal_Clinic uniqueidentifier,
    @ID_EDISM int
AS
BEGIN
    SET NOCOUNT ON;
    IF @idglobal_Clinic IS NULL OR @idglobal_Clinic <> dbo.getClinicID()
    BEGIN
        RAISERROR(N'Единицы измерения другой клиники здесь не удаляются', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_D_EDISMLIST WHERE ID_PARENTE = @ID_EDISM AND ID_E <> @ID_EDISM)
    BEGIN
        RAISERROR(N'В единицу измерения входят другие единицы: её нельзя удалить', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE ID_EDISM = @ID_EDISM)
       OR EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_EDISM = @ID_EDISM)
       OR EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS WHERE ID_EDISM = @ID_EDISM)
    BEGIN
        RAISERROR(N'Единица измерения используется: её нельзя удалить', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.AA_D_EDISMLIST WHERE ID_E = @ID_EDISM;
END
GO
-- An XML text handed to a procedure by its id is taken: its row is stamped and the text is kept until the
-- procedure that reads it removes it.
IF OBJECT_ID(N'dbo.prsys_tmp_updateProcXML') IS NOT NULL
    DROP PROCEDURE dbo.prsys_tmp_updateProcXML
GO
CREATE PROCEDURE dbo.prsys_tmp_updateProcXML
    @idproc uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.tmpsys_xmlProcs WHERE idproc = @idproc)
    BEGIN
        RAISERROR(N'Текст XML не найден', 16, 1);
        RETURN;
    END
    UPDATE dbo.tmpsys_xmlProcs SET dtupdate = GETDATE() WHERE idproc = @idproc;
END
GO
