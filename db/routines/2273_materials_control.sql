-- The control of materials to write off: the materials of visit documents of a period still to write off
-- the stocks, the rests of one material on the stocks, and the materials of a document (its linked stock
-- documents' or all of its own).
IF OBJECT_ID(N'dbo.prsys_registr_seeNonSpisMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_registr_seeNonSpisMaterials
GO
CREATE PROCEDURE dbo.prsys_registr_seeNonSpisMaterials @dtbeg datetime, @dtend datetime, @isSeeApteka bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT h.DatDoc, s.NAME_MATERIAL AS NameMaterial, e.N_EDISM AS N_E, m.COUNTS AS real_Count,
           m.DELTA_COUNT AS Delta_Count,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_F_REALOST r WHERE r.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
                                  AND r.OST_MIN > 0) THEN 1 ELSE 0 END AS bit) AS isOnStocks,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_D_STOCKDOCUMS d WHERE d.DOCUM_CODE = m.docum_code)
                THEN 1 ELSE 0 END AS bit) AS isHaveStockDocum,
           CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.AA_B_BILL b WHERE b.DOCUM_CODE = m.docum_code)
                THEN 1 ELSE 0 END AS bit) AS isHaveBill,
           h.IDKART AS PetID, m.docum_code AS DOCUM_CODE, m.idglobal_clinic, m.ID_SVC_MATERIALS AS id_svc_materials,
           s.ID_EDISM AS id_edism
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = m.docum_code
    LEFT JOIN dbo.Pacients p ON p.IDKART = h.IDKART
    LEFT JOIN dbo.SVC_MATERIALS s ON s.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = s.ID_EDISM
    WHERE h.DatDoc >= @dtbeg AND h.DatDoc <= @dtend AND ISNULL(m.DELTA_COUNT, 0) > 0 AND ISNULL(m.dntSpis, 0) = 0
      AND (@isSeeApteka = 1 OR ISNULL(p.isApteka, 0) = 0)
    ORDER BY h.DatDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_registr_seeNonSpisMaterialsRest') IS NOT NULL
    DROP PROCEDURE dbo.prsys_registr_seeNonSpisMaterialsRest
GO
CREATE PROCEDURE dbo.prsys_registr_seeNonSpisMaterialsRest @idglobal_clinic uniqueidentifier,
    @id_svc_material int, @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.N_SCLAD AS NameStock, r.ID_SVC_MATERIALS AS id_svc_materials, s.NAME_MATERIAL AS NameMaterial,
           emax.N_EDISM AS NameMax, r.OST_MIN / NULLIF(ISNULL(r.KOF, 1), 0) AS CMAX, emin.N_EDISM AS NameMin,
           r.OST_MIN AS CMIN
    FROM dbo.AA_F_REALOST r
    LEFT JOIN dbo.AA_D_SCLADTREE t ON t.ID_SCLAD = r.ID_PSTOCK
    LEFT JOIN dbo.SVC_MATERIALS s ON s.ID_SVC_MATERIALS = r.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST emax ON emax.ID_E = @id_edism
    LEFT JOIN dbo.AA_D_EDISMLIST emin ON emin.ID_E = r.ID_E_P
    WHERE r.ID_SVC_MATERIALS = @id_svc_material
    ORDER BY t.N_SCLAD;
END
GO
IF OBJECT_ID(N'dbo.prsys_reseption_seeStockMaterialsFromKvoDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reseption_seeStockMaterialsFromKvoDocument
GO
CREATE PROCEDURE dbo.prsys_reseption_seeStockMaterialsFromKvoDocument @tag_document nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.N_SCLAD AS NameStock, s.NAME_MATERIAL AS NameMaterial, e.N_EDISM AS NameEdism, p.COUNTS AS Counts,
           p.ID_POSITION_P AS PARENT_POS
    FROM dbo.AA_D_STOCKDOCUMS d
    JOIN dbo.AA_D_MATERDOCUMS p ON p.ID_DOCUM = d.ID_DOCUM
    LEFT JOIN dbo.AA_D_SCLADTREE t ON t.ID_SCLAD = p.ID_PSTOCK
    LEFT JOIN dbo.SVC_MATERIALS s ON s.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = p.ID_EDISM
    WHERE d.DOCUM_CODE = @tag_document AND (d.idglobal_clinic = @idglobal_Clinic OR d.idglobal_clinic IS NULL)
    ORDER BY p.ID_POSITION;
END
GO
IF OBJECT_ID(N'dbo.prsys_reseption_seeAllMaterialsFromKvoDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reseption_seeAllMaterialsFromKvoDocument
GO
CREATE PROCEDURE dbo.prsys_reseption_seeAllMaterialsFromKvoDocument @tag_document nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.NAME_MATERIAL AS NameMaterial, e.N_EDISM AS NameEdism, m.COUNTS AS REAL_COUNT
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    LEFT JOIN dbo.SVC_MATERIALS s ON s.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = s.ID_EDISM
    WHERE m.docum_code = @tag_document AND (m.idglobal_clinic = @idglobal_Clinic OR m.idglobal_clinic IS NULL)
    ORDER BY m.IND_MATERIALS;
END
GO
