-- The clinic a material's price-list row belongs to, as the services' rows have it.
IF COL_LENGTH('dbo.SVC_MATERIALS', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD idglobal_clinic uniqueidentifier NULL
GO
-- The service rows of every clinic, one row per service and clinic: the price list's table under the
-- name the clinic modules read and write it by.
IF OBJECT_ID(N'dbo.repl_svc_services') IS NULL
    CREATE SYNONYM dbo.repl_svc_services FOR dbo.SVC_SERVICES
GO
