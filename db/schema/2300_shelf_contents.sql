-- The materials put on a shelf of a rack: one row per shelf and material (by the material's global key).
IF OBJECT_ID(N'dbo.repl_stock_stels_shelf_materials') IS NULL
BEGIN
    CREATE TABLE dbo.repl_stock_stels_shelf_materials (
        id_shelf uniqueidentifier NOT NULL,
        gl_id_svc_materials uniqueidentifier NOT NULL,
        PRIMARY KEY (id_shelf, gl_id_svc_materials)
    );
    -- the shelves that hold a material
    CREATE INDEX IX_repl_stock_stels_shelf_materials_mat ON dbo.repl_stock_stels_shelf_materials (gl_id_svc_materials);
END
GO
