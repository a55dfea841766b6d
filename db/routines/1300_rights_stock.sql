-- The material-unit combinations with their names (the price list's name, else the stock name), units,
-- codes and manufacturers, their place in the materials' tree, description, article and price-list
-- flag, the link's own price (else the material's), online shop flag, mark-up and period; the
-- materials of a stock document for price tags (and the empty list of a hand-made one); the price
-- history of a material-unit combination.
IF OBJECT_ID(N'dbo.VV_SVC_MATERIALS_COMB') IS NOT NULL
    DROP VIEW dbo.VV_SVC_MATERIALS_COMB
GO
CREATE VIEW dbo.VV_SVC_MATERIALS_COMB
AS
SELECT c.ID_SVC_MATERIAL_COMB AS id_svc_materials_comb, c.ID_SVC_MATERIALS,
       ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial,
       ISNULL(c.ID_EDISM, m.ID_EDISM) AS ID_EDISM, e.N_EDISM AS N_E, m.CODMAT AS codmat, m.NPROISV AS nproisv,
       m.PRICE, m.ID_SVC_MATERIALS_P, e.N_EDISM AS NameEdism, ISNULL(c.PRICE_MATERIALS, m.PRICE) AS PRICE_MATERIALS,
       m.DescrMaterial, m.ARTICUL, c.SSEE, m.Kind, m.CodeMaterial, c.isinet, c.isauto, c.pcadd, c.DTBEG, c.DTEND
FROM dbo.SVC_MATERIAL_COMB c
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = ISNULL(c.ID_EDISM, m.ID_EDISM)
GO
-- The positions of a stock document of a clinic with the price of the category (the newest change of
-- that category, else the material's list price); COUNTLABELS is the count of whole units, null where
-- the count has a fraction (the user sets it).
IF OBJECT_ID(N'dbo.prsys_stock_ListMatsForPrintEtikets') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListMatsForPrintEtikets
GO
CREATE PROCEDURE dbo.prsys_stock_ListMatsForPrintEtikets
    @DOCUM_CODE nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @idCategorPrice uniqueidentifier
AS
BEGIN
    SELECT v.NameMaterial, v.N_E,
           CAST(ISNULL((SELECT TOP 1 h.pricevalnew FROM dbo.repl_svc_material_hist_price h
                        WHERE h.idglobal_Clinic = @idglobal_Clinic AND h.id_svc_materials_comb = v.id_svc_materials_comb
                          AND h.idCategor = @idCategorPrice
                        ORDER BY h.dtprice DESC), v.PRICE) AS money) AS PRS,
           v.nproisv, v.codmat,
           CASE WHEN p.COUNTS = FLOOR(p.COUNTS) THEN CAST(p.COUNTS AS int) ELSE NULL END AS COUNTLABELS
    FROM dbo.AA_D_STOCKDOCUMS d
    INNER JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_DOCUM = d.ID_DOCUM AND p.ID_POSITION_P = 0
    INNER JOIN dbo.VV_SVC_MATERIALS_COMB v ON v.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS AND v.ID_EDISM = p.ID_EDISM
    WHERE d.DOCUM_CODE = @DOCUM_CODE AND d.idglobal_clinic = @idglobal_Clinic
    ORDER BY p.ID_POSITION
END
GO
-- The columns of the price-tag list without rows: the user fills a hand-made list.
IF OBJECT_ID(N'dbo.prsys_stock_ListMatsForPrintEtiketsEmpty') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListMatsForPrintEtiketsEmpty
GO
CREATE PROCEDURE dbo.prsys_stock_ListMatsForPrintEtiketsEmpty
    @DOCUM_CODE nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @idCategorPrice uniqueidentifier
AS
BEGIN
    SELECT CAST(NULL AS nvarchar(250)) AS NameMaterial, CAST(NULL AS nvarchar(150)) AS N_E,
           CAST(NULL AS money) AS PRS, CAST(NULL AS nvarchar(150)) AS nproisv,
           CAST(NULL AS nvarchar(150)) AS codmat, CAST(NULL AS int) AS COUNTLABELS
    WHERE 1 = 0
END
GO
-- The price changes of a material-unit combination in a clinic, newest first.
IF OBJECT_ID(N'dbo.prsys_maters_SeeHistoryPrices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_maters_SeeHistoryPrices
GO
CREATE PROCEDURE dbo.prsys_maters_SeeHistoryPrices
    @idglobal_clinic uniqueidentifier,
    @id_svc_materials_comb int
AS
BEGIN
    SELECT h.dtprice, c.NameCategor, h.pricevalold, h.pricevalnew
    FROM dbo.repl_svc_material_hist_price h
    LEFT JOIN dbo.cfgmat_listCategors c ON c.idCategor = h.idCategor
    WHERE h.idglobal_Clinic = @idglobal_clinic AND h.id_svc_materials_comb = @id_svc_materials_comb
    ORDER BY h.dtprice DESC
END
GO
