-- The documents journal: the top-level events of an animal's group, the documents under a document, the
-- laboratory results of a direction, the journal settings of a user, and the paper card's cabinet and
-- doctor views.
IF OBJECT_ID(N'dbo.prsys_fn_tab_makehronologic_newVariant') IS NOT NULL
    DROP PROCEDURE dbo.prsys_fn_tab_makehronologic_newVariant
GO
-- The events of the cards of the pets group @idgr: plans (TDOC 1), the top-level documents (their TDOC),
-- calls (4) and records to reception (10), oldest first for @KindSort 1, newest first for 2; with
-- @isTopOnly 1 only the newest @CountTopRecords events.
CREATE PROCEDURE dbo.prsys_fn_tab_makehronologic_newVariant
    @idgr uniqueidentifier,
    @KindSort int,
    @isTopOnly bit,
    @CountTopRecords int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @cards TABLE (IDKART varchar(13) NOT NULL);
    INSERT INTO @cards (IDKART)
        SELECT IDKART FROM dbo.Pacients WHERE idgr_pets = @idgr
        UNION SELECT IDKART FROM dbo.repl_Pacients WHERE idgr_pets = @idgr;
    DECLARE @e TABLE (
        n int IDENTITY(1, 1) NOT NULL,
        DTSOB datetime NULL, TDOC int NOT NULL, gl_docum_code uniqueidentifier NULL, DOCUM_CODE nvarchar(50) NULL,
        idglobal_clinic uniqueidentifier NULL, N_US_KINDVIS nvarchar(255) NULL, isDell bit NULL, rsp_isSet bit NULL,
        isReady bit NULL, PeriodDTBeg datetime NULL, PeriodDTEnd datetime NULL, isclose bit NULL,
        guid_plan uniqueidentifier NULL, ParName nvarchar(255) NULL, name_spis nvarchar(255) NULL,
        PRICHINA nvarchar(500) NULL, IDCALL uniqueidentifier NULL, Doctor nvarchar(150) NULL);
    INSERT INTO @e (DTSOB, TDOC, gl_docum_code, DOCUM_CODE, idglobal_clinic, N_US_KINDVIS, isDell, rsp_isSet, isReady,
                    PeriodDTBeg, PeriodDTEnd)
        SELECT d.DatDoc, d.TDOC, d.gl_docum_code, d.docum_code, d.idglobal_clinic, d.N_US_KINDVIS,
               ISNULL(d.isDell, 0), ISNULL(d.rsp_isSet, 0), ISNULL(d.isReady, 0), d.PeriodDTBeg, d.PeriodDTEnd
        FROM dbo.repl_hh_history_documents d
        WHERE d.TDOC IS NOT NULL AND d.docum_code_p IS NULL AND d.IDKART IN (SELECT IDKART FROM @cards);
    INSERT INTO @e (DTSOB, TDOC, guid_plan, idglobal_clinic, isclose, ParName, name_spis)
        SELECT p.DTPLAN, 1, p.guid_plan, p.idglobal_clinic, ISNULL(p.isclose, 0), p.ParName, p.name_spis
        FROM dbo.repl_AA_PL_LIST p WHERE p.IDKART IN (SELECT IDKART FROM @cards);
    INSERT INTO @e (DTSOB, TDOC, IDCALL, idglobal_clinic, PRICHINA)
        SELECT c.DTCALL, 4, c.IDCALL, c.idglobal_clinic, c.PRICHINA
        FROM dbo.repl_HH_HISTORY_CALLS c WHERE c.IDKART IN (SELECT IDKART FROM @cards);
    INSERT INTO @e (DTSOB, TDOC, IDCALL, idglobal_clinic, Doctor)
        SELECT r.dtbeg, 10, r.idrrr, r.idglobal_clinic,
               (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u
                WHERE u.IDDoctor = r.iddoctor AND u.idglobal_clinic = r.idglobal_clinic)
        FROM dbo.repl_mkrtu_record_to_priem r WHERE r.idKart IN (SELECT IDKART FROM @cards);
    SELECT x.DTSOB, x.TDOC, x.gl_docum_code, x.DOCUM_CODE, x.idglobal_clinic, x.N_US_KINDVIS, x.isDell, x.rsp_isSet,
           x.isReady, x.PeriodDTBeg, x.PeriodDTEnd, x.isclose, x.guid_plan, x.ParName, x.name_spis, x.PRICHINA,
           x.IDCALL, x.Doctor
    FROM (SELECT e.*, ROW_NUMBER() OVER (ORDER BY e.DTSOB DESC, e.n DESC) AS rn FROM @e e) x
    WHERE ISNULL(@isTopOnly, 0) = 0 OR x.rn <= ISNULL(@CountTopRecords, 0)
    ORDER BY CASE WHEN @KindSort = 1 THEN x.rn END DESC, CASE WHEN @KindSort = 2 THEN x.rn END ASC, x.n;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_SeeListDetailsDocuments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_SeeListDetailsDocuments
GO
-- The documents made under @docum_code_parent in the clinic, without those of kind @not_hh_doc_code, by date
-- (@OrderKind 1 oldest first, 2 newest first, else as stored).
CREATE PROCEDURE dbo.prsys_karta_SeeListDetailsDocuments
    @idglobal_Clinic uniqueidentifier,
    @docum_code_parent nvarchar(150),
    @not_hh_doc_code nvarchar(10),
    @OrderKind int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.docum_code AS DOCUM_CODE, d.idglobal_clinic AS idglobal_Clinic, k.HH_DOC_NAME, d.HH_DOC_CODE,
           ISNULL(d.isDell, 0) AS isDell, d.gl_docum_code, d.DatDoc, d.txShortName, d.txFIOOwner,
           ISNULL(k.idFormVersion, 1) AS idFormVersion
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.cfg_HH_DOC_CODES k ON k.HH_DOC_CODE = d.HH_DOC_CODE
    WHERE d.idglobal_clinic = @idglobal_Clinic AND d.docum_code_p = @docum_code_parent
      AND ISNULL(d.HH_DOC_CODE, N'') <> ISNULL(@not_hh_doc_code, N'')
    ORDER BY CASE WHEN @OrderKind = 1 THEN d.DatDoc END ASC, CASE WHEN @OrderKind = 2 THEN d.DatDoc END DESC,
             d.docum_code;
END
GO
IF OBJECT_ID(N'dbo.fnsys_lab_ListDocumentsOfSinonimsOnNaprav') IS NOT NULL
    DROP FUNCTION dbo.fnsys_lab_ListDocumentsOfSinonimsOnNaprav
GO
-- The laboratory results of a direction by its global document code.
CREATE FUNCTION dbo.fnsys_lab_ListDocumentsOfSinonimsOnNaprav (@gl_docum_code uniqueidentifier)
RETURNS TABLE
AS
RETURN (
    SELECT s.sinonim_name, s.idLabDocsPrint, s.gl_IND_SERVICES
    FROM dbo.repl_lab_sinonim_documents s
    WHERE s.gl_docum_code = @gl_docum_code
)
GO
IF OBJECT_ID(N'dbo.prsys_treeparamsUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_treeparamsUsers
GO
-- The journal settings of a doctor in a clinic: the stored value of each setting, the default otherwise.
CREATE PROCEDURE dbo.prsys_treeparamsUsers
    @iddoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.code_param,
           ISNULL((SELECT TOP 1 u.ValueInt FROM dbo.repl_treeparams_users u
                   WHERE u.iddoctor = @iddoctor AND u.idglobal_clinic = @idglobal_Clinic AND u.code_param = d.code_param),
                  d.ValueInt) AS ValueInt
    FROM dbo.cfg_treeparams_default d
    ORDER BY d.code_param;
END
GO
IF OBJECT_ID(N'dbo.prsys_update_settings_treeparams') IS NOT NULL
    DROP PROCEDURE dbo.prsys_update_settings_treeparams
GO
-- Stores one journal setting of a doctor in a clinic.
CREATE PROCEDURE dbo.prsys_update_settings_treeparams
    @parCode int,
    @ValuePr int,
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_treeparams_users SET ValueInt = @ValuePr
    WHERE iddoctor = @idDoctor AND idglobal_clinic = @idglobal_Clinic AND code_param = @parCode;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.repl_treeparams_users (iddoctor, idglobal_clinic, code_param, ValueInt)
        VALUES (@idDoctor, @idglobal_Clinic, @parCode, @ValuePr);
END
GO
IF OBJECT_ID(N'dbo.xv_CabDoct') IS NOT NULL
    DROP VIEW dbo.xv_CabDoct
GO
-- The doctors of the cabinets of the own clinic.
CREATE VIEW dbo.xv_CabDoct
AS
SELECT c.IDCab, c.IDDoctor, c.DB
FROM dbo.repl_xv_CabDoct c
WHERE c.idglobal_Clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.xv_Doctors') IS NOT NULL
    DROP VIEW dbo.xv_Doctors
GO
-- The doctors of the own clinic.
CREATE VIEW dbo.xv_Doctors
AS
SELECT u.IDDoctor, u.NameDoc, CAST(NULL AS nvarchar(255)) AS Prim
FROM dbo.repl_mkuser u
WHERE u.idglobal_clinic = dbo.getClinicID() AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
GO
