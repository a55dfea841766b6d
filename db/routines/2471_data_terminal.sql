-- The data-collection terminal's exchange: the name part of each reference file, the reference files'
-- lines (units, barcodes, goods) for a stock or for the positions of one inventory, and a result file
-- taken apart and loaded into an inventory.
--
-- Every export gives two columns: an order key and the line of the file. Its first line tells the
-- terminal the file's kind and whether to replace what it holds ("<kind>;1") or to add to it ("<kind>;0");
-- the fields of a line are separated by ";" (a ";" inside a name becomes ",").
-- A result file holds one line per count: the code read (a barcode or a material's code) and the
-- quantity, separated by ";"; lines without a code or with a quantity that is not a number are skipped.

IF OBJECT_ID(N'dbo.prsys_stck_DM_nameFile') IS NOT NULL
    DROP PROCEDURE dbo.prsys_stck_DM_nameFile
GO
CREATE PROCEDURE dbo.prsys_stck_DM_nameFile
    @idCode uniqueidentifier,
    @NameFile nvarchar(250) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @NameFile = NameFile FROM dbo.AA_D_DM_FILENAMES WHERE idCode = @idCode;
END
GO
-- The materials and units of a stock's rests (@idinventar NULL) or of an inventory's positions.
IF OBJECT_ID(N'dbo.fn_datmob_materials') IS NOT NULL
    DROP FUNCTION dbo.fn_datmob_materials
GO
CREATE FUNCTION dbo.fn_datmob_materials (@idglobal_Clinic uniqueidentifier, @idStock int, @idinventar uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT r.ID_SVC_MATERIALS, r.ID_E_P, SUM(r.CMAX) AS CMAX FROM dbo.VV_MK_STOCKRESTSEE r
    WHERE @idinventar IS NULL AND r.idglobal_clinic = @idglobal_Clinic AND r.ID_PSTOCK = @idStock
    GROUP BY r.ID_SVC_MATERIALS, r.ID_E_P
    UNION ALL
    SELECT p.ID_SVC_MATERIALS, p.ID_E_P, p.CMAX FROM dbo.AA_D_INVENTARMAT p
    WHERE @idinventar IS NOT NULL AND p.idinventar = @idinventar
)
GO
IF OBJECT_ID(N'dbo.prsys_datmob_units') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_units
GO
CREATE PROCEDURE dbo.prsys_datmob_units
    @idglobal_Clinic uniqueidentifier,
    @idStock int,
    @idinventar uniqueidentifier,
    @isDellAndCreateNew bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT 0 AS nline, N'edism;' + CAST(ISNULL(CAST(@isDellAndCreateNew AS int), 0) AS nvarchar(1)) AS line
    UNION ALL
    SELECT e.ID_E, CAST(e.ID_E AS nvarchar(20)) + N';' + REPLACE(ISNULL(e.N_EDISM, N''), N';', N',')
    FROM dbo.AA_D_EDISMLIST e
    WHERE e.ID_E IN (SELECT ID_E_P FROM dbo.fn_datmob_materials(@idglobal_Clinic, @idStock, @idinventar))
    ORDER BY 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_datmob_barcodes') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_barcodes
GO
CREATE PROCEDURE dbo.prsys_datmob_barcodes
    @idglobal_Clinic uniqueidentifier,
    @idStock int,
    @idinventar uniqueidentifier,
    @isDellAndCreateNew bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS nkey, N'shcodes;' + CAST(ISNULL(CAST(@isDellAndCreateNew AS int), 0) AS nvarchar(1)) AS line
    UNION ALL
    SELECT REPLACE(s.S_Code, N';', N','),
           REPLACE(s.S_Code, N';', N',') + N';' + CAST(s.id_svc_materials AS nvarchar(20)) + N';' +
           CAST(s.id_edism AS nvarchar(20))
    FROM dbo.repl_SCodeMaterials s
    WHERE ISNULL(s.S_Code, N'') <> N''
      AND EXISTS (SELECT 1 FROM dbo.fn_datmob_materials(@idglobal_Clinic, @idStock, @idinventar) m
                  WHERE m.ID_SVC_MATERIALS = s.id_svc_materials AND m.ID_E_P = s.id_edism)
    ORDER BY 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_datmob_goods') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_goods
GO
CREATE PROCEDURE dbo.prsys_datmob_goods
    @idglobal_Clinic uniqueidentifier,
    @idStock int,
    @idinventar uniqueidentifier,
    @isDellAndCreateNew bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N'' AS nkey, N'tovars;' + CAST(ISNULL(CAST(@isDellAndCreateNew AS int), 0) AS nvarchar(1)) AS line
    UNION ALL
    SELECT ISNULL(x.NameMaterial, x.NAME_MATERIAL) + N';' + CAST(m.ID_E_P AS nvarchar(20)),
           CAST(m.ID_SVC_MATERIALS AS nvarchar(20)) + N';' + REPLACE(ISNULL(x.CODMAT, N''), N';', N',') + N';' +
           REPLACE(ISNULL(ISNULL(x.NameMaterial, x.NAME_MATERIAL), N''), N';', N',') + N';' +
           CAST(m.ID_E_P AS nvarchar(20)) + N';' + REPLACE(ISNULL(e.N_EDISM, N''), N';', N',') + N';' +
           REPLACE(CAST(ROUND(ISNULL(m.CMAX, 0), 3) AS nvarchar(30)), N',', N'.')
    FROM dbo.fn_datmob_materials(@idglobal_Clinic, @idStock, @idinventar) m
    LEFT JOIN dbo.SVC_MATERIALS x ON x.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = m.ID_E_P
    ORDER BY 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportEdism') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportEdism
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportEdism
    @idglobal_Clinic uniqueidentifier, @idStock int, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_units @idglobal_Clinic, @idStock, NULL, @isDellAndCreateNew;
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportEdism_DocInventar') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportEdism_DocInventar
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportEdism_DocInventar
    @idglobal_Clinic uniqueidentifier, @id_inventar uniqueidentifier, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_units @idglobal_Clinic, NULL, @id_inventar, @isDellAndCreateNew;
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportShCodes') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportShCodes
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportShCodes
    @idglobal_Clinic uniqueidentifier, @idStock int, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_barcodes @idglobal_Clinic, @idStock, NULL, @isDellAndCreateNew;
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportShCodes_DocInventar') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportShCodes_DocInventar
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportShCodes_DocInventar
    @idglobal_Clinic uniqueidentifier, @id_inventar uniqueidentifier, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_barcodes @idglobal_Clinic, NULL, @id_inventar, @isDellAndCreateNew;
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportTovars') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportTovars
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportTovars
    @idglobal_Clinic uniqueidentifier, @id_Stock int, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_goods @idglobal_Clinic, @id_Stock, NULL, @isDellAndCreateNew;
GO
IF OBJECT_ID(N'dbo.prsys_datmob_ex_exportTovars_DocInventar') IS NOT NULL
    DROP PROCEDURE dbo.prsys_datmob_ex_exportTovars_DocInventar
GO
CREATE PROCEDURE dbo.prsys_datmob_ex_exportTovars_DocInventar
    @idglobal_Clinic uniqueidentifier, @id_inventar uniqueidentifier, @isDellAndCreateNew bit
AS
    EXEC dbo.prsys_datmob_goods @idglobal_Clinic, NULL, @id_inventar, @isDellAndCreateNew;
GO
-- A stored result file taken apart into its lines (tmp_DM_FileLines), each with the material and unit its
-- code names in this clinic (a barcode first, else a material's code in the material's own unit).
IF OBJECT_ID(N'dbo.prsys_DM_ListMaterialsFromDM') IS NOT NULL
    DROP PROCEDURE dbo.prsys_DM_ListMaterialsFromDM
GO
CREATE PROCEDURE dbo.prsys_DM_ListMaterialsFromDM
    @idDMFile uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @text varchar(max);
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    SELECT @text = CAST(valueDMFile AS varchar(max)) FROM dbo.tmp_DM_Files WHERE idDMFile = @idDMFile;
    DELETE FROM dbo.tmp_DM_FileLines WHERE idDMFile = @idDMFile;
    IF @text IS NULL
        RETURN;
    CREATE TABLE #lines (nline int IDENTITY(1, 1) NOT NULL PRIMARY KEY, code nvarchar(100) COLLATE DATABASE_DEFAULT NOT NULL,
                         cnt float NOT NULL);
    INSERT INTO #lines (code, cnt)
    SELECT c.code, c.cnt
    FROM (SELECT LTRIM(RTRIM(LEFT(l.t, CHARINDEX(';', l.t) - 1))) AS code,
                 TRY_CAST(REPLACE(LTRIM(RTRIM(SUBSTRING(l.t, CHARINDEX(';', l.t) + 1, 100))), ',', '.') AS float) AS cnt
          FROM (SELECT REPLACE(s.value, CHAR(13), '') AS t FROM STRING_SPLIT(@text, CHAR(10)) s) l
          WHERE CHARINDEX(';', l.t) > 1 AND CHARINDEX(';', l.t) <= 101) c
    WHERE c.code <> '' AND c.cnt IS NOT NULL;
    -- each code once, with the material and unit it names: a barcode first, else a material's code
    CREATE TABLE #codes (code nvarchar(100) COLLATE DATABASE_DEFAULT NOT NULL PRIMARY KEY, idmat int NULL, ide int NULL);
    INSERT INTO #codes (code) SELECT DISTINCT code FROM #lines;
    UPDATE c SET idmat = b.id_svc_materials, ide = b.id_edism
    FROM #codes c
    INNER JOIN (SELECT S_Code, id_svc_materials, id_edism,
                       ROW_NUMBER() OVER (PARTITION BY S_Code ORDER BY id_SCode) AS rn
                FROM dbo.repl_SCodeMaterials WHERE S_Code IN (SELECT code FROM #codes)) b
        ON b.S_Code = c.code AND b.rn = 1;
    UPDATE c SET idmat = m.ID_SVC_MATERIALS, ide = m.ID_EDISM
    FROM #codes c
    INNER JOIN (SELECT CODMAT, ID_SVC_MATERIALS, ID_EDISM,
                       ROW_NUMBER() OVER (PARTITION BY CODMAT ORDER BY ID_SVC_MATERIALS) AS rn
                FROM dbo.SVC_MATERIALS WHERE Kind = 1 AND CODMAT IN (SELECT code FROM #codes WHERE idmat IS NULL)) m
        ON m.CODMAT = c.code AND m.rn = 1
    WHERE c.idmat IS NULL;
    INSERT INTO dbo.tmp_DM_FileLines (idline, idDMFile, SCode, countMat, ID_SVC_MATERIALS, ID_E)
    SELECT newid(), @idDMFile, l.code, l.cnt, c.idmat, c.ide
    FROM #lines l
    LEFT JOIN #codes c ON c.code = l.code;
END
GO
-- A taken-apart result file into an inventory: every position the file's lines name gets their summed
-- quantity as its fact (entered from a file); positions the file does not name keep theirs.
IF OBJECT_ID(N'dbo.prsys_DM_LoadDataINtoInventarFromDMFile') IS NOT NULL
    DROP PROCEDURE dbo.prsys_DM_LoadDataINtoInventarFromDMFile
GO
CREATE PROCEDURE dbo.prsys_DM_LoadDataINtoInventarFromDMFile
    @idInventar uniqueidentifier,
    @idDMFile uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @open int;
    EXEC dbo.prsys_stock_inventar_checkOpen @idInventar, @open OUTPUT;
    IF @open = 0
        RETURN;
    CREATE TABLE #sums (idmat int NOT NULL, ide int NOT NULL, cnt float NULL, PRIMARY KEY (idmat, ide));
    INSERT INTO #sums (idmat, ide, cnt)
    SELECT ID_SVC_MATERIALS, ID_E, SUM(countMat) FROM dbo.tmp_DM_FileLines
    WHERE idDMFile = @idDMFile AND ID_SVC_MATERIALS IS NOT NULL AND ID_E IS NOT NULL
    GROUP BY ID_SVC_MATERIALS, ID_E;
    UPDATE p SET CREAL = s.cnt, dtedit = getdate(), idKindInputInventarData = 4, ZeroFilled = 0
    FROM dbo.AA_D_INVENTARMAT p
    INNER JOIN #sums s ON s.idmat = p.ID_SVC_MATERIALS AND s.ide = p.ID_E_P
    WHERE p.idinventar = @idInventar;
END
GO
