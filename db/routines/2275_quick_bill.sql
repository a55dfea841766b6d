-- The reception's quick bill: the price list's services or the materials with their units and prices
-- found by a text, the lines of a printed scratch bill and its HTML page.
IF OBJECT_ID(N'dbo.prsys_reception_seePrices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_seePrices
GO
-- Rows whose code begins with the text or whose name holds it; an empty text finds every row.
CREATE PROCEDURE dbo.prsys_reception_seePrices @FindStr nvarchar(150), @isService bit
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @like nvarchar(160) = N'%' + ISNULL(@FindStr, N'') + N'%';
    DECLARE @begins nvarchar(160) = ISNULL(@FindStr, N'') + N'%';
    IF @isService = 1
        SELECT s.CodeServicesFull AS CodeServices, ISNULL(s.NameServices, s.NAME_SERVICE) AS NameServices,
               CAST(NULL AS int) AS SGS1, f.namefilial AS NameFilial, ISNULL(s.PriceServices, s.PRICE) AS PriceServices,
               ISNULL(g.NameServices, g.NAME_SERVICE) AS NameServGroup, s.color_svc, CAST(ISNULL(s.see_standart, 0) AS bit) AS see_standart
        FROM dbo.SVC_SERVICES s
        LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P
        LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = s.idglobal_clinic
        WHERE (ISNULL(s.NameServices, s.NAME_SERVICE) LIKE @like OR s.CodeServicesFull LIKE @begins)
        ORDER BY 2;
    ELSE
        SELECT m.CodeMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS NameEdism,
               f.namefilial AS NameFilial, k.NameCategor, ISNULL(c.PRICE_MATERIALS, m.PRICE) AS PriceMat,
               CAST(NULL AS nvarchar(20)) AS color_svc, CAST(0 AS bit) AS see_standart
        FROM dbo.SVC_MATERIAL_COMB c
        INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
        LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = ISNULL(c.ID_EDISM, m.ID_EDISM)
        LEFT JOIN dbo.cfgmat_listCategors k ON k.idCategor = c.idCategor
        LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = ISNULL(c.idglobal_Clinic, m.idglobal_clinic)
        WHERE ISNULL(m.isClose, 0) = 0
          AND (ISNULL(m.NameMaterial, m.NAME_MATERIAL) LIKE @like OR m.CodeMaterial LIKE @begins)
        ORDER BY 2;
END
GO
IF OBJECT_ID(N'dbo.prsys_insert_tmp_my_billdata') IS NOT NULL
    DROP PROCEDURE dbo.prsys_insert_tmp_my_billdata
GO
-- One line of a scratch bill; the count keeps its fraction (1.5 units of a material).
CREATE PROCEDURE dbo.prsys_insert_tmp_my_billdata
    @id_bill uniqueidentifier,
    @NamePosition nvarchar(250),
    @NameEdism nvarchar(150),
    @CountPosition numeric(18, 3),
    @PricePosition money,
    @Procent float
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.tmp_my_billdata (id_bill, NamePosition, NameEdism, CountPosition, PricePosition, Procent)
    VALUES (@id_bill, @NamePosition, @NameEdism, @CountPosition, @PricePosition, @Procent);
END
GO
IF OBJECT_ID(N'dbo.prsys_HTML_PriceBill') IS NOT NULL
    DROP PROCEDURE dbo.prsys_HTML_PriceBill
GO
-- The page of a scratch bill: its lines with their totals (price x count less the discount) and the sum.
CREATE PROCEDURE dbo.prsys_HTML_PriceBill @id_bill uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rows nvarchar(max) = N'';
    DECLARE @total money = 0;
    SELECT @rows = @rows + N'<tr><td>' + ISNULL(NamePosition, N'') + N'</td><td>' + ISNULL(NameEdism, N'') +
                   N'</td><td>' + CONVERT(nvarchar(30), CountPosition) + N'</td><td>' +
                   CONVERT(nvarchar(30), PricePosition) + N'</td><td>' + CONVERT(nvarchar(30), ISNULL(Procent, 0)) +
                   N'</td><td>' + CONVERT(nvarchar(30), CAST(PricePosition * CountPosition * (100 - ISNULL(Procent, 0)) / 100 AS money)) +
                   N'</td></tr>',
           @total = @total + CAST(PricePosition * CountPosition * (100 - ISNULL(Procent, 0)) / 100 AS money)
    FROM dbo.tmp_my_billdata
    WHERE id_bill = @id_bill
    ORDER BY id_line;
    SELECT N'<html><head><meta charset="utf-8"><title>Счет</title></head><body><table border="1">' +
           N'<tr><th>Наименование</th><th>Ед.</th><th>Количество</th><th>Цена</th><th>% скидки</th><th>Стоимость</th></tr>' +
           @rows + N'<tr><td colspan="5">Итого:</td><td>' + CONVERT(nvarchar(30), @total) + N'</td></tr></table></body></html>'
           AS html;
END
GO
