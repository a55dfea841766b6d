-- The stock documents' prints and exports (db/schema/2380_stock_prints.sql): a text made safe for XML and
-- HTML, the HTML page of a document with its sale prices and margins, the daily movement summaries, the
-- rests of a stock and a document as XML, the receipts' export for the accounting program and the page
-- the clinic web service prints a document by.

-- The text with &, <, >, " and ' written as entities (NULL as an empty text).
IF OBJECT_ID(N'dbo.fn_xml_text') IS NOT NULL
    DROP FUNCTION dbo.fn_xml_text
GO
CREATE FUNCTION dbo.fn_xml_text (@s nvarchar(max))
RETURNS nvarchar(max)
AS
BEGIN
    RETURN REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(ISNULL(@s, N''), N'&', N'&amp;'), N'<', N'&lt;'), N'>', N'&gt;'),
                   N'"', N'&quot;'), N'''', N'&apos;');
END
GO
-- A number as text with a point and no exponent (NULL as an empty text).
IF OBJECT_ID(N'dbo.fn_xml_number') IS NOT NULL
    DROP FUNCTION dbo.fn_xml_number
GO
CREATE FUNCTION dbo.fn_xml_number (@v float)
RETURNS nvarchar(60)
AS
BEGIN
    IF @v IS NULL
        RETURN N'';
    RETURN CAST(CAST(ROUND(@v, 4) AS decimal(19, 4)) AS nvarchar(60));
END
GO
-- The HTML page of a stock document: its header and lines with the input price, the sale price and the
-- margin (the sale price less the input price); one row, one column.
IF OBJECT_ID(N'dbo.pr_HTML_StockDocument') IS NOT NULL
    DROP PROCEDURE dbo.pr_HTML_StockDocument
GO
CREATE PROCEDURE dbo.pr_HTML_StockDocument
    @docum_Code nvarchar(150),
    @idglobal_clinic uniqueidentifier,
    @idCategorPrice uniqueidentifier,
    @idVariantPrices int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id int;
    DECLARE @nb nvarchar(50);
    DECLARE @dt datetime;
    SELECT @id = ID_DOCUM, @nb = NB, @dt = DT FROM dbo.AA_D_STOCKDOCUMS
    WHERE DOCUM_CODE = @docum_Code AND idglobal_clinic = @idglobal_clinic;
    DECLARE @html nvarchar(max) = N'<html><head><meta charset="utf-8"></head><body>';
    IF @id IS NULL
    BEGIN
        SELECT @html + N'<p>Документ не найден</p></body></html>' AS html;
        RETURN;
    END
    SET @html = @html + N'<h2>Документ № ' + dbo.fn_xml_text(@nb) + N' от ' + CONVERT(nvarchar(10), @dt, 104) +
                N'</h2><table border="1"><tr><th>Материал</th><th>Ед.</th><th>Кол-во</th><th>Цена входная</th>' +
                N'<th>Цена отпускная</th><th>Маржа</th></tr>';
    DECLARE @lines TABLE (n int IDENTITY(1, 1), nm nvarchar(300), ne nvarchar(50), cnt float, pin money, pout money);
    INSERT INTO @lines (nm, ne, cnt, pin, pout)
    SELECT ISNULL(m.NameMaterial, m.NAME_MATERIAL), e.N_EDISM, l.COUNTS, l.PRICE_INPUT, l.price_output
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE l.ID_DOCUM = @id
    ORDER BY l.ID_POSITION;
    DECLARE @i int = 1;
    DECLARE @count int = (SELECT COUNT(*) FROM @lines);
    WHILE @i <= @count
    BEGIN
        SELECT @html = @html + N'<tr><td>' + dbo.fn_xml_text(nm) + N'</td><td>' + dbo.fn_xml_text(ne) + N'</td><td>' +
                       dbo.fn_xml_number(cnt) + N'</td><td>' + dbo.fn_xml_number(pin) + N'</td><td>' +
                       dbo.fn_xml_number(pout) + N'</td><td>' +
                       CASE WHEN pout IS NULL THEN N'' ELSE dbo.fn_xml_number(pout - ISNULL(pin, 0)) END + N'</td></tr>'
        FROM @lines WHERE n = @i;
        SET @i = @i + 1;
    END
    SELECT @html + N'</table></body></html>' AS html;
END
GO
-- The daily movement of the stocks from @dtbeg to @dtend: the days of the range are counted again from
-- the documents' lines (receipts in, expenses out).
IF OBJECT_ID(N'dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove') IS NOT NULL
    DROP PROCEDURE dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove
GO
CREATE PROCEDURE dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove
    @dtbeg datetime,
    @dtend datetime
AS
BEGIN
    SET NOCOUNT ON;
    IF @dtbeg IS NULL OR @dtend IS NULL OR @dtend < @dtbeg
    BEGIN
        RAISERROR(N'Неверный диапазон дат', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_STOCKMOOVE_DAYS
    WHERE DT >= DATEADD(day, DATEDIFF(day, 0, @dtbeg), 0) AND DT <= @dtend;
    INSERT INTO dbo.AA_F_STOCKMOOVE_DAYS (DT, idglobal_clinic, ID_PSTOCK, ID_SVC_MATERIALS, ID_EDISM, COUNT_IN, COUNT_OUT)
    SELECT DATEADD(day, DATEDIFF(day, 0, d.DT), 0), d.idglobal_clinic, l.ID_PSTOCK, l.ID_SVC_MATERIALS, l.ID_EDISM,
           SUM(CASE WHEN d.TYPE_DOC = 1 THEN ISNULL(l.COUNTS, 0) ELSE 0 END),
           SUM(CASE WHEN d.TYPE_DOC = 2 THEN ISNULL(l.COUNTS, 0) ELSE 0 END)
    FROM dbo.AA_D_MATERDOCUMS l
    INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = l.ID_DOCUM
    WHERE d.DT >= DATEADD(day, DATEDIFF(day, 0, @dtbeg), 0) AND d.DT <= @dtend
    GROUP BY DATEADD(day, DATEDIFF(day, 0, d.DT), 0), d.idglobal_clinic, l.ID_PSTOCK, l.ID_SVC_MATERIALS, l.ID_EDISM;
    COMMIT;
END
GO
-- The daily movement of the stocks over every document's day.
IF OBJECT_ID(N'dbo.pr_Calc_Alldays_stock_materials_moove') IS NOT NULL
    DROP PROCEDURE dbo.pr_Calc_Alldays_stock_materials_moove
GO
CREATE PROCEDURE dbo.pr_Calc_Alldays_stock_materials_moove
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @dtbeg datetime;
    DECLARE @dtend datetime;
    SELECT @dtbeg = MIN(DT), @dtend = MAX(DT) FROM dbo.AA_D_STOCKDOCUMS;
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_F_STOCKMOOVE_DAYS;
    COMMIT;
    IF @dtbeg IS NOT NULL
        EXEC dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove @dtbeg, @dtend;
END
GO
-- The rests of a stock of a clinic as one XML text: each receipt position with a rest.
IF OBJECT_ID(N'dbo.fn_xml_reststock') IS NOT NULL
    DROP FUNCTION dbo.fn_xml_reststock
GO
CREATE FUNCTION dbo.fn_xml_reststock (@idstock int, @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @xml nvarchar(max) = N'<?xml version="1.0" encoding="UTF-8"?><rests idstock="' +
                                 CAST(@idstock AS nvarchar(20)) + N'" idglobal_clinic="' +
                                 CAST(@idglobal_clinic AS nvarchar(36)) + N'">';
    DECLARE @r TABLE (n int IDENTITY(1, 1), idp int, code nvarchar(100), nm nvarchar(300), ne nvarchar(50), cnt float,
                      price money, sn nvarchar(50), docum nvarchar(50));
    INSERT INTO @r (idp, code, nm, ne, cnt, price, sn, docum)
    SELECT IDP, CodeMaterial, NameMaterial, NMAX, CMAX, PRICE_INPUT, SN, DOCUM_CODE FROM dbo.VV_MK_STOCKRESTSEE
    WHERE ID_PSTOCK = @idstock AND idglobal_clinic = @idglobal_clinic
    ORDER BY NameMaterial, IDP;
    DECLARE @i int = 1;
    DECLARE @count int = (SELECT COUNT(*) FROM @r);
    WHILE @i <= @count
    BEGIN
        SELECT @xml = @xml + N'<rest idposition="' + CAST(idp AS nvarchar(20)) + N'" code="' + dbo.fn_xml_text(code) +
                      N'" name="' + dbo.fn_xml_text(nm) + N'" unit="' + dbo.fn_xml_text(ne) + N'" count="' +
                      dbo.fn_xml_number(cnt) + N'" price="' + dbo.fn_xml_number(price) + N'" sn="' +
                      dbo.fn_xml_text(sn) + N'" docum_code="' + dbo.fn_xml_text(docum) + N'"/>'
        FROM @r WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN @xml + N'</rests>';
END
GO
-- A stock document of a clinic as one XML text (the stock's own exchange format): the header and its
-- lines; the e-invoice import's mode 1 reads it back.
IF OBJECT_ID(N'dbo.fn_xml_stock_document') IS NOT NULL
    DROP FUNCTION dbo.fn_xml_stock_document
GO
CREATE FUNCTION dbo.fn_xml_stock_document (@docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @id int;
    DECLARE @xml nvarchar(max);
    SELECT @id = d.ID_DOCUM,
           @xml = N'<?xml version="1.0" encoding="UTF-8"?><stockdocument docum_code="' + dbo.fn_xml_text(d.DOCUM_CODE) +
                  N'" nb="' + dbo.fn_xml_text(d.NB) + N'" dt="' + CONVERT(nvarchar(10), d.DT, 104) + N'" type_doc="' +
                  CAST(ISNULL(d.TYPE_DOC, 0) AS nvarchar(10)) + N'" subtype_doc="' +
                  CAST(ISNULL(d.SUBTYPE_DOC, 0) AS nvarchar(10)) + N'" supplier="' + dbo.fn_xml_text(p.N_POSTAV) +
                  N'" inn="' + dbo.fn_xml_text(p.INN) + N'" kpp="' + dbo.fn_xml_text(p.KPP) + N'">'
    FROM dbo.AA_D_STOCKDOCUMS d
    LEFT JOIN dbo.AA_D_POSTAVLIST p ON p.ID_POSTAV = d.TAG_POSTAV
    WHERE d.DOCUM_CODE = @docum_code AND d.idglobal_clinic = @idglobal_clinic;
    IF @id IS NULL
        RETURN NULL;
    DECLARE @l TABLE (n int IDENTITY(1, 1), nm nvarchar(300), ne nvarchar(50), cnt float, price money, tax float,
                      sn nvarchar(50), gtin nvarchar(50), code nvarchar(100));
    INSERT INTO @l (nm, ne, cnt, price, tax, sn, gtin, code)
    SELECT ISNULL(m.NameMaterial, m.NAME_MATERIAL), e.N_EDISM, l.COUNTS, l.PRICE_INPUT, l.VALUE_TAX, l.SN, l.gtin,
           l.product_code
    FROM dbo.AA_D_MATERDOCUMS l
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE l.ID_DOCUM = @id
    ORDER BY l.ID_POSITION;
    DECLARE @i int = 1;
    DECLARE @count int = (SELECT COUNT(*) FROM @l);
    WHILE @i <= @count
    BEGIN
        SELECT @xml = @xml + N'<line n="' + CAST(n AS nvarchar(10)) + N'" name="' + dbo.fn_xml_text(nm) + N'" unit="' +
                      dbo.fn_xml_text(ne) + N'" count="' + dbo.fn_xml_number(cnt) + N'" price="' +
                      dbo.fn_xml_number(price) + N'" tax="' + dbo.fn_xml_number(tax) + N'" sum="' +
                      dbo.fn_xml_number(ISNULL(cnt, 0) * ISNULL(price, 0)) + N'" sn="' + dbo.fn_xml_text(sn) +
                      N'" gtin="' + dbo.fn_xml_text(gtin) + N'" product_code="' + dbo.fn_xml_text(code) + N'"/>'
        FROM @l WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN @xml + N'</stockdocument>';
END
GO
-- The columns of the receipts' export: the title and the field of each, in order.
IF OBJECT_ID(N'dbo.prsys_ExportFor1c_StockNakald') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ExportFor1c_StockNakald
GO
CREATE PROCEDURE dbo.prsys_ExportFor1c_StockNakald
AS
BEGIN
    SET NOCOUNT ON;
    SELECT npp, namePos, ISNULL(NameField, N'') AS NameField FROM dbo.cfg_ExportFor1c_StockNakald ORDER BY npp;
END
GO
-- The lines of the receipts from suppliers of a clinic dated in the period, one row a line, in date,
-- document and line order.
IF OBJECT_ID(N'dbo.prsys_ExportFo1C_Materials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ExportFo1C_Materials
GO
CREATE PROCEDURE dbo.prsys_ExportFo1C_Materials
    @dtbeg datetime,
    @dtend datetime,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CONVERT(nvarchar(10), d.DT, 104) AS DT, d.NB, d.DOCUM_CODE, p.N_POSTAV AS NAMEPOSTAV, p.INN,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS N_E, l.COUNTS, l.PRICE_INPUT,
           CAST(ISNULL(l.COUNTS, 0) * ISNULL(l.PRICE_INPUT, 0) AS money) AS SUMMA, l.VALUE_TAX
    FROM dbo.AA_D_STOCKDOCUMS d
    INNER JOIN dbo.AA_D_MATERDOCUMS l ON l.ID_DOCUM = d.ID_DOCUM
    LEFT JOIN dbo.AA_D_POSTAVLIST p ON p.ID_POSTAV = d.TAG_POSTAV
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = l.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = l.ID_EDISM
    WHERE d.TYPE_DOC = 1 AND d.SUBTYPE_DOC = 1 AND d.idglobal_clinic = @idglobal_clinic
      AND d.DT >= @dtbeg AND d.DT <= @dtend
    ORDER BY d.DT, d.ID_DOCUM, l.ID_POSITION;
END
GO
-- What the clinic web service prints a stock document by: its header and the number of its lines.
IF OBJECT_ID(N'dbo.prsys_websvc_stockDocumentPrint') IS NOT NULL
    DROP PROCEDURE dbo.prsys_websvc_stockDocumentPrint
GO
CREATE PROCEDURE dbo.prsys_websvc_stockDocumentPrint
    @gl_id_docum uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.NB, CONVERT(nvarchar(10), d.DT, 104) AS DT, d.DOCUM_CODE,
           (SELECT COUNT(*) FROM dbo.AA_D_MATERDOCUMS l WHERE l.ID_DOCUM = d.ID_DOCUM) AS count_positions
    FROM dbo.AA_D_STOCKDOCUMS d WHERE d.gl_ID_DOCUM = @gl_id_docum;
END
GO
