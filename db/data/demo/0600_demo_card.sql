-- The client card of the demo: the documents journal of the animals (the animals of one client share a
-- pets group, and the visit documents stand in the journal's table of every clinic's documents as
-- primary visits of their clinic), and the card's informers of the client's payments and bills, enabled
-- in every clinic for its staff.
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
