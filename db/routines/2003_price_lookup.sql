-- What the administrator's quick price look-up reads besides the price list rows of all clinics
-- (repl_svc_services, schema/2003): the material-unit combinations of all clinics, a validity check of a
-- period and the rests of the materials on the stocks.

-- 1 when the day of @dt lies within the period (an open end is no bound), else 0.
IF OBJECT_ID(N'dbo.fn_checkrealdate') IS NOT NULL
    DROP FUNCTION dbo.fn_checkrealdate
GO
CREATE FUNCTION dbo.fn_checkrealdate (@dtbeg datetime, @dtend datetime, @dt datetime)
RETURNS int
AS
BEGIN
    IF @dtbeg IS NOT NULL AND CAST(@dt AS date) < CAST(@dtbeg AS date) RETURN 0;
    IF @dtend IS NOT NULL AND CAST(@dt AS date) > CAST(@dtend AS date) RETURN 0;
    RETURN 1;
END
GO
-- The material-unit combinations with the clinic of their material.
IF OBJECT_ID(N'dbo.repl_VV_SVC_MATERIALS_COMB') IS NOT NULL
    DROP VIEW dbo.repl_VV_SVC_MATERIALS_COMB
GO
CREATE VIEW dbo.repl_VV_SVC_MATERIALS_COMB
AS
SELECT v.*, m.idglobal_clinic
FROM dbo.VV_SVC_MATERIALS_COMB v
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = v.ID_SVC_MATERIALS
GO
-- The rest of each material and unit on each stock: the sum of the rests of its incoming positions.
IF OBJECT_ID(N'dbo.V_VV_RESTMINCONTROL') IS NOT NULL
    DROP VIEW dbo.V_VV_RESTMINCONTROL
GO
CREATE VIEW dbo.V_VV_RESTMINCONTROL
AS
SELECT p.ID_PSTOCK, p.ID_SVC_MATERIALS, p.ID_EDISM AS ID_E_P,
       MAX(ISNULL(m.NameMaterial, m.NAME_MATERIAL)) AS NameMaterial, MAX(e.N_EDISM) AS NameMax,
       SUM(ISNULL(p.REST, 0)) AS CMAX
FROM dbo.AA_D_MATERDOCUMS p
INNER JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = p.ID_EDISM
GROUP BY p.ID_PSTOCK, p.ID_SVC_MATERIALS, p.ID_EDISM
GO
