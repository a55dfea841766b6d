-- Visit documents: the kinds' flags and data tables (cfg_HH_DOC_CODES), the header row's fields in the history
-- of documents, the stored page layouts of the document type designer (cfg_mkn_newmodel), the field settings
-- of a kind (cfg_mkuser_global: required fields and reference books), the registry of table reference books
-- (cfg_AA_SS_TABLES), the values of user reference books (cfg_MKUSER_SPRVAL), the lists of the header
-- editors (states of the case, prognoses, specialities) and the data table of the sample kind "EXM".

-- Kind flags: NULL counts as off. mTableName: the kind's data table without its "repl_" prefix.
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'mTableName') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD mTableName nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'HH_DOC_CONTEXT') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD HH_DOC_CONTEXT nvarchar(255) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'EnableDo') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD EnableDo bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_DIAGNOS') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_DIAGNOS bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'h_ExecProcedures') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD h_ExecProcedures bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'h_PlanDiagnost') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD h_PlanDiagnost bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_NAPRAV') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_NAPRAV bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_USLUG') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_USLUG bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_BILLS') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_BILLS bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_RECOMEND') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_RECOMEND bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_VACTIN') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_VACTIN bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_MONITORS') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_MONITORS bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_CONTROL_DIAG') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_CONTROL_DIAG bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_RECOMKORM') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_RECOMKORM bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_CONTROL') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_CONTROL bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'h_SheetWait') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD h_SheetWait bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_DOPOL') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_DOPOL bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_PRINT') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_PRINT bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'H_DOCS') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD H_DOCS bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hdc_make') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hdc_make bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hlv_vis') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hlv_vis bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hlv_make') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hlv_make bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hslu') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hslu bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hprognos') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hprognos bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'HCdiag') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD HCdiag bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hdlab') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hdlab bit NULL
GO
-- The header row as the document edit frame shows and saves it (IDKart_P: the card; idclinik_p: the branch).
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDKart_P') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDKart_P varchar(13) NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'idclinik_p') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD idclinik_p int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'idOperator') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD idOperator int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'dtLastEdit') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD dtLastEdit datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'rsp_timeRecord') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD rsp_timeRecord datetime NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'rsp_isByRecord') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD rsp_isByRecord bit NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'rsp_id_spetial') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD rsp_id_spetial int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDAssistent') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDAssistent int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDLECHDOCTOR') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDLECHDOCTOR int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDSLU') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDSLU int NULL
GO
IF COL_LENGTH(N'dbo.repl_hh_history_documents', N'IDPROGNOS') IS NULL
    ALTER TABLE dbo.repl_hh_history_documents ADD IDPROGNOS int NULL
GO
-- Stored page layouts: a group row hangs under the kind's IDGUID, a page row under its group's idf; dfmsee is
-- the page's component stream in resource form (empty for a page without layout); id orders the rows.
IF OBJECT_ID(N'dbo.cfg_mkn_newmodel') IS NULL
    CREATE TABLE dbo.cfg_mkn_newmodel (
        idf uniqueidentifier NOT NULL PRIMARY KEY,
        idf_p uniqueidentifier NULL,
        id int NULL,
        namef nvarchar(255) NULL,
        isdefault bit NULL,
        dfmsee varbinary(max) NULL
    )
GO
-- Field settings of a kind: iscontrol marks a required field; HH_SPR names a table reference book
-- (cfg_AA_SS_TABLES.SPR_CODE), IDSPR a user-value reference book (cfg_MKUSER_SPRVAL.IDSPR).
IF OBJECT_ID(N'dbo.cfg_mkuser_global') IS NULL
    CREATE TABLE dbo.cfg_mkuser_global (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        HH_DOC_CODE nvarchar(10) NOT NULL,
        HH_NAMEFIELD nvarchar(128) NOT NULL,
        HH_DISCRFIELD nvarchar(255) NULL,
        iscontrol bit NULL,
        HH_SPR int NULL,
        IDSPR uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_AA_SS_TABLES') IS NULL
    CREATE TABLE dbo.cfg_AA_SS_TABLES (
        SPR_CODE int NOT NULL PRIMARY KEY,
        SS_NAME nvarchar(128) NOT NULL,
        SS_CAPTION nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_MKUSER_SPRVAL') IS NULL
    CREATE TABLE dbo.cfg_MKUSER_SPRVAL (
        IDSPRVAL int NOT NULL PRIMARY KEY,
        IDSPR uniqueidentifier NOT NULL,
        NAMESPRVAL nvarchar(255) NULL,
        NOMER int NULL
    )
GO
-- The lists of the header editors.
IF OBJECT_ID(N'dbo.cfg_sost_slu') IS NULL
    CREATE TABLE dbo.cfg_sost_slu (
        IDSLU int NOT NULL PRIMARY KEY,
        NameSlu nvarchar(255) NULL,
        idglobal_clinic uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_prognos') IS NULL
    CREATE TABLE dbo.cfg_prognos (
        id_prognos int NOT NULL PRIMARY KEY,
        nameprognos nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_doctor_specials') IS NULL
    CREATE TABLE dbo.cfg_doctor_specials (
        iddoctorspecial int NOT NULL PRIMARY KEY,
        namespecial nvarchar(255) NULL
    )
GO
-- The data table of the sample kind "EXM" (examination) of the designer's demo: one row per document.
IF OBJECT_ID(N'dbo.repl_doc_exam') IS NULL
    CREATE TABLE dbo.repl_doc_exam (
        DOCUM_CODE nvarchar(50) NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        IDKART varchar(13) NULL,
        TEMPERATURE numeric(5, 1) NULL,
        WEIGHT float NULL,
        ANAMNESIS text NULL,
        COMPLAINT nvarchar(500) NULL,
        IS_VACC bit NULL,
        ID_BREED int NULL,
        ID_COLOUR int NULL,
        ID_APPETITE int NULL,
        DT_NEXT datetime NULL,
        PRIMARY KEY (DOCUM_CODE, idglobal_clinic)
    )
GO
