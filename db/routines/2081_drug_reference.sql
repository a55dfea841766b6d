-- The drug reference: the trade names of a drug, and the import of the staged rows of tmp_drugs.
IF OBJECT_ID(N'dbo.prsys_drug_list_cfg_trade_name_drugs_Of_idDrug') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drug_list_cfg_trade_name_drugs_Of_idDrug
GO
CREATE PROCEDURE dbo.prsys_drug_list_cfg_trade_name_drugs_Of_idDrug
    @id_prescription_drugs uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_trade_name_drug, name_trade_name_drug, registration_number, name_maker
    FROM dbo.cfg_trade_name_drugs
    WHERE id_prescription_drugs = @id_prescription_drugs
    ORDER BY name_trade_name_drug;
END
GO
IF OBJECT_ID(N'dbo.prsys_Import_drugs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_Import_drugs
GO
-- Each staged row: its main group (name_main) at the top of the tree and its pharmacological group
-- (name_group) under it, both found by name or made; its drug (name_drug) in the inner group (the main
-- group when the row has none), found by name there or made; its trade name (name_torg) with registration
-- number and maker under the drug, made when the drug has no trade name of that name and number yet.
-- Returns the number of rows taken.
CREATE PROCEDURE dbo.prsys_Import_drugs
AS
BEGIN
    SET NOCOUNT ON;
    CREATE TABLE #rows (id_row int NOT NULL PRIMARY KEY, name_main nvarchar(500), name_group nvarchar(500) NULL,
                        name_drug nvarchar(500), name_torg nvarchar(500) NULL, registr_nomber nvarchar(150) NULL,
                        name_marker nvarchar(500) NULL, idmain uniqueidentifier NULL, idgroup uniqueidentifier NULL,
                        iddrug uniqueidentifier NULL);
    INSERT INTO #rows (id_row, name_main, name_group, name_drug, name_torg, registr_nomber, name_marker)
    SELECT id_row, LTRIM(RTRIM(name_main)), NULLIF(LTRIM(RTRIM(name_group)), N''), LTRIM(RTRIM(name_drug)),
           NULLIF(LTRIM(RTRIM(name_torg)), N''), NULLIF(LTRIM(RTRIM(registr_nomber)), N''),
           NULLIF(LTRIM(RTRIM(name_marker)), N'')
    FROM dbo.tmp_drugs
    WHERE LEN(ISNULL(name_main, N'')) > 0 AND LEN(ISNULL(name_drug, N'')) > 0;
    -- main groups
    INSERT INTO dbo.cfg_group_prescription_drugs (id_group_prescription_drugs, name_group_prescription_drugs,
                                                  id_group_prescription_drugs_p)
    SELECT NEWID(), n.name_main, NULL
    FROM (SELECT DISTINCT name_main FROM #rows) n
    WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_group_prescription_drugs g
                      WHERE g.id_group_prescription_drugs_p IS NULL AND g.name_group_prescription_drugs = n.name_main);
    UPDATE r SET idmain = (SELECT MIN(CAST(g.id_group_prescription_drugs AS nvarchar(40)))
                           FROM dbo.cfg_group_prescription_drugs g
                           WHERE g.id_group_prescription_drugs_p IS NULL AND g.name_group_prescription_drugs = r.name_main)
    FROM #rows r;
    -- pharmacological groups under them
    INSERT INTO dbo.cfg_group_prescription_drugs (id_group_prescription_drugs, name_group_prescription_drugs,
                                                  id_group_prescription_drugs_p)
    SELECT NEWID(), n.name_group, n.idmain
    FROM (SELECT DISTINCT idmain, name_group FROM #rows WHERE name_group IS NOT NULL) n
    WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_group_prescription_drugs g
                      WHERE g.id_group_prescription_drugs_p = n.idmain AND g.name_group_prescription_drugs = n.name_group);
    UPDATE r SET idgroup = (SELECT MIN(CAST(g.id_group_prescription_drugs AS nvarchar(40)))
                            FROM dbo.cfg_group_prescription_drugs g
                            WHERE g.id_group_prescription_drugs_p = r.idmain AND g.name_group_prescription_drugs = r.name_group)
    FROM #rows r
    WHERE r.name_group IS NOT NULL;
    UPDATE #rows SET idgroup = idmain WHERE idgroup IS NULL;
    -- drugs in their groups
    INSERT INTO dbo.cfg_prescription_drugs (id_prescription_drugs, name_prescription_drugs, id_group_prescription_drugs)
    SELECT NEWID(), n.name_drug, n.idgroup
    FROM (SELECT DISTINCT idgroup, name_drug FROM #rows) n
    WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_prescription_drugs d
                      WHERE d.id_group_prescription_drugs = n.idgroup AND d.name_prescription_drugs = n.name_drug);
    UPDATE r SET iddrug = (SELECT MIN(CAST(d.id_prescription_drugs AS nvarchar(40))) FROM dbo.cfg_prescription_drugs d
                           WHERE d.id_group_prescription_drugs = r.idgroup AND d.name_prescription_drugs = r.name_drug)
    FROM #rows r;
    -- trade names of the drugs
    INSERT INTO dbo.cfg_trade_name_drugs (id_trade_name_drug, id_prescription_drugs, name_trade_name_drug,
                                          registration_number, name_maker)
    SELECT NEWID(), n.iddrug, n.name_torg, n.registr_nomber, n.name_marker
    FROM (SELECT iddrug, name_torg, registr_nomber, MAX(name_marker) AS name_marker FROM #rows
          WHERE name_torg IS NOT NULL GROUP BY iddrug, name_torg, registr_nomber) n
    WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_trade_name_drugs t
                      WHERE t.id_prescription_drugs = n.iddrug AND t.name_trade_name_drug = n.name_torg
                        AND ISNULL(t.registration_number, N'') = ISNULL(n.registr_nomber, N''));
    SELECT COUNT(*) AS rowsImported FROM #rows;
    DROP TABLE #rows;
END
GO
