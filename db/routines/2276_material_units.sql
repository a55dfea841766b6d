-- The price changes of this database's clinic, as a clinic's own database keeps them: the rows of the
-- central table whose clinic is the database's (dbo.getClinicID()).
IF OBJECT_ID(N'dbo.svc_material_hist_price', N'V') IS NOT NULL
    DROP VIEW dbo.svc_material_hist_price
GO
CREATE VIEW dbo.svc_material_hist_price
AS
SELECT h.id_hist, h.idglobal_Clinic, h.id_svc_materials_comb, h.idCategor, h.dtprice, h.pricevalold, h.pricevalnew
FROM dbo.repl_svc_material_hist_price h
WHERE h.idglobal_Clinic = dbo.getClinicID()
GO
