-- The clinic a material's price-list row belongs to, as the services' rows have it.
IF COL_LENGTH('dbo.SVC_MATERIALS', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD idglobal_clinic uniqueidentifier NULL
GO
