-- The reception's journals of a period: the ambulatory journal, the documents journal and the journal of
-- prescription forms, each of one clinic.
IF OBJECT_ID(N'dbo.prsys_jurnal_ambulator') IS NOT NULL
    DROP PROCEDURE dbo.prsys_jurnal_ambulator
GO
-- The clinic's top-level documents of the period, newest first, with the animal, the owner, the doctor,
-- the sums of the document's services and bills, the services not billed and the owner's balance.
-- ImageIndex is the journal kind of the document (TDOC).
CREATE PROCEDURE dbo.prsys_jurnal_ambulator @idglobal_Clinic uniqueidentifier, @dtbeg datetime, @dtend datetime
AS
BEGIN
    SELECT d.docum_code, d.HH_DOC_CODE AS hh_doc_code, d.DatDoc, d.isDell, d.TDOC AS ImageIndex,
           k.HH_DOC_NAME AS TypeDocAction, d.IDKART, d.IDKART AS IDKart,
           ISNULL(p.SHORTNAME, d.txShortName) AS PetInfo, c.tel_sot AS Phone, CAST(c.Urist AS bit) AS isOrg,
           ISNULL(c.FAMIL, d.txFIOOwner) AS ClientInfo, c.Adress, c.ID_CLIENT AS IDClient, u.NameDoc AS NameDoctor,
           d.N_US_KINDVIS AS ZAMET_TXT,
           (SELECT ISNULL(SUM(s.PRICE * s.SERVICE_COUNT), 0) FROM dbo.repl_AA_AA_CLIENT_SERVICE s
            WHERE s.idglobal_clinic = d.idglobal_clinic AND s.docum_code = d.docum_code) AS SumServices,
           (SELECT ISNULL(SUM(b.SUMMA), 0) FROM dbo.repl_AA_B_BILL b
            WHERE b.idglobal_clinic = d.idglobal_clinic AND b.docum_code = d.docum_code
              AND ISNULL(b.isDell, 0) = 0) AS SumBills,
           CAST(0 AS money) AS SUSLO, c.bnrest AS ClientLS, '' AS SGS1, '' AS SGSUr
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.cfg_HH_DOC_CODES k ON k.HH_DOC_CODE = d.HH_DOC_CODE
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = d.idglobal_clinic AND p.IDKART = d.IDKART
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = d.idglobal_clinic AND u.IDDoctor = d.iddoctor
    WHERE d.idglobal_clinic = @idglobal_Clinic AND d.docum_code_p IS NULL AND d.DatDoc BETWEEN @dtbeg AND @dtend
    ORDER BY d.DatDoc DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_reception_jurnalDocuments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_jurnalDocuments
GO
-- Every document of the clinic made in the period with its kind, its author, the counts of its
-- recommendations, services and bills, the animal and the owner.
CREATE PROCEDURE dbo.prsys_reception_jurnalDocuments @idglobal_Clinic uniqueidentifier, @dtbeg datetime,
    @dtend datetime
AS
BEGIN
    SELECT d.docum_code AS Docum_Code, d.HH_DOC_CODE AS hh_doc_code, d.DatDoc, d.isDell, d.TDOC AS ImageIndex,
           k.HH_DOC_NAME, CAST(NULL AS nvarchar(255)) AS Diag, u.NameDoc AS Avtor, d.IDKART AS IDKart_p,
           d.IDKART AS IDKART_P, ISNULL(p.SHORTNAME, d.txShortName) AS PETINFO,
           ISNULL(c.FAMIL, d.txFIOOwner) AS ClientInfo, c.ID_CLIENT AS ID_Client,
           (SELECT COUNT(*) FROM dbo.repl_HH_RECOMEND r
            WHERE r.idglobal_clinic = d.idglobal_clinic AND r.docum_code = d.docum_code) AS RECOMCNT,
           (SELECT COUNT(*) FROM dbo.repl_AA_AA_CLIENT_SERVICE s
            WHERE s.idglobal_clinic = d.idglobal_clinic AND s.docum_code = d.docum_code) AS USLCNT,
           (SELECT COUNT(*) FROM dbo.repl_AA_B_BILL b
            WHERE b.idglobal_clinic = d.idglobal_clinic AND b.docum_code = d.docum_code) AS BILLSCNT,
           d.docum_code, '' AS SGS1, '' AS SGS2, '' AS SGS3, '' AS SGS4, '' AS SGS7
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.cfg_HH_DOC_CODES k ON k.HH_DOC_CODE = d.HH_DOC_CODE
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = d.idglobal_clinic AND p.IDKART = d.IDKART
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = d.idglobal_clinic AND u.IDDoctor = d.iddoctor
    WHERE d.idglobal_clinic = @idglobal_Clinic AND d.DatDoc BETWEEN @dtbeg AND @dtend
    ORDER BY d.DatDoc DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_jurnal_repl_drug_prescription_forms') IS NOT NULL
    DROP PROCEDURE dbo.prsys_jurnal_repl_drug_prescription_forms
GO
-- The clinic's prescription forms written in the period, newest first.
CREATE PROCEDURE dbo.prsys_jurnal_repl_drug_prescription_forms @idglobal_clinic uniqueidentifier, @dtbeg datetime,
    @dtend datetime
AS
BEGIN
    SELECT f.id_prescription_form, f.is_issued, f.dt_prescription, f.nomber_prescription, f.idCardPet,
           f.idCardPet AS IDKART, p.SHORTNAME AS PetInfo, c.FAMIL AS ClientFio, u.NameDoc AS DoctorFio,
           f.PrescriptionInfo, f.docum_code, '' AS SGS
    FROM dbo.repl_drug_prescription_forms f
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = f.idglobal_clinic AND p.IDKART = f.idCardPet
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = f.idglobal_clinic AND u.IDDoctor = f.iddoctor
    WHERE f.idglobal_clinic = @idglobal_clinic AND f.dt_prescription BETWEEN @dtbeg AND @dtend
    ORDER BY f.dt_prescription DESC;
END
GO
