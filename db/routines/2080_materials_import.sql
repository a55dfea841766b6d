-- The materials import: the staged rows of tmp_price_mat taken into the clinic's catalogue under one
-- price category.
IF OBJECT_ID(N'dbo.pr_import_price_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_import_price_materials
GO
-- Groups by name (made at the top level when missing), units by name (made when missing), materials by
-- code in the clinic or, for a row without a code, by name (made in the row's group when missing; name,
-- code and group from the last row of the material), and one link per material and unit in the category:
-- the active link's price is set, a missing link is made valid from today. Refused when the category is
-- unknown or a staged row has no unit or no group.
CREATE PROCEDURE dbo.pr_import_price_materials
    @idCategor uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier;
    SET @clinic = dbo.getClinicID();
    IF NOT EXISTS (SELECT 1 FROM dbo.cfgmat_listCategors WHERE idCategor = @idCategor)
    BEGIN
        RAISERROR(N'Категория цены не найдена', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.tmp_price_mat
               WHERE LEN(ISNULL(namematerial, N'')) > 0
                 AND (LEN(ISNULL(edism, N'')) = 0 OR LEN(ISNULL(groupname, N'')) = 0))
    BEGIN
        RAISERROR(N'В исходных данных имеются позиции без единицы измерения или без группы', 16, 1);
        RETURN;
    END
    CREATE TABLE #rows (id_row int NOT NULL PRIMARY KEY, groupname nvarchar(250), codematerial nvarchar(100) NULL,
                        namematerial nvarchar(250), edism nvarchar(50), pricemat money NULL, matkey nvarchar(400),
                        idgroup int NULL, idmat int NULL, idedism int NULL);
    INSERT INTO #rows (id_row, groupname, codematerial, namematerial, edism, pricemat)
    SELECT id_row, LTRIM(RTRIM(groupname)), NULLIF(LTRIM(RTRIM(codematerial)), N''), LTRIM(RTRIM(namematerial)),
           LTRIM(RTRIM(edism)), pricemat
    FROM dbo.tmp_price_mat
    WHERE LEN(ISNULL(namematerial, N'')) > 0;
    UPDATE #rows SET matkey = CASE WHEN codematerial IS NULL THEN N'N:' + namematerial ELSE N'C:' + codematerial END;
    -- groups by name
    CREATE TABLE #groups (groupname nvarchar(250) NOT NULL PRIMARY KEY, idgroup int NULL);
    INSERT INTO #groups (groupname) SELECT DISTINCT groupname FROM #rows;
    UPDATE g SET idgroup = (SELECT MIN(m.ID_SVC_MATERIALS) FROM dbo.SVC_MATERIALS m
                            WHERE m.idglobal_clinic = @clinic AND m.Kind = 0 AND m.NameMaterial = g.groupname)
    FROM #groups g;
    DECLARE @base int;
    SELECT @base = ISNULL(MAX(ID_SVC_MATERIALS), 0) FROM dbo.SVC_MATERIALS;
    UPDATE g SET idgroup = @base + n.rn
    FROM #groups g
    INNER JOIN (SELECT groupname, ROW_NUMBER() OVER (ORDER BY groupname) AS rn FROM #groups WHERE idgroup IS NULL) n
        ON n.groupname = g.groupname;
    INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, gl_id_svc_materials, idglobal_clinic, Kind, NameMaterial)
    SELECT idgroup, NEWID(), @clinic, 0, groupname FROM #groups WHERE idgroup > @base;
    UPDATE r SET idgroup = g.idgroup FROM #rows r INNER JOIN #groups g ON g.groupname = r.groupname;
    -- units by name
    CREATE TABLE #units (edism nvarchar(50) NOT NULL PRIMARY KEY, idedism int NULL);
    INSERT INTO #units (edism) SELECT DISTINCT edism FROM #rows;
    UPDATE u SET idedism = (SELECT MIN(e.ID_E) FROM dbo.AA_D_EDISMLIST e WHERE e.N_EDISM = u.edism) FROM #units u;
    SELECT @base = ISNULL(MAX(ID_E), 0) FROM dbo.AA_D_EDISMLIST;
    UPDATE u SET idedism = @base + n.rn
    FROM #units u
    INNER JOIN (SELECT edism, ROW_NUMBER() OVER (ORDER BY edism) AS rn FROM #units WHERE idedism IS NULL) n
        ON n.edism = u.edism;
    INSERT INTO dbo.AA_D_EDISMLIST (ID_E, N_EDISM) SELECT idedism, edism FROM #units WHERE idedism > @base;
    UPDATE r SET idedism = u.idedism FROM #rows r INNER JOIN #units u ON u.edism = r.edism;
    -- materials by code, or by name for rows without a code; the last row of a material names it
    CREATE TABLE #mats (matkey nvarchar(400) NOT NULL PRIMARY KEY, id_row int, codematerial nvarchar(100) NULL,
                        namematerial nvarchar(250), idmat int NULL);
    INSERT INTO #mats (matkey, id_row) SELECT matkey, MAX(id_row) FROM #rows GROUP BY matkey;
    UPDATE t SET codematerial = r.codematerial, namematerial = r.namematerial
    FROM #mats t
    INNER JOIN #rows r ON r.id_row = t.id_row;
    UPDATE t SET idmat = m.idmat
    FROM #mats t
    INNER JOIN (SELECT CodeMaterial, MIN(ID_SVC_MATERIALS) AS idmat FROM dbo.SVC_MATERIALS
                WHERE idglobal_clinic = @clinic AND ISNULL(Kind, 1) = 1 AND CodeMaterial IS NOT NULL
                GROUP BY CodeMaterial) m ON m.CodeMaterial = t.codematerial
    WHERE t.codematerial IS NOT NULL;
    UPDATE t SET idmat = m.idmat
    FROM #mats t
    INNER JOIN (SELECT NameMaterial, MIN(ID_SVC_MATERIALS) AS idmat FROM dbo.SVC_MATERIALS
                WHERE idglobal_clinic = @clinic AND ISNULL(Kind, 1) = 1 AND NameMaterial IS NOT NULL
                GROUP BY NameMaterial) m ON m.NameMaterial = t.namematerial
    WHERE t.codematerial IS NULL;
    SELECT @base = ISNULL(MAX(ID_SVC_MATERIALS), 0) FROM dbo.SVC_MATERIALS;
    UPDATE t SET idmat = @base + n.rn
    FROM #mats t
    INNER JOIN (SELECT matkey, ROW_NUMBER() OVER (ORDER BY id_row) AS rn FROM #mats WHERE idmat IS NULL) n
        ON n.matkey = t.matkey;
    INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, gl_id_svc_materials, idglobal_clinic, Kind, NameMaterial)
    SELECT idmat, NEWID(), @clinic, 1, namematerial FROM #mats WHERE idmat > @base;
    UPDATE m SET NameMaterial = r.namematerial, CodeMaterial = r.codematerial, ID_SVC_MATERIALS_P = r.idgroup
    FROM dbo.SVC_MATERIALS m
    INNER JOIN #mats t ON t.idmat = m.ID_SVC_MATERIALS
    INNER JOIN #rows r ON r.id_row = t.id_row;
    UPDATE r SET idmat = t.idmat FROM #rows r INNER JOIN #mats t ON t.matkey = r.matkey;
    -- one link per material and unit in the category: the last row's price
    CREATE TABLE #links (idmat int NOT NULL, idedism int NOT NULL, id_row int, idcomb int NULL,
                         PRIMARY KEY (idmat, idedism));
    INSERT INTO #links (idmat, idedism, id_row) SELECT idmat, idedism, MAX(id_row) FROM #rows GROUP BY idmat, idedism;
    UPDATE l SET idcomb = c.idcomb
    FROM #links l
    INNER JOIN (SELECT ID_SVC_MATERIALS, ID_EDISM, MIN(ID_SVC_MATERIAL_COMB) AS idcomb FROM dbo.SVC_MATERIAL_COMB
                WHERE idglobal_Clinic = @clinic AND idCategor = @idCategor
                  AND (DTEND IS NULL OR CAST(DTEND AS date) >= CAST(GETDATE() AS date))
                GROUP BY ID_SVC_MATERIALS, ID_EDISM) c ON c.ID_SVC_MATERIALS = l.idmat AND c.ID_EDISM = l.idedism;
    UPDATE c SET PRICE_MATERIALS = r.pricemat, DTLastChange = GETDATE()
    FROM dbo.SVC_MATERIAL_COMB c
    INNER JOIN #links l ON l.idcomb = c.ID_SVC_MATERIAL_COMB
    INNER JOIN #rows r ON r.id_row = l.id_row;
    SELECT @base = ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) FROM dbo.SVC_MATERIAL_COMB;
    INSERT INTO dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic,
                                       gl_id_svc_materials_comb, PRICE_MATERIALS, idCategor, DTBEG, DTLastChange)
    SELECT @base + ROW_NUMBER() OVER (ORDER BY l.id_row), l.idmat, l.idedism, @clinic, NEWID(), r.pricemat, @idCategor,
           CAST(GETDATE() AS date), GETDATE()
    FROM #links l
    INNER JOIN #rows r ON r.id_row = l.id_row
    WHERE l.idcomb IS NULL;
    DROP TABLE #links;
    DROP TABLE #mats;
    DROP TABLE #units;
    DROP TABLE #groups;
    DROP TABLE #rows;
END
GO
