-- The name history of a material in a clinic, oldest first; the sales of a material to clients by month
-- of the bills' dates within a period (the month as its first day, its text "yyyy-mm", the count sold).
IF OBJECT_ID(N'dbo.prsys_history_nameMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_history_nameMaterial
GO
CREATE PROCEDURE dbo.prsys_history_nameMaterial
    @id_svc_material int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT DT, NameMaterial, CAST(ISNULL(isMarking, 0) AS bit) AS isMarking
    FROM dbo.SVC_MATERIALS_HISTORY
    WHERE ID_SVC_MATERIALS = @id_svc_material AND idglobal_clinic = @idglobal_Clinic
    ORDER BY DT, id_hist;
END
GO
IF OBJECT_ID(N'dbo.prcfgmat_seeMAterialsSailHistory') IS NOT NULL
    DROP PROCEDURE dbo.prcfgmat_seeMAterialsSailHistory
GO
CREATE PROCEDURE dbo.prcfgmat_seeMAterialsSailHistory
    @dtbeg datetime,
    @dtend datetime,
    @id_material int,
    @id_edism int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(CONVERT(varchar(7), b.DATE_BILL, 120) + '-01' AS datetime) AS month_begin,
           CONVERT(varchar(7), b.DATE_BILL, 120) AS month_name,
           SUM(ISNULL(m.COUNTS, 0)) AS counts
    FROM dbo.AA_AA_CLIENT_MATERIALS m
    INNER JOIN dbo.AA_B_BILL b ON b.DOCUM_CODE = m.docum_code
    WHERE m.ID_SVC_MATERIALS = @id_material
      AND CAST(b.DATE_BILL AS date) >= CAST(@dtbeg AS date) AND CAST(b.DATE_BILL AS date) <= CAST(@dtend AS date)
    GROUP BY CONVERT(varchar(7), b.DATE_BILL, 120)
    ORDER BY CONVERT(varchar(7), b.DATE_BILL, 120);
END
GO
