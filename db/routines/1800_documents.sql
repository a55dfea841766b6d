-- Visit documents: the kind's parameters, the document number generator and its check, the header row and
-- the kind's data row, the reference books of a kind, the lists of the header editors, the per-table insert
-- and update procedures of the header and of the sample kind "EXM" (their parameter lists by kind code:
-- pr_cl_editor_get_params_of_tab_procedures, routines/0701).

-- The parameters of a kind for a clinic and login: the login's operator, the clinic's branch, the kind's
-- GUID, its flags (NULL counts as off), data table, waiting-list flag and layout version.
IF OBJECT_ID(N'dbo.pr_cl_doc_history_doc_params') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_history_doc_params
GO
CREATE PROCEDURE dbo.pr_cl_doc_history_doc_params
    @idglobal_clinic uniqueidentifier,
    @login nvarchar(50),
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idoperator int;
    DECLARE @idfilial int;
    SELECT TOP 1 @idoperator = IDDoctor FROM dbo.repl_mkuser
    WHERE idglobal_clinic = @idglobal_clinic AND mklog = @login;
    SELECT TOP 1 @idfilial = idfilial FROM dbo.repl_listfilials WHERE idglobal_clinic = @idglobal_clinic;
    SELECT @idoperator AS Idoperator, @idfilial AS idfilial, k.IDGUID AS idguid_document_hh_doc_code,
        k.H_DIAGNOS, k.h_ExecProcedures, k.h_PlanDiagnost, k.H_NAPRAV, k.H_USLUG, k.H_BILLS, k.H_RECOMEND,
        k.H_VACTIN, k.H_MONITORS, k.H_CONTROL_DIAG, k.H_RECOMKORM, k.H_CONTROL, k.mTableName, k.h_SheetWait,
        k.idFormVersion, k.H_DOPOL, k.H_PRINT, k.H_DOCS, k.Hdc_make, k.Hlv_vis, k.Hlv_make, k.Hslu, k.Hprognos,
        k.HCdiag, k.Hdlab
    FROM dbo.cfg_HH_DOC_CODES k
    WHERE k.HH_DOC_CODE = @hh_doc_code;
END
GO
-- A new document number of the clinic: the prefix and the next value of the clinic's document generator.
-- A clinic whose generator has not been set up (prsys_admin_GeneratorCheck) gets no number.
IF OBJECT_ID(N'dbo.pr_cl_generator_new_docum_code') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_generator_new_docum_code
GO
CREATE PROCEDURE dbo.pr_cl_generator_new_docum_code
    @idglobal_clinic uniqueidentifier,
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @value int;
    DECLARE @prefix nvarchar(20);
    BEGIN TRAN;
    UPDATE dbo.sys_code_generators SET lastValue = lastValue + 1
    WHERE idglobal_Clinic = @idglobal_clinic AND idNameTab = N'hh_history_documents';
    SELECT @value = lastValue, @prefix = prefix FROM dbo.sys_code_generators
    WHERE idglobal_Clinic = @idglobal_clinic AND idNameTab = N'hh_history_documents';
    COMMIT TRAN;
    IF @value IS NULL
        SELECT CAST(NULL AS nvarchar(50)) AS docum_code;
    ELSE
        SELECT ISNULL(@prefix, N'') + CAST(@value AS nvarchar(20)) AS docum_code;
END
GO
-- Sets up the document generator of the database's own clinic when it is missing, continuing after the
-- highest number its documents already have.
IF OBJECT_ID(N'dbo.prsys_admin_GeneratorCheck') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_GeneratorCheck
GO
CREATE PROCEDURE dbo.prsys_admin_GeneratorCheck
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier;
    SET @clinic = dbo.getClinicID();
    IF @clinic IS NULL RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.sys_code_generators
                   WHERE idglobal_Clinic = @clinic AND idNameTab = N'hh_history_documents')
        INSERT INTO dbo.sys_code_generators (idglobal_Clinic, idNameTab, prefix, lastValue)
        SELECT @clinic, N'hh_history_documents', N'',
            ISNULL(MAX(CASE WHEN ISNUMERIC(docum_code) = 1 AND docum_code NOT LIKE N'%[^0-9]%'
                            AND LEN(docum_code) < 10 THEN CAST(docum_code AS int) END), 0)
        FROM dbo.repl_hh_history_documents WHERE idglobal_clinic = @clinic;
END
GO
-- The header row as the document edits it: the empty structure, and one document's row with the name of its
-- operator.
IF OBJECT_ID(N'dbo.pr_cl_doc_history_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_history_documents
GO
CREATE PROCEDURE dbo.pr_cl_doc_history_documents
AS
BEGIN
    SET NOCOUNT ON;
    SELECT TOP 0 h.docum_code, h.docum_code_p, h.DatDoc, h.IDKart_P, h.HH_DOC_CODE, h.idclinik_p, h.iddoctor,
        h.idglobal_clinic, h.gl_docum_code, h.idOperator, h.dtLastEdit, h.rsp_isSet, h.rsp_timeRecord,
        h.rsp_isByRecord, h.rsp_id_spetial, h.IDAssistent, h.IDLECHDOCTOR, h.IDSLU, h.IDPROGNOS,
        h.DTBEG, h.isleft, h.whomakeleft, h.txt_plandiagnost, h.txt_vypprocedures, h.recom_korm,
        CAST(NULL AS nvarchar(150)) AS NameOperator
    FROM dbo.repl_hh_history_documents h;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_doc_select_history_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_select_history_documents
GO
CREATE PROCEDURE dbo.pr_cl_doc_select_history_documents
    @docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT h.docum_code, h.docum_code_p, h.DatDoc, h.IDKart_P, h.HH_DOC_CODE, h.idclinik_p, h.iddoctor,
        h.idglobal_clinic, h.gl_docum_code, h.idOperator, h.dtLastEdit, h.rsp_isSet, h.rsp_timeRecord,
        h.rsp_isByRecord, h.rsp_id_spetial, h.IDAssistent, h.IDLECHDOCTOR, h.IDSLU, h.IDPROGNOS,
        h.DTBEG, h.isleft, h.whomakeleft, h.txt_plandiagnost, h.txt_vypprocedures, h.recom_korm,
        (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u
         WHERE u.idglobal_clinic = h.idglobal_clinic AND u.IDDoctor = h.idOperator) AS NameOperator
    FROM dbo.repl_hh_history_documents h
    WHERE h.docum_code = @docum_code AND h.idglobal_clinic = @idglobal_clinic;
END
GO
-- The data row of a document in its kind's table (repl_ + mTableName), or the table's empty structure when
-- neither clinic nor number is given.
IF OBJECT_ID(N'dbo.pr_cl_doc_select_universal_document_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_select_universal_document_hh_doc_code
GO
CREATE PROCEDURE dbo.pr_cl_doc_select_universal_document_hh_doc_code
    @hh_doc_code nvarchar(10),
    @idglobal_clinic uniqueidentifier,
    @docum_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128);
    DECLARE @sql nvarchar(max);
    SELECT @table = mTableName FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code;
    IF @table IS NULL OR @table LIKE N'%[^A-Za-z0-9_]%'
    BEGIN
        RAISERROR(N'The kind has no data table', 16, 1);
        RETURN;
    END
    IF @idglobal_clinic IS NULL AND @docum_code IS NULL
        SET @sql = N'SELECT TOP 0 * FROM dbo.repl_' + @table;
    ELSE
        SET @sql = N'SELECT * FROM dbo.repl_' + @table + N' WHERE DOCUM_CODE = @code AND idglobal_clinic = @clinic';
    EXEC sp_executesql @sql, N'@code nvarchar(50), @clinic uniqueidentifier', @code = @docum_code,
        @clinic = @idglobal_clinic;
END
GO
-- The reference books of a kind's fields, one row per book: typespr 0 a table book (tablenam), 1 a
-- user-value book.
IF OBJECT_ID(N'dbo.pr_cl_doc_getlist_spravoch_of_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_getlist_spravoch_of_documents
GO
CREATE PROCEDURE dbo.pr_cl_doc_getlist_spravoch_of_documents
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT 0 AS typespr, t.SS_NAME AS tablenam, b.HH_SPR, CAST(NULL AS uniqueidentifier) AS IDSPR
    FROM (SELECT DISTINCT HH_SPR FROM dbo.cfg_mkuser_global
          WHERE HH_DOC_CODE = @hh_doc_code AND HH_SPR IS NOT NULL) b
    JOIN dbo.cfg_AA_SS_TABLES t ON t.SPR_CODE = b.HH_SPR
    UNION ALL
    SELECT 1, NULL, NULL, u.IDSPR
    FROM (SELECT DISTINCT IDSPR FROM dbo.cfg_mkuser_global
          WHERE HH_DOC_CODE = @hh_doc_code AND HH_SPR IS NULL AND IDSPR IS NOT NULL) u
    ORDER BY 1, 3;
END
GO
-- The lists of the header editors.
IF OBJECT_ID(N'dbo.pr_cl_sp_list_nondell_users') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_sp_list_nondell_users
GO
CREATE PROCEDURE dbo.pr_cl_sp_list_nondell_users
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDDoctor AS iddoctor, NameDoc AS nameDoc FROM dbo.repl_mkuser
    WHERE idglobal_clinic = @idglobal_clinic AND ISNULL(isDell, 0) = 0 AND IDDoctor IS NOT NULL
    ORDER BY NameDoc;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_doc_sp_list_sost_slu') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_sp_list_sost_slu
GO
CREATE PROCEDURE dbo.pr_cl_doc_sp_list_sost_slu
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDSLU, NameSlu FROM dbo.cfg_sost_slu
    WHERE idglobal_clinic IS NULL OR idglobal_clinic = @idglobal_clinic
    ORDER BY IDSLU;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_doc_sp_list_prognos') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_doc_sp_list_prognos
GO
CREATE PROCEDURE dbo.pr_cl_doc_sp_list_prognos
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_prognos, nameprognos FROM dbo.cfg_prognos ORDER BY id_prognos;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_sp_special') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_sp_special
GO
CREATE PROCEDURE dbo.pr_cl_sp_special
AS
BEGIN
    SET NOCOUNT ON;
    SELECT iddoctorspecial, namespecial FROM dbo.cfg_doctor_specials ORDER BY namespecial;
END
GO
-- The number of diagnoses of a document.
IF OBJECT_ID(N'dbo.fn_DOC_GetCountDiagnosov') IS NOT NULL
    DROP FUNCTION dbo.fn_DOC_GetCountDiagnosov
GO
CREATE FUNCTION dbo.fn_DOC_GetCountDiagnosov (@docum_code nvarchar(50))
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.HH_DIAGNOS_DOCUMS WHERE DOCUM_CODE = @docum_code);
END
GO
-- The header row's insert and update (the card's IDKART follows IDKart_P).
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_hh_history_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_hh_history_documents
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_hh_history_documents
    @docum_code nvarchar(50),
    @docum_code_p nvarchar(50),
    @DatDoc datetime,
    @IDKart_P varchar(13),
    @HH_DOC_CODE nvarchar(10),
    @idclinik_p int,
    @iddoctor int,
    @idglobal_clinic uniqueidentifier,
    @gl_docum_code uniqueidentifier,
    @idOperator int,
    @dtLastEdit datetime,
    @rsp_isSet bit,
    @rsp_timeRecord datetime,
    @rsp_isByRecord bit,
    @rsp_id_spetial int,
    @IDAssistent int,
    @IDLECHDOCTOR int,
    @IDSLU int,
    @IDPROGNOS int,
    @DTBEG datetime = NULL,
    @isleft bit = NULL,
    @whomakeleft nvarchar(255) = NULL,
    @txt_plandiagnost nvarchar(max) = NULL,
    @txt_vypprocedures nvarchar(max) = NULL,
    @recom_korm nvarchar(max) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_hh_history_documents (docum_code, docum_code_p, DatDoc, IDKart_P, IDKART, HH_DOC_CODE,
        idclinik_p, iddoctor, idglobal_clinic, gl_docum_code, idOperator, dtLastEdit, rsp_isSet, rsp_timeRecord,
        rsp_isByRecord, rsp_id_spetial, IDAssistent, IDLECHDOCTOR, IDSLU, IDPROGNOS, DTBEG, isleft, whomakeleft,
        txt_plandiagnost, txt_vypprocedures, recom_korm, isDell, TDOC)
    VALUES (@docum_code, @docum_code_p, @DatDoc, @IDKart_P, @IDKart_P, @HH_DOC_CODE, @idclinik_p, @iddoctor,
        @idglobal_clinic, @gl_docum_code, @idOperator, @dtLastEdit, @rsp_isSet, @rsp_timeRecord, @rsp_isByRecord,
        @rsp_id_spetial, @IDAssistent, @IDLECHDOCTOR, @IDSLU, @IDPROGNOS, @DTBEG, @isleft, @whomakeleft,
        @txt_plandiagnost, @txt_vypprocedures, @recom_korm, 0,
        -- the journal kind of the kinds the card creates: a visit (primary without a parent, secondary under
        -- one), a home visit, the two stays, a discharge and a laboratory register; other kinds have none
        CASE @HH_DOC_CODE WHEN N'QV' THEN CASE WHEN @docum_code_p IS NULL THEN 2 ELSE 3 END
            WHEN N'QSL' THEN 5 WHEN N'QSG' THEN 6 WHEN N'QSI' THEN 7 WHEN N'QSV' THEN 8 WHEN N'LBR' THEN 9
            ELSE NULL END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_hh_history_documents') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_hh_history_documents
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_hh_history_documents
    @docum_code nvarchar(50),
    @docum_code_p nvarchar(50),
    @DatDoc datetime,
    @IDKart_P varchar(13),
    @HH_DOC_CODE nvarchar(10),
    @idclinik_p int,
    @iddoctor int,
    @idglobal_clinic uniqueidentifier,
    @gl_docum_code uniqueidentifier,
    @idOperator int,
    @dtLastEdit datetime,
    @rsp_isSet bit,
    @rsp_timeRecord datetime,
    @rsp_isByRecord bit,
    @rsp_id_spetial int,
    @IDAssistent int,
    @IDLECHDOCTOR int,
    @IDSLU int,
    @IDPROGNOS int,
    @DTBEG datetime = NULL,
    @isleft bit = NULL,
    @whomakeleft nvarchar(255) = NULL,
    @txt_plandiagnost nvarchar(max) = NULL,
    @txt_vypprocedures nvarchar(max) = NULL,
    @recom_korm nvarchar(max) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_hh_history_documents SET docum_code_p = @docum_code_p, DatDoc = @DatDoc, IDKart_P = @IDKart_P,
        IDKART = @IDKart_P, HH_DOC_CODE = @HH_DOC_CODE, idclinik_p = @idclinik_p, iddoctor = @iddoctor,
        gl_docum_code = @gl_docum_code, idOperator = @idOperator, dtLastEdit = @dtLastEdit, rsp_isSet = @rsp_isSet,
        rsp_timeRecord = @rsp_timeRecord, rsp_isByRecord = @rsp_isByRecord, rsp_id_spetial = @rsp_id_spetial,
        IDAssistent = @IDAssistent, IDLECHDOCTOR = @IDLECHDOCTOR, IDSLU = @IDSLU, IDPROGNOS = @IDPROGNOS,
        DTBEG = @DTBEG, isleft = @isleft, whomakeleft = @whomakeleft, txt_plandiagnost = @txt_plandiagnost,
        txt_vypprocedures = @txt_vypprocedures, recom_korm = @recom_korm
    WHERE docum_code = @docum_code AND idglobal_clinic = @idglobal_clinic;
END
GO
-- The data row of the sample kind "EXM".
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_doc_exam') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_doc_exam
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_doc_exam
    @DOCUM_CODE nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @IDKART varchar(13),
    @TEMPERATURE numeric(5, 1),
    @WEIGHT float,
    @ANAMNESIS text,
    @COMPLAINT nvarchar(500),
    @IS_VACC bit,
    @ID_BREED int,
    @ID_COLOUR int,
    @ID_APPETITE int,
    @DT_NEXT datetime
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_doc_exam (DOCUM_CODE, idglobal_clinic, IDKART, TEMPERATURE, WEIGHT, ANAMNESIS, COMPLAINT,
        IS_VACC, ID_BREED, ID_COLOUR, ID_APPETITE, DT_NEXT)
    VALUES (@DOCUM_CODE, @idglobal_clinic, @IDKART, @TEMPERATURE, @WEIGHT, @ANAMNESIS, @COMPLAINT, @IS_VACC,
        @ID_BREED, @ID_COLOUR, @ID_APPETITE, @DT_NEXT);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_doc_exam') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_doc_exam
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_doc_exam
    @DOCUM_CODE nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @IDKART varchar(13),
    @TEMPERATURE numeric(5, 1),
    @WEIGHT float,
    @ANAMNESIS text,
    @COMPLAINT nvarchar(500),
    @IS_VACC bit,
    @ID_BREED int,
    @ID_COLOUR int,
    @ID_APPETITE int,
    @DT_NEXT datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_doc_exam SET IDKART = @IDKART, TEMPERATURE = @TEMPERATURE, WEIGHT = @WEIGHT,
        ANAMNESIS = @ANAMNESIS, COMPLAINT = @COMPLAINT, IS_VACC = @IS_VACC, ID_BREED = @ID_BREED,
        ID_COLOUR = @ID_COLOUR, ID_APPETITE = @ID_APPETITE, DT_NEXT = @DT_NEXT
    WHERE DOCUM_CODE = @DOCUM_CODE AND idglobal_clinic = @idglobal_clinic;
END
GO
