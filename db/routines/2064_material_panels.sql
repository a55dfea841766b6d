-- The panels of a material in the catalogue: its barcodes by unit (read, one row, written through the table
-- procedures of repl_SCodeMaterials, deleted), the units of its links, the services whose norms consume it,
-- its rests on the clinic's stocks, and the material names that occur more than once.
IF OBJECT_ID(N'dbo.prsys_stock_ListShtrihCodesOfMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListShtrihCodesOfMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_ListShtrihCodesOfMaterials
    @idglobal_Clinic uniqueidentifier, @id_svc_materials int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.id_SCode, s.idglobal_Clinic, s.id_svc_materials, s.id_edism, e.N_EDISM AS N_E, s.S_Code, s.idCodeUni
    FROM dbo.repl_SCodeMaterials s
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = s.id_edism
    WHERE s.idglobal_Clinic = @idglobal_Clinic AND s.id_svc_materials = @id_svc_materials
    ORDER BY e.N_EDISM, s.S_Code;
END
GO
-- The units in which the material has links in the clinic.
IF OBJECT_ID(N'dbo.prsys_stock_listEdismOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_listEdismOfMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_listEdismOfMaterial
    @id_svc_materials int, @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DISTINCT c.ID_EDISM AS id_edism, e.N_EDISM AS N_E
    FROM dbo.SVC_MATERIAL_COMB c
    INNER JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = c.ID_EDISM
    WHERE c.ID_SVC_MATERIALS = @id_svc_materials AND c.idglobal_Clinic = @idglobal_Clinic
    ORDER BY e.N_EDISM;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_sel_SCodeMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_sel_SCodeMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_sel_SCodeMaterials
    @idglobal_Clinic uniqueidentifier, @id_SCode uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code, idCodeUni
    FROM dbo.repl_SCodeMaterials
    WHERE id_SCode = @id_SCode AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_SCodeMaterials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_SCodeMaterials
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_SCodeMaterials
    @id_SCode uniqueidentifier, @idglobal_Clinic uniqueidentifier, @id_svc_materials int, @id_edism int,
    @S_Code nvarchar(100), @idCodeUni uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code, idCodeUni)
    VALUES (@id_SCode, @idglobal_Clinic, @id_svc_materials, @id_edism, @S_Code, @idCodeUni);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_SCodeMaterials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_SCodeMaterials
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_SCodeMaterials
    @id_SCode uniqueidentifier, @idglobal_Clinic uniqueidentifier, @id_svc_materials int, @id_edism int,
    @S_Code nvarchar(100), @idCodeUni uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_SCodeMaterials
    SET idglobal_Clinic = @idglobal_Clinic, id_svc_materials = @id_svc_materials, id_edism = @id_edism, S_Code = @S_Code,
        idCodeUni = @idCodeUni
    WHERE id_SCode = @id_SCode;
END
GO
IF OBJECT_ID(N'dbo.prsys_stock_del_SCodeMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_del_SCodeMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_del_SCodeMaterials
    @idglobal_Clinic uniqueidentifier, @id_SCode uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_SCodeMaterials WHERE id_SCode = @id_SCode AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- The services whose consumption norms take the material in the unit (any unit for 0).
IF OBJECT_ID(N'dbo.repl_pr_tab_services_have_material') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_tab_services_have_material
GO
CREATE PROCEDURE dbo.repl_pr_tab_services_have_material
    @idglobal_Clinic uniqueidentifier, @id_svc_materials int, @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DISTINCT s.ID_SVC_SERVICES, s.CodeServicesFull, ISNULL(s.NameServices, s.NAME_SERVICE) AS NameServices,
           ISNULL(g.NameServices, g.NAME_SERVICE) AS NameGroup
    FROM dbo.SVC_MaterialConsumptionRate r
    INNER JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    INNER JOIN dbo.SVC_SERVICES s ON s.ID_SVC_SERVICES = r.ID_SVC_SERVICES
    LEFT JOIN dbo.SVC_SERVICES g ON g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P
    WHERE c.ID_SVC_MATERIALS = @id_svc_materials AND (ISNULL(@id_edism, 0) = 0 OR c.ID_EDISM = @id_edism)
      AND (s.idglobal_clinic IS NULL OR s.idglobal_clinic = @idglobal_Clinic)
    ORDER BY 3;
END
GO
-- The rests of the material in the unit on the clinic's stocks (one stock, or all for NULL).
IF OBJECT_ID(N'dbo.prsys_stock_restOfMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_restOfMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_restOfMaterial
    @idglobal_clinic uniqueidentifier, @id_stock int, @id_svc_materials int, @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.ID_SCLAD AS id_stock, MAX(t.N_SCLAD) AS NameStock, SUM(ISNULL(p.REST, 0)) AS CMAX
    FROM dbo.AA_D_MATERDOCUMS p
    INNER JOIN dbo.repl_AA_D_SCLADTREE t ON t.ID_SCLAD = p.ID_PSTOCK AND t.idglobal_clinic = @idglobal_clinic
    WHERE p.ID_SVC_MATERIALS = @id_svc_materials AND p.ID_EDISM = @id_edism
      AND (@id_stock IS NULL OR p.ID_PSTOCK = @id_stock)
    GROUP BY t.ID_SCLAD
    ORDER BY 2;
END
GO
-- The names of the clinic's materials that more than one material carries.
IF OBJECT_ID(N'dbo.prsys_stock_materials_SeeDoublesByName') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_materials_SeeDoublesByName
GO
CREATE PROCEDURE dbo.prsys_stock_materials_SeeDoublesByName
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(NameMaterial, NAME_MATERIAL) AS NameMaterial, COUNT(*) AS cnt
    FROM dbo.SVC_MATERIALS
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(Kind, 1) = 1
    GROUP BY ISNULL(NameMaterial, NAME_MATERIAL)
    HAVING COUNT(*) > 1
    ORDER BY 1;
END
GO
