-- The racks of the clinics' stocks and the shelves of each rack. A rack stands on one stock of a clinic
-- and carries its position number and its name; a shelf belongs to one rack and carries its number and
-- its name.
IF OBJECT_ID(N'dbo.repl_stock_stels') IS NULL
BEGIN
    CREATE TABLE dbo.repl_stock_stels (
        id_stockStel uniqueidentifier NOT NULL PRIMARY KEY,
        id_Stock int NULL,
        idglobal_clinic uniqueidentifier NULL,
        PosNomber int NULL,
        Name_stockStel nvarchar(150) NULL
    );
    -- the racks of a stock
    CREATE INDEX IX_repl_stock_stels_stock ON dbo.repl_stock_stels (idglobal_clinic, id_Stock);
END
GO
IF OBJECT_ID(N'dbo.repl_stock_stels_shelf') IS NULL
BEGIN
    CREATE TABLE dbo.repl_stock_stels_shelf (
        id_shelf uniqueidentifier NOT NULL PRIMARY KEY,
        id_stockStel uniqueidentifier NULL,
        nomber_shelf int NULL,
        name_shelf nvarchar(150) NULL
    );
    -- the shelves of a rack
    CREATE INDEX IX_repl_stock_stels_shelf_stell ON dbo.repl_stock_stels_shelf (id_stockStel);
END
GO
