-- The client card of the demo: the documents journal of the animals (the animals of one client share a
-- pets group, and the visit documents stand in the journal's table of every clinic's documents as
-- primary visits of their clinic), the card's informers of the client's payments and bills, enabled
-- in every clinic for its staff, and the visit kind's data table and pages, so a visit opens as a
-- document.
DECLARE @i int = 1;
WHILE @i <= 60
BEGIN
    DECLARE @group uniqueidentifier = newid();
    UPDATE dbo.Pacients SET idgr_pets = @group
    WHERE ID_Client = 'CL' + right('0000' + cast(@i AS varchar(10)), 4) AND idgr_pets IS NULL;
    SET @i = @i + 1;
END;
INSERT INTO dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART, DatDoc,
                                           isDell, gl_docum_code, TDOC, N_US_KINDVIS, rsp_isSet, isReady, iddoctor)
SELECT f.idglobal_Clinic, d.DOCUM_CODE, NULL, d.HH_DOC_CODE, d.IDKART, d.DatDoc, 0, newid(), 2, N'Первичный приём', 0,
       1, p.IDDoctor
FROM dbo.HH_HISTORY_DOCUMENTS d
INNER JOIN dbo.repl_listfilials f ON f.idfilial = d.IDCLINIK_P
INNER JOIN dbo.Pacients p ON p.IDKART = d.IDKART
WHERE d.HH_DOC_CODE = N'QV' AND d.DOCUM_CODE LIKE N'QV-%'
  AND NOT EXISTS (SELECT 1 FROM dbo.repl_hh_history_documents r WHERE r.docum_code = d.DOCUM_CODE);
GO
INSERT INTO dbo.cfg_elements (element_code, name_element)
SELECT v.code, v.name
FROM (VALUES ('A8547689-70F1-409C-9D7F-61425E50D97D', N'Карта клиента: история платежей клиента'),
             ('4E7A271E-8A21-4B49-B0AD-2622450E6067', N'Карта клиента: список всех счетов клиента')) v(code, name)
WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_elements e WHERE e.element_code = v.code);
INSERT INTO dbo.cfg_elements_clinic (element_code, idglobal_Clinic)
SELECT e.element_code, f.idglobal_Clinic
FROM dbo.cfg_elements e
CROSS JOIN dbo.repl_listfilials f
WHERE e.element_code IN ('A8547689-70F1-409C-9D7F-61425E50D97D', '4E7A271E-8A21-4B49-B0AD-2622450E6067')
  AND NOT EXISTS (SELECT 1 FROM dbo.cfg_elements_clinic c
                  WHERE c.element_code = e.element_code AND c.idglobal_Clinic = f.idglobal_Clinic);
INSERT INTO dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor)
SELECT DISTINCT c.element_code, c.idglobal_Clinic, u.IDDoctor
FROM dbo.cfg_elements_clinic c
INNER JOIN dbo.repl_mkuser u ON u.idglobal_clinic = c.idglobal_Clinic
WHERE c.element_code IN ('A8547689-70F1-409C-9D7F-61425E50D97D', '4E7A271E-8A21-4B49-B0AD-2622450E6067')
  AND NOT EXISTS (SELECT 1 FROM dbo.cfg_elements_rights r WHERE r.element_code = c.element_code
                  AND r.idglobal_Clinic = c.idglobal_Clinic AND r.IDDoctor = u.IDDoctor);
GO
-- The visit kind's document: its data table (the examination table of the designer's sample, one row per
-- visit) and its page group with a default page, so that a demo visit opens as a document.
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = N'QV')
    INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, idFormVersion) VALUES (N'QV', N'Визит', 1);
UPDATE dbo.cfg_HH_DOC_CODES SET mTableName = N'doc_exam' WHERE HH_DOC_CODE = N'QV' AND mTableName IS NULL;
UPDATE dbo.cfg_HH_DOC_CODES SET IDGUID = '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C41'
WHERE HH_DOC_CODE = N'QV' AND IDGUID IS NULL;
GO
INSERT INTO dbo.cfg_mkn_newmodel (idf, idf_p, id, namef, isdefault, dfmsee)
SELECT '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C42', k.IDGUID, 1, N'Приём', 1, NULL
FROM dbo.cfg_HH_DOC_CODES k
WHERE k.HH_DOC_CODE = N'QV'
  AND NOT EXISTS (SELECT 1 FROM dbo.cfg_mkn_newmodel m WHERE m.idf_p = k.IDGUID);
INSERT INTO dbo.cfg_mkn_newmodel (idf, idf_p, id, namef, isdefault, dfmsee)
SELECT '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C43', '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C42', 1, N'Общий', 1, NULL
WHERE EXISTS (SELECT 1 FROM dbo.cfg_mkn_newmodel WHERE idf = '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C42')
  AND NOT EXISTS (SELECT 1 FROM dbo.cfg_mkn_newmodel WHERE idf_p = '3C5E2B71-9A4D-4F6E-8B1C-5D7A9E0F2C42');
INSERT INTO dbo.repl_doc_exam (DOCUM_CODE, idglobal_clinic, IDKART)
SELECT r.docum_code, r.idglobal_clinic, r.IDKART
FROM dbo.repl_hh_history_documents r
WHERE r.HH_DOC_CODE = N'QV' AND r.docum_code LIKE N'QV-%'
  AND NOT EXISTS (SELECT 1 FROM dbo.repl_doc_exam e
                  WHERE e.DOCUM_CODE = r.docum_code AND e.idglobal_clinic = r.idglobal_clinic);
GO
