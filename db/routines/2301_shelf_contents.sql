-- The materials of a clinic's catalogue for the shelves' screen, those whose name or code holds the text
-- (all for an empty text), each with the rack and shelf of the stock where it lies (the first by the
-- rack's position and the shelf's number) and an empty mark.
IF OBJECT_ID(N'dbo.prsys_stock_ListMatersSprav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_ListMatersSprav
GO
CREATE PROCEDURE dbo.prsys_stock_ListMatersSprav
    @idglobal_clinic uniqueidentifier,
    @id_stock int,
    @stFind nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(NULL AS int) AS SGS1, m.gl_id_svc_materials, m.CodeMaterial,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, g.NameMaterial AS NameGroup, m.id_svc_materials_p,
           (SELECT TOP 1 r.Name_stockStel FROM dbo.repl_stock_stels_shelf_materials x
            INNER JOIN dbo.repl_stock_stels_shelf s ON s.id_shelf = x.id_shelf
            INNER JOIN dbo.repl_stock_stels r ON r.id_stockStel = s.id_stockStel
            WHERE x.gl_id_svc_materials = m.gl_id_svc_materials AND r.id_Stock = @id_stock
              AND r.idglobal_clinic = @idglobal_clinic
            ORDER BY r.PosNomber, s.nomber_shelf) AS Name_stockStel,
           (SELECT TOP 1 s.name_shelf FROM dbo.repl_stock_stels_shelf_materials x
            INNER JOIN dbo.repl_stock_stels_shelf s ON s.id_shelf = x.id_shelf
            INNER JOIN dbo.repl_stock_stels r ON r.id_stockStel = s.id_stockStel
            WHERE x.gl_id_svc_materials = m.gl_id_svc_materials AND r.id_Stock = @id_stock
              AND r.idglobal_clinic = @idglobal_clinic
            ORDER BY r.PosNomber, s.nomber_shelf) AS name_shelf,
           CAST(0 AS bit) AS isChecked
    FROM dbo.SVC_MATERIALS m
    LEFT JOIN dbo.SVC_MATERIALS g ON g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P
    WHERE m.Kind = 1 AND m.idglobal_clinic = @idglobal_clinic
      AND (ISNULL(@stFind, N'') = N'' OR ISNULL(m.NameMaterial, m.NAME_MATERIAL) LIKE N'%' + @stFind + N'%'
           OR m.CodeMaterial LIKE @stFind + N'%')
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL);
END
GO
-- The materials on a shelf, those whose name or code holds the text (all for an empty text).
IF OBJECT_ID(N'dbo.prsys_stock_stell_shelfListMaterials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_stell_shelfListMaterials
GO
CREATE PROCEDURE dbo.prsys_stock_stell_shelfListMaterials
    @id_shelf uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @stFind nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(NULL AS int) AS SGS1, x.gl_id_svc_materials, m.CodeMaterial,
           ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, g.NameMaterial AS NameGroup,
           CAST(0 AS bit) AS isChecked
    FROM dbo.repl_stock_stels_shelf_materials x
    INNER JOIN dbo.SVC_MATERIALS m ON m.gl_id_svc_materials = x.gl_id_svc_materials AND m.idglobal_clinic = @idglobal_clinic
    LEFT JOIN dbo.SVC_MATERIALS g ON g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P
    WHERE x.id_shelf = @id_shelf
      AND (ISNULL(@stFind, N'') = N'' OR ISNULL(m.NameMaterial, m.NAME_MATERIAL) LIKE N'%' + @stFind + N'%'
           OR m.CodeMaterial LIKE @stFind + N'%')
    ORDER BY ISNULL(m.NameMaterial, m.NAME_MATERIAL);
END
GO
-- A material put on a shelf (once).
IF OBJECT_ID(N'dbo.prsys_stock_stellShelfPutMaterial') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_stellShelfPutMaterial
GO
CREATE PROCEDURE dbo.prsys_stock_stellShelfPutMaterial
    @id_shelf uniqueidentifier,
    @gl_id_svc_materials uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF @id_shelf IS NULL OR @gl_id_svc_materials IS NULL
        RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_stock_stels_shelf_materials
                   WHERE id_shelf = @id_shelf AND gl_id_svc_materials = @gl_id_svc_materials)
        INSERT INTO dbo.repl_stock_stels_shelf_materials (id_shelf, gl_id_svc_materials)
        VALUES (@id_shelf, @gl_id_svc_materials);
END
GO
-- A material taken off a shelf.
IF OBJECT_ID(N'dbo.prsys_DelMaterialFromShelf_ClearStockShelf') IS NOT NULL
    DROP PROCEDURE dbo.prsys_DelMaterialFromShelf_ClearStockShelf
GO
CREATE PROCEDURE dbo.prsys_DelMaterialFromShelf_ClearStockShelf
    @id_shelf uniqueidentifier,
    @gl_id_svc_materials uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_stock_stels_shelf_materials
    WHERE id_shelf = @id_shelf AND gl_id_svc_materials = @gl_id_svc_materials;
END
GO
-- Every material taken off a shelf.
IF OBJECT_ID(N'dbo.pr_ClearStockShelf') IS NOT NULL
    DROP PROCEDURE dbo.pr_ClearStockShelf
GO
CREATE PROCEDURE dbo.pr_ClearStockShelf
    @id_shelf uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_stock_stels_shelf_materials WHERE id_shelf = @id_shelf;
END
GO
-- A new scan buffer of this clinic (a buffer made already stays as it is).
IF OBJECT_ID(N'dbo.prsys_stock_BufferTempTableCreateNew') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_BufferTempTableCreateNew
GO
CREATE PROCEDURE dbo.prsys_stock_BufferTempTableCreateNew
    @idTempTable uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_stock_BufferTables WHERE idTempTable = @idTempTable)
        INSERT INTO dbo.tmp_stock_BufferTables (idTempTable, idglobal_Clinic, dtCreateTable)
        VALUES (@idTempTable, dbo.getClinicID(), getdate());
END
GO
-- The scan buffers of this clinic, newest first, with the number of their codes.
IF OBJECT_ID(N'dbo.prsys_stock_LoadListTempBufferTables') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_LoadListTempBufferTables
GO
CREATE PROCEDURE dbo.prsys_stock_LoadListTempBufferTables
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.idTempTable, t.dtCreateTable,
           (SELECT COUNT(*) FROM dbo.tmp_stock_BufferTablesData d WHERE d.idTempTable = t.idTempTable) AS CountRecords
    FROM dbo.tmp_stock_BufferTables t
    WHERE t.idglobal_Clinic = dbo.getClinicID()
    ORDER BY t.dtCreateTable DESC;
END
GO
-- A scanned code added to a buffer with the result of its recognition, returned in @ErrCode (also the
-- row's state): 0 the material of this code, first in the buffer; 1 the same material scanned again;
-- 400 no material has this code; 401 several materials have it; 500 the buffer is unknown; 501 an empty
-- code. A code above 1 is an error. An unknown buffer or an empty code adds no row.
IF OBJECT_ID(N'dbo.prsys_BufferDataAddSCode') IS NOT NULL
    DROP PROCEDURE dbo.prsys_BufferDataAddSCode
GO
CREATE PROCEDURE dbo.prsys_BufferDataAddSCode
    @SCode nvarchar(150),
    @idTempTable uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @ErrCode int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @code nvarchar(150);
    DECLARE @found int;
    DECLARE @material uniqueidentifier;
    SET @code = LTRIM(RTRIM(ISNULL(@SCode, N'')));
    IF @code = N''
    BEGIN
        SET @ErrCode = 501;
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_stock_BufferTables WHERE idTempTable = @idTempTable)
    BEGIN
        SET @ErrCode = 500;
        RETURN;
    END
    SELECT @found = COUNT(*) FROM dbo.SVC_MATERIALS
    WHERE Kind = 1 AND idglobal_clinic = @idglobal_Clinic AND CodeMaterial = @code;
    SELECT TOP 1 @material = gl_id_svc_materials FROM dbo.SVC_MATERIALS
    WHERE Kind = 1 AND idglobal_clinic = @idglobal_Clinic AND CodeMaterial = @code;
    IF @found = 0
        SET @ErrCode = 400;
    ELSE IF @found > 1
    BEGIN
        SET @ErrCode = 401;
        SET @material = NULL;
    END
    ELSE IF EXISTS (SELECT 1 FROM dbo.tmp_stock_BufferTablesData
                    WHERE idTempTable = @idTempTable AND gl_id_svc_materials = @material)
        SET @ErrCode = 1;
    ELSE
        SET @ErrCode = 0;
    INSERT INTO dbo.tmp_stock_BufferTablesData (idRecord, idTempTable, idglobal_Clinic, dtPutData, SCode, idSostFind,
                                                gl_id_svc_materials, CodeMaterial, NameMaterial)
    SELECT newid(), @idTempTable, @idglobal_Clinic, getdate(), @code, @ErrCode, @material,
           (SELECT TOP 1 m.CodeMaterial FROM dbo.SVC_MATERIALS m WHERE m.gl_id_svc_materials = @material
              AND m.idglobal_clinic = @idglobal_Clinic),
           (SELECT TOP 1 ISNULL(m.NameMaterial, m.NAME_MATERIAL) FROM dbo.SVC_MATERIALS m
            WHERE m.gl_id_svc_materials = @material AND m.idglobal_clinic = @idglobal_Clinic);
END
GO
-- The codes of a buffer, newest first.
IF OBJECT_ID(N'dbo.prsys_stock_LoadListTempBufferTablesData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_LoadListTempBufferTablesData
GO
CREATE PROCEDURE dbo.prsys_stock_LoadListTempBufferTablesData
    @idTempTable uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.idRecord, d.idglobal_Clinic, d.idSostFind, CAST(NULL AS int) AS isNew, d.dtPutData, d.SCode,
           d.CodeMaterial, d.NameMaterial, d.gl_id_svc_materials
    FROM dbo.tmp_stock_BufferTablesData d
    WHERE d.idTempTable = @idTempTable
    ORDER BY d.dtPutData DESC;
END
GO
-- One code taken out of its buffer.
IF OBJECT_ID(N'dbo.prsys_stock_del_tmp_BufferTablesData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_del_tmp_BufferTablesData
GO
CREATE PROCEDURE dbo.prsys_stock_del_tmp_BufferTablesData
    @idglobal_Clinic uniqueidentifier,
    @idRecord uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.tmp_stock_BufferTablesData WHERE idRecord = @idRecord AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- A buffer deleted with its codes.
IF OBJECT_ID(N'dbo.prsys_stock_del_tmp_BufferTables') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stock_del_tmp_BufferTables
GO
CREATE PROCEDURE dbo.prsys_stock_del_tmp_BufferTables
    @idglobal_Clinic uniqueidentifier,
    @idTempTable uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    BEGIN TRANSACTION;
    DELETE FROM dbo.tmp_stock_BufferTablesData WHERE idTempTable = @idTempTable;
    DELETE FROM dbo.tmp_stock_BufferTables WHERE idTempTable = @idTempTable AND idglobal_Clinic = @idglobal_Clinic;
    COMMIT;
END
GO
