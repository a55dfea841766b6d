-- The left menus of the module menu frames (administration 11, document designer 12, reports 13) and of
-- the catalogue screens of the other modules: one row per top-level item, in idpos order, for one
-- module (idmodul) and configuration (idconf); idrun is the run code the module's menu opens.
IF OBJECT_ID(N'dbo.mkrt_rg_menu_left') IS NULL
    CREATE TABLE dbo.mkrt_rg_menu_left (
        idmenu uniqueidentifier NOT NULL PRIMARY KEY,
        nmenu nvarchar(150) NULL,
        idpos int NULL,
        is_havecabs bit NULL,
        idrun int NULL,
        idmodul int NULL,
        idconf int NULL,
        idtable int NULL
    )
GO
