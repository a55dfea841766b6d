-- Where a material lies and what came in: the shelves of the clinic's racks that hold the material (its
-- stock, the rack's position and name, the shelf's number and name), and the quantities of the material
-- in one unit received on the clinic's stocks month by month, from suppliers and from moves between
-- stocks.
IF OBJECT_ID(N'dbo.prsys_StellMapOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_StellMapOfMaterial
GO
CREATE PROCEDURE dbo.prsys_StellMapOfMaterial
    @idglobal_Clinic uniqueidentifier, @gl_id_svc_materials uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.N_SCLAD AS NameStock, r.PosNomber, r.Name_stockStel AS NameStell, s.nomber_shelf,
           s.name_shelf AS NameShelf, r.id_Stock, r.id_stockStel, s.id_shelf
    FROM dbo.repl_stock_stels_shelf_materials m
    INNER JOIN dbo.repl_stock_stels_shelf s ON s.id_shelf = m.id_shelf
    INNER JOIN dbo.repl_stock_stels r ON r.id_stockStel = s.id_stockStel
    LEFT JOIN dbo.repl_AA_D_SCLADTREE t ON t.idglobal_clinic = r.idglobal_clinic AND t.ID_SCLAD = r.id_Stock
    WHERE m.gl_id_svc_materials = @gl_id_svc_materials AND r.idglobal_clinic = @idglobal_Clinic
    ORDER BY t.N_SCLAD, r.PosNomber, s.nomber_shelf;
END
GO
-- Receipt documents (TYPE_DOC 1) of kind 1 come from suppliers, of kind 2 from moves between stocks; a
-- month is the calendar month of the document's date, shown as "mm.yyyy", oldest first.
IF OBJECT_ID(N'dbo.prsys_stock_monthHistoryOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_monthHistoryOfMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_monthHistoryOfMaterial
    @idglobal_Clinic uniqueidentifier, @id_svc_materials int, @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT RIGHT('0' + CAST(MONTH(d.DT) AS varchar(2)), 2) + '.' + CAST(YEAR(d.DT) AS varchar(4)) AS MonthYear,
           SUM(CASE WHEN d.SUBTYPE_DOC = 1 THEN ISNULL(p.COUNTS, 0) ELSE 0 END) AS CountFromSuppliers,
           SUM(CASE WHEN d.SUBTYPE_DOC = 2 THEN ISNULL(p.COUNTS, 0) ELSE 0 END) AS CountFromMoves
    FROM dbo.AA_D_MATERDOCUMS p
    INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.DOCUM_CODE = p.DOCUM_CODE
    WHERE d.TYPE_DOC = 1 AND d.SUBTYPE_DOC IN (1, 2) AND d.idglobal_clinic = @idglobal_Clinic
      AND p.ID_SVC_MATERIALS = @id_svc_materials AND p.ID_EDISM = @id_edism
    GROUP BY YEAR(d.DT), MONTH(d.DT)
    ORDER BY YEAR(d.DT), MONTH(d.DT);
END
GO
