-- The fiscal tax types a service can be sold under, by the register driver's code (0 no tax, then the
-- rates and the computed rates), as a view that lists join, and for the tax type picker of the price list.
IF OBJECT_ID(N'dbo.vsys_admin_TaxTypes') IS NOT NULL
    DROP VIEW dbo.vsys_admin_TaxTypes
GO
CREATE VIEW dbo.vsys_admin_TaxTypes
AS
SELECT id_LIBFPTR_PARAM_TAX_TYPE, text_LIBFPTR_PARAM_TAX_TYPE
FROM (VALUES (0, N'Без НДС'), (1, N'НДС 0%'), (2, N'НДС отдела'), (3, N'НДС 10%'), (4, N'НДС 10/110'),
             (5, N'НДС 20%'), (6, N'НДС 20/120'), (7, N'НДС 5%'), (8, N'НДС 5/105'), (9, N'НДС 7%'),
             (10, N'НДС 7/107')) AS t (id_LIBFPTR_PARAM_TAX_TYPE, text_LIBFPTR_PARAM_TAX_TYPE)
GO
IF OBJECT_ID('dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE
GO
CREATE PROCEDURE dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_LIBFPTR_PARAM_TAX_TYPE, text_LIBFPTR_PARAM_TAX_TYPE FROM dbo.vsys_admin_TaxTypes
    ORDER BY id_LIBFPTR_PARAM_TAX_TYPE;
END
GO
