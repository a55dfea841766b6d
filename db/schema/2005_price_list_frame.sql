-- The price list frame's settings: the services that the pharmacy module and the client card write
-- materials off against, one row per kind ('apteka', 'cardapteka').
IF OBJECT_ID(N'dbo.cfg_admin_settings_services') IS NULL
    CREATE TABLE dbo.cfg_admin_settings_services (
        kind_setting nvarchar(50) NOT NULL PRIMARY KEY,
        gl_id_svc_service uniqueidentifier NULL
    )
GO
