-- The documents journal of an animal: the documents of every clinic (repl_hh_history_documents) with their
-- kinds (cfg_HH_DOC_CODES), the rows the journal counts under a document in both forms (repl_ tables of
-- every clinic, keyed by clinic, and the clinic's own tables keyed by document code), the calls, work
-- plans and laboratory results shown in it, and the users' journal settings.

-- Document kinds: HH_DOC_CODE "QV" visit, "QVV" home visit, "QSG" hospital or hotel stay, "QSI" isolation
-- ward stay, "QSV" discharge, "LBR" laboratory register, "LBN" laboratory direction; idFormVersion 2 marks
-- a kind with a second-version layout.
IF OBJECT_ID(N'dbo.cfg_HH_DOC_CODES') IS NULL
    CREATE TABLE dbo.cfg_HH_DOC_CODES (
        HH_DOC_CODE nvarchar(10) NOT NULL PRIMARY KEY,
        HH_DOC_NAME nvarchar(255) NULL,
        idFormVersion int NULL,
        IDGR_DOC int NULL,
        isus bit NULL,
        TNN nvarchar(100) NULL,
        IDGUID uniqueidentifier NULL,
        CNTFIELDS int NULL
    )
GO
-- Documents of every clinic. A top-level document of the journal has no parent (docum_code_p) and its
-- journal kind in TDOC: 2 primary visit, 3 secondary visit, 5 home visit, 6 hospital or hotel stay,
-- 7 isolation ward stay, 8 discharge, 9 laboratory register. Documents made under another one name it in
-- docum_code_p; a laboratory direction names its register.
IF OBJECT_ID(N'dbo.repl_hh_history_documents') IS NULL
    CREATE TABLE dbo.repl_hh_history_documents (
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NOT NULL,
        docum_code_p nvarchar(50) NULL,
        HH_DOC_CODE nvarchar(10) NULL,
        IDKART varchar(13) NULL,
        DatDoc datetime NULL,
        isDell bit NULL,
        gl_docum_code uniqueidentifier NULL,
        TDOC int NULL,
        N_US_KINDVIS nvarchar(255) NULL,
        rsp_isSet bit NULL,
        isReady bit NULL,
        PeriodDTBeg datetime NULL,
        PeriodDTEnd datetime NULL,
        txShortName nvarchar(150) NULL,
        txFIOOwner nvarchar(250) NULL,
        iddoctor int NULL,
        PRIMARY KEY (docum_code, idglobal_clinic)
    )
GO
-- Services of documents, all clinics; the clinic's own table gains the document code.
IF OBJECT_ID(N'dbo.repl_AA_AA_CLIENT_SERVICE') IS NULL
    CREATE TABLE dbo.repl_AA_AA_CLIENT_SERVICE (
        gl_IND_SERVICES uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NULL,
        ID_SVC_SERVICES int NULL,
        SERVICE_COUNT float NULL,
        PRICE money NULL
    )
GO
IF COL_LENGTH(N'dbo.AA_AA_CLIENT_SERVICE', N'docum_code') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD docum_code nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.AA_AA_CLIENT_SERVICE', N'gl_IND_SERVICES') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD gl_IND_SERVICES uniqueidentifier NULL
GO
-- Bills of documents, all clinics; the clinic's own table gains the document code and the global id.
IF OBJECT_ID(N'dbo.repl_AA_B_BILL') IS NULL
    CREATE TABLE dbo.repl_AA_B_BILL (
        gl_id_bill uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NULL,
        NOMBER_BILL nvarchar(50) NULL,
        DATE_BILL datetime NULL,
        SUMMA money NULL,
        isDell bit NULL
    )
GO
IF COL_LENGTH(N'dbo.AA_B_BILL', N'docum_code') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD docum_code nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.AA_B_BILL', N'gl_id_bill') IS NULL
    ALTER TABLE dbo.AA_B_BILL ADD gl_id_bill uniqueidentifier NULL
GO
-- Recommendations of documents.
IF OBJECT_ID(N'dbo.repl_HH_RECOMEND') IS NULL
    CREATE TABLE dbo.repl_HH_RECOMEND (
        id_recomend uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NULL,
        txRecomend nvarchar(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_RECOMEND') IS NULL
    CREATE TABLE dbo.HH_RECOMEND (
        id_recomend uniqueidentifier NOT NULL PRIMARY KEY,
        docum_code nvarchar(50) NULL,
        txRecomend nvarchar(max) NULL
    )
GO
-- Files attached to documents (MK_ATF; repl_MK_ATF lists those of every clinic): the moved mark, its date
-- and the month folder of a file attached from the journal.
IF COL_LENGTH(N'dbo.MK_ATF', N'ismooved') IS NULL
    ALTER TABLE dbo.MK_ATF ADD ismooved bit NULL
GO
IF COL_LENGTH(N'dbo.MK_ATF', N'dtmoved') IS NULL
    ALTER TABLE dbo.MK_ATF ADD dtmoved datetime NULL
GO
IF COL_LENGTH(N'dbo.MK_ATF', N'newpath') IS NULL
    ALTER TABLE dbo.MK_ATF ADD newpath nvarchar(20) NULL
GO
-- Referrals and prescription forms of documents, all clinics.
IF OBJECT_ID(N'dbo.repl_hh_napravlenie') IS NULL
    CREATE TABLE dbo.repl_hh_napravlenie (
        id_napravlenie uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NULL,
        txNapravlenie nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_drug_prescription_forms') IS NULL
    CREATE TABLE dbo.repl_drug_prescription_forms (
        id_prescription_form uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NULL,
        nomber_prescription nvarchar(50) NULL,
        is_issued bit NULL
    )
GO
-- Calls of a card (the journal shows their date and reason) and the work plans of a card.
IF OBJECT_ID(N'dbo.repl_HH_HISTORY_CALLS') IS NULL
    CREATE TABLE dbo.repl_HH_HISTORY_CALLS (
        IDCALL uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        IDKART varchar(13) NULL,
        DTCALL datetime NULL,
        PRICHINA nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_AA_PL_LIST') IS NULL
    CREATE TABLE dbo.repl_AA_PL_LIST (
        guid_plan uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        IDKART varchar(13) NULL,
        DTPLAN datetime NULL,
        isclose bit NULL,
        ParName nvarchar(255) NULL,
        name_spis nvarchar(255) NULL
    )
GO
-- Laboratory results of a direction (gl_docum_code): one row per result document of a service, named by
-- its synonym, with the print template of the result.
IF OBJECT_ID(N'dbo.repl_lab_sinonim_documents') IS NULL
    CREATE TABLE dbo.repl_lab_sinonim_documents (
        id_sinonim_doc uniqueidentifier NOT NULL PRIMARY KEY,
        gl_docum_code uniqueidentifier NOT NULL,
        gl_IND_SERVICES uniqueidentifier NULL,
        sinonim_name nvarchar(255) NULL,
        idLabDocsPrint uniqueidentifier NULL
    )
GO
-- Journal settings of a user (doctor) of a clinic, and the defaults for a user who has none:
-- 1000 panel width, 1100 sort order, 1300 events in the short list, 1301 the word "Визит ", 1305 order
-- of a visit caption, 1310 the document number in visit captions.
IF OBJECT_ID(N'dbo.cfg_treeparams_default') IS NULL
    CREATE TABLE dbo.cfg_treeparams_default (
        code_param int NOT NULL PRIMARY KEY,
        ValueInt int NULL,
        NameParam nvarchar(100) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_treeparams_users') IS NULL
    CREATE TABLE dbo.repl_treeparams_users (
        iddoctor int NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        code_param int NOT NULL,
        ValueInt int NULL,
        PRIMARY KEY (iddoctor, idglobal_clinic, code_param)
    )
GO
-- Names of the paper card's location states (HH_KART_SOST), and the cabinet and doctor views the paper
-- card's movement reads.
IF OBJECT_ID(N'dbo.HH_SOST_KINDS') IS NULL
    CREATE TABLE dbo.HH_SOST_KINDS (
        SELF_ID int NOT NULL PRIMARY KEY,
        NAMEKINDS nvarchar(150) NULL
    )
GO
