-- The card's list panels: the directions of documents (their kind, opening and closing), the drug
-- prescription forms and the work plan entries of a card (the card and the planned date of an entry are
-- its IDKART and DTPLAN).
IF OBJECT_ID(N'dbo.spsh_napr_kinds') IS NULL
    CREATE TABLE dbo.spsh_napr_kinds (
        id_kind_naprav uniqueidentifier NOT NULL PRIMARY KEY,
        name_kind_naprav nvarchar(200) NULL
    )
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'gl_docum_Code') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD gl_docum_Code uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'dt_naprav') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD dt_naprav datetime NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_kind_naprav') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_kind_naprav uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'txt_comments') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD txt_comments nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_int_sost_naprav') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_int_sost_naprav int NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_doctor_open') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_doctor_open int NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_operator_open') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_operator_open int NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_doctor_close') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_doctor_close int NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'id_operator_close') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD id_operator_close int NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'dt_close') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD dt_close datetime NULL
GO
IF COL_LENGTH('dbo.repl_hh_napravlenie', 'closed_gl_docum_code') IS NULL
    ALTER TABLE dbo.repl_hh_napravlenie ADD closed_gl_docum_code uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'dt_prescription') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD dt_prescription datetime NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'idCardPet') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD idCardPet nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'isDell') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD isDell bit NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'IdDoctor') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD IdDoctor int NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'name_prescription_drugs') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD name_prescription_drugs nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'name_trade_drug') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD name_trade_drug nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'registration_nomber') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD registration_nomber nvarchar(100) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'id_urgent_or_immediate') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD id_urgent_or_immediate int NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'id_time_use_relative_feeding') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD id_time_use_relative_feeding int NULL
GO
-- What the prescription editor edits: the trade name of the drug reference (its drug, name and
-- registration number are read from there; the three name columns above keep the texts of older rows),
-- the dosage and the way of use.
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'id_trade_name_drug') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD id_trade_name_drug uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'dosage') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD dosage nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'dose') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD dose nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'frequency') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD frequency nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'duration') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD duration nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'application_time') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD application_time nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.repl_drug_prescription_forms', 'method_of_application') IS NULL
    ALTER TABLE dbo.repl_drug_prescription_forms ADD method_of_application nvarchar(1000) NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'dtrec') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD dtrec datetime NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'guid_spis') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD guid_spis uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'txtcom') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD txtcom nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'id_otvetstv_user') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD id_otvetstv_user uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'idpredo') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD idpredo uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'countpredo') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD countpredo int NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'edit_idglobal_Clinic') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD edit_idglobal_Clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'edit_dt') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD edit_dt datetime NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'edit_idDoctor') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD edit_idDoctor int NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'id_avtor_user') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD id_avtor_user uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'idcall') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD idcall uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.repl_AA_PL_LIST', 'isNowUpdated') IS NULL
    ALTER TABLE dbo.repl_AA_PL_LIST ADD isNowUpdated bit NULL
GO
-- The plan groups and their kinds of actions are the card's book AA_PL_GROUPS; a group or kind of no clinic
-- serves every clinic.
IF COL_LENGTH('dbo.AA_PL_GROUPS', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_PL_GROUPS ADD idglobal_clinic uniqueidentifier NULL
GO
