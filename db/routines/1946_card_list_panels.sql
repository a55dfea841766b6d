-- The card's list panels: the active directions of a card, its deleted documents, the recommendation
-- templates, the drug prescriptions of a card and the work plans of a card, with the per-table procedures
-- of the rows their editors write.
IF OBJECT_ID(N'dbo.prsys_LoadListActiveNapravlenieOfKarta') IS NOT NULL
    DROP PROCEDURE dbo.prsys_LoadListActiveNapravlenieOfKarta
GO
CREATE PROCEDURE dbo.prsys_LoadListActiveNapravlenieOfKarta
    @idglobal_Clinic uniqueidentifier,
    @idKart nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT n.id_napravlenie AS id_naprav, n.dt_naprav, k.name_kind_naprav,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_doctor_open) AS NameDoctorOpen,
           n.txt_comments,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_operator_open) AS nameAvtor,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_doctor_close) AS NameDoctorClose,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_operator_close) AS NameAvtorClose,
           n.dt_close, n.closed_gl_docum_code, n.docum_code
    FROM dbo.repl_hh_napravlenie n
    JOIN dbo.repl_hh_history_documents d ON d.docum_code = n.docum_code AND d.idglobal_clinic = n.idglobal_clinic
    LEFT JOIN dbo.spsh_napr_kinds k ON k.id_kind_naprav = n.id_kind_naprav
    WHERE d.IDKART = @idKart AND n.idglobal_clinic = @idglobal_Clinic
      AND (n.dt_close IS NULL OR n.closed_gl_docum_code IS NOT NULL)
    ORDER BY n.dt_naprav;
END
GO
-- The directions of a card still open: neither closed nor fulfilled by a document.
IF OBJECT_ID(N'dbo.prsys_getCountActiveNaprav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_getCountActiveNaprav
GO
CREATE PROCEDURE dbo.prsys_getCountActiveNaprav
    @idglobal_Clinic uniqueidentifier,
    @idKart nvarchar(50),
    @countActiveNaprav int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @countActiveNaprav = COUNT(*)
    FROM dbo.repl_hh_napravlenie n
    JOIN dbo.repl_hh_history_documents d ON d.docum_code = n.docum_code AND d.idglobal_clinic = n.idglobal_clinic
    WHERE d.IDKART = @idKart AND n.idglobal_clinic = @idglobal_Clinic AND n.dt_close IS NULL
      AND n.closed_gl_docum_code IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_listDelletedDocuments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_listDelletedDocuments
GO
CREATE PROCEDURE dbo.prsys_listDelletedDocuments
    @idglobal_clinic uniqueidentifier,
    @idKart nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.DatDoc AS [Дата документа], d.docum_code AS [Номер документа], c.HH_DOC_NAME AS [Вид документа],
           d.dtLastEdit AS [Удален]
    FROM dbo.repl_hh_history_documents d
    LEFT JOIN dbo.HH_DOC_CODES c ON c.HH_DOC_CODE = d.HH_DOC_CODE
    WHERE d.IDKART = @idKart AND d.idglobal_clinic = @idglobal_clinic AND ISNULL(d.isDell, 0) = 1
    ORDER BY d.DatDoc;
END
GO
-- The row of a recommendation template as its editor shows it (the text is edited elsewhere).
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_repl_HH_SHABLONES') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_repl_HH_SHABLONES
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_repl_HH_SHABLONES
    @IDShablone uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDShablone, idglobal_clinic, NShablone, SelfShablone, IDDoctor
    FROM dbo.repl_HH_SHABLONES WHERE IDShablone = @IDShablone;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_HH_SHABLONES') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_HH_SHABLONES
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_HH_SHABLONES
    @IDShablone uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @NShablone nvarchar(250),
    @SelfShablone bit,
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_HH_SHABLONES (IDShablone, idglobal_clinic, NShablone, SelfShablone, IDDoctor)
    VALUES (@IDShablone, @idglobal_clinic, @NShablone, @SelfShablone, @IDDoctor);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_HH_SHABLONES') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_HH_SHABLONES
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_HH_SHABLONES
    @IDShablone uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @NShablone nvarchar(250),
    @SelfShablone bit,
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_HH_SHABLONES SET idglobal_clinic = @idglobal_clinic, NShablone = @NShablone,
           SelfShablone = @SelfShablone, IDDoctor = @IDDoctor
    WHERE IDShablone = @IDShablone;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_HH_SHABLONES') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_HH_SHABLONES
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_HH_SHABLONES
    @IDShablone uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_HH_SHABLONES WHERE IDShablone = @IDShablone;
END
GO
-- The prescriptions of a card that are not deleted, newest first; the drug, the trade name and its
-- registration number from the drug reference (an older row without a trade name shows its own texts).
IF OBJECT_ID(N'dbo.prsys_drug_listOfCardPet') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drug_listOfCardPet
GO
CREATE PROCEDURE dbo.prsys_drug_listOfCardPet
    @idglobal_clinic uniqueidentifier,
    @idCardPet nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT f.id_prescription_form, CAST(ISNULL(f.is_issued, 0) AS bit) AS is_issued, f.nomber_prescription,
           f.dt_prescription, ISNULL(d.name_prescription_drugs, f.name_prescription_drugs) AS name_prescription_drugs,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = f.IdDoctor) AS NameDoc,
           ISNULL(t.name_trade_name_drug, f.name_trade_drug) AS name_trade_drug,
           ISNULL(t.registration_number, f.registration_nomber) AS registration_nomber, f.docum_code, N'' AS SGS
    FROM dbo.repl_drug_prescription_forms f
    LEFT JOIN dbo.cfg_trade_name_drugs t ON t.id_trade_name_drug = f.id_trade_name_drug
    LEFT JOIN dbo.cfg_prescription_drugs d ON d.id_prescription_drugs = t.id_prescription_drugs
    WHERE f.idCardPet = @idCardPet AND f.idglobal_clinic = @idglobal_clinic AND ISNULL(f.isDell, 0) = 0
    ORDER BY f.dt_prescription DESC;
END
GO
-- The trade names a prescription is written for, with their drug and registration number.
IF OBJECT_ID(N'dbo.prsys_LoadSprOf_Drugs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_LoadSprOf_Drugs
GO
CREATE PROCEDURE dbo.prsys_LoadSprOf_Drugs
AS
BEGIN
    SET NOCOUNT ON;
    SELECT t.id_trade_name_drug, t.name_trade_name_drug, t.registration_number, d.name_prescription_drugs
    FROM dbo.cfg_trade_name_drugs t
    LEFT JOIN dbo.cfg_prescription_drugs d ON d.id_prescription_drugs = t.id_prescription_drugs
    ORDER BY t.name_trade_name_drug, t.registration_number;
END
GO
IF OBJECT_ID(N'dbo.prsys_spload_cfg_sp_drugs_urgent_or_immediate') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spload_cfg_sp_drugs_urgent_or_immediate
GO
CREATE PROCEDURE dbo.prsys_spload_cfg_sp_drugs_urgent_or_immediate
AS
BEGIN
    SET NOCOUNT ON;
    SELECT k.id_urgent_or_immediate, k.name_urgent_or_immediate
    FROM (VALUES (1, N'Обычный'), (2, N'Срочно'), (3, N'Немедленно')) k (id_urgent_or_immediate, name_urgent_or_immediate);
END
GO
IF OBJECT_ID(N'dbo.prsys_spload_cfg_sp_drugs_relative_feeding') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spload_cfg_sp_drugs_relative_feeding
GO
CREATE PROCEDURE dbo.prsys_spload_cfg_sp_drugs_relative_feeding
AS
BEGIN
    SET NOCOUNT ON;
    SELECT k.id_time_use_relative_feeding, k.name_relative_feeding
    FROM (VALUES (1, N'До кормления'), (2, N'Во время кормления'), (3, N'После кормления'))
         k (id_time_use_relative_feeding, name_relative_feeding);
END
GO
-- A prescription may still be changed while it is not issued.
IF OBJECT_ID(N'dbo.fnsys_canDoOperationWith_drug_prescription_form') IS NOT NULL
    DROP FUNCTION dbo.fnsys_canDoOperationWith_drug_prescription_form
GO
CREATE FUNCTION dbo.fnsys_canDoOperationWith_drug_prescription_form (@id_prescription_form uniqueidentifier)
RETURNS bit
AS
BEGIN
    RETURN CASE WHEN EXISTS (SELECT 1 FROM dbo.repl_drug_prescription_forms
                             WHERE id_prescription_form = @id_prescription_form AND ISNULL(is_issued, 0) = 0
                               AND ISNULL(isDell, 0) = 0)
                THEN 1 ELSE 0 END;
END
GO
-- Issues a prescription: the next number of its clinic, marked issued; an issued one keeps its number.
IF OBJECT_ID(N'dbo.prsys_drug_issuing_a_prescription') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drug_issuing_a_prescription
GO
CREATE PROCEDURE dbo.prsys_drug_issuing_a_prescription
    @id_prescription_form uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier = (SELECT idglobal_clinic FROM dbo.repl_drug_prescription_forms
                                        WHERE id_prescription_form = @id_prescription_form AND ISNULL(is_issued, 0) = 0);
    IF @clinic IS NULL RETURN;
    DECLARE @next int = 1 + (SELECT COUNT(*) FROM dbo.repl_drug_prescription_forms
                             WHERE idglobal_clinic = @clinic AND ISNULL(is_issued, 0) = 1);
    UPDATE dbo.repl_drug_prescription_forms SET is_issued = 1, nomber_prescription = CAST(@next AS nvarchar(20))
    WHERE id_prescription_form = @id_prescription_form;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_repl_drug_prescription_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_repl_drug_prescription_forms
GO
CREATE PROCEDURE dbo.pr_sel_bykey_repl_drug_prescription_forms
    @id_prescription_form uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_prescription_form, dt_prescription, idglobal_clinic, idCardPet, docum_code, isDell, IdDoctor,
           id_trade_name_drug, dosage, dose, frequency, duration, application_time, method_of_application,
           id_urgent_or_immediate, id_time_use_relative_feeding
    FROM dbo.repl_drug_prescription_forms WHERE id_prescription_form = @id_prescription_form;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_drug_prescription_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_drug_prescription_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_drug_prescription_forms
    @id_prescription_form uniqueidentifier,
    @dt_prescription datetime,
    @idglobal_clinic uniqueidentifier,
    @idCardPet nvarchar(50),
    @docum_code nvarchar(50),
    @isDell bit,
    @IdDoctor int,
    @id_trade_name_drug uniqueidentifier,
    @dosage nvarchar(150),
    @dose nvarchar(150),
    @frequency nvarchar(150),
    @duration nvarchar(150),
    @application_time nvarchar(150),
    @method_of_application nvarchar(1000),
    @id_urgent_or_immediate int,
    @id_time_use_relative_feeding int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_drug_prescription_forms (id_prescription_form, dt_prescription, idglobal_clinic, idCardPet,
        docum_code, isDell, is_issued, IdDoctor, id_trade_name_drug, dosage, dose, frequency, duration,
        application_time, method_of_application, id_urgent_or_immediate, id_time_use_relative_feeding)
    VALUES (@id_prescription_form, @dt_prescription, @idglobal_clinic, @idCardPet, @docum_code, @isDell, 0, @IdDoctor,
            @id_trade_name_drug, @dosage, @dose, @frequency, @duration, @application_time, @method_of_application,
            @id_urgent_or_immediate, @id_time_use_relative_feeding);
END
GO
-- An issued prescription is not changed any more: its update is refused.
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_drug_prescription_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_drug_prescription_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_drug_prescription_forms
    @id_prescription_form uniqueidentifier,
    @dt_prescription datetime,
    @idglobal_clinic uniqueidentifier,
    @idCardPet nvarchar(50),
    @docum_code nvarchar(50),
    @isDell bit,
    @IdDoctor int,
    @id_trade_name_drug uniqueidentifier,
    @dosage nvarchar(150),
    @dose nvarchar(150),
    @frequency nvarchar(150),
    @duration nvarchar(150),
    @application_time nvarchar(150),
    @method_of_application nvarchar(1000),
    @id_urgent_or_immediate int,
    @id_time_use_relative_feeding int
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.repl_drug_prescription_forms
               WHERE id_prescription_form = @id_prescription_form AND ISNULL(is_issued, 0) = 1)
    BEGIN
        RAISERROR(N'Рецепт уже выдан, изменить его нельзя', 16, 1);
        RETURN;
    END
    UPDATE dbo.repl_drug_prescription_forms SET dt_prescription = @dt_prescription, idglobal_clinic = @idglobal_clinic,
           idCardPet = @idCardPet, docum_code = @docum_code, isDell = @isDell, IdDoctor = @IdDoctor,
           id_trade_name_drug = @id_trade_name_drug, dosage = @dosage, dose = @dose, frequency = @frequency,
           duration = @duration, application_time = @application_time,
           method_of_application = @method_of_application, id_urgent_or_immediate = @id_urgent_or_immediate,
           id_time_use_relative_feeding = @id_time_use_relative_feeding
    WHERE id_prescription_form = @id_prescription_form;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_drug_prescription_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_drug_prescription_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_drug_prescription_forms
    @id_prescription_form uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_drug_prescription_forms SET isDell = 1
    WHERE id_prescription_form = @id_prescription_form AND ISNULL(is_issued, 0) = 0;
END
GO
-- The units a plan entry is announced ahead of its date in: days, weeks, months.
IF OBJECT_ID(N'dbo.prsys_card_plan_predu') IS NOT NULL
    DROP PROCEDURE dbo.prsys_card_plan_predu
GO
CREATE PROCEDURE dbo.prsys_card_plan_predu
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT CAST(k.idpredu AS uniqueidentifier) AS idpredu, k.namepredu
    FROM (VALUES (1, 'E6660951-A0FF-42E1-8F74-2B3A80D3AAE6', N'дней'), (2, 'EDF66BA5-88CA-4569-B303-81B90D5BBDE1', N'недель'),
                 (3, '16C359F4-F696-46A7-95C1-F8A5C4CA0506', N'месяцев')) k (n, idpredu, namepredu)
    ORDER BY k.n;
END
GO
-- The moment the announcement of a plan entry starts: its date less the count of its unit (days when the
-- unit is none of the three); NULL without a count.
IF OBJECT_ID(N'dbo.fnsys_plan_warnStart') IS NOT NULL
    DROP FUNCTION dbo.fnsys_plan_warnStart
GO
CREATE FUNCTION dbo.fnsys_plan_warnStart (@plandt datetime, @countpredo int, @idpredo uniqueidentifier)
RETURNS datetime
AS
BEGIN
    IF @plandt IS NULL OR ISNULL(@countpredo, 0) <= 0 RETURN NULL;
    IF @idpredo = 'EDF66BA5-88CA-4569-B303-81B90D5BBDE1' RETURN DATEADD(week, -@countpredo, @plandt);
    IF @idpredo = '16C359F4-F696-46A7-95C1-F8A5C4CA0506' RETURN DATEADD(month, -@countpredo, @plandt);
    RETURN DATEADD(day, -@countpredo, @plandt);
END
GO
-- The work plans of a card with its records to reception (idTypeData 2), the planned date first; the action
-- and its group from the book of plan groups (an entry of no kind in the book shows its own texts).
IF OBJECT_ID(N'dbo.prsys_karta_ListPlansAndRecordsToPriem') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_ListPlansAndRecordsToPriem
GO
CREATE PROCEDURE dbo.prsys_karta_ListPlansAndRecordsToPriem
    @idglobal_Clinic uniqueidentifier,
    @idKart nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.guid_plan, k.guid_spisp, p.IDKART AS idKart, p.idglobal_clinic, 1 AS idTypeData,
           CASE WHEN ISNULL(p.isclose, 0) = 1 THEN 1 WHEN p.DTPLAN < GETDATE() THEN 3
                WHEN dbo.fnsys_plan_warnStart(p.DTPLAN, p.countpredo, p.idpredo) <= GETDATE() THEN 2 ELSE 1 END AS StartCH,
           CAST(ISNULL(p.isclose, 0) AS bit) AS isclose, N'' AS SGS, p.DTPLAN AS plandt,
           ISNULL(g.name_spis, p.ParName) AS ParName, ISNULL(k.name_spis, p.name_spis) AS name_spis,
           p.txtcom, (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u WHERE u.id_mklog_clinic = p.id_otvetstv_user) AS Otvetstv,
           p.dtrec, (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u WHERE u.id_mklog_clinic = p.id_avtor_user) AS AvtorUser,
           dbo.fnsys_plan_warnStart(p.DTPLAN, p.countpredo, p.idpredo) AS DataCH
    FROM dbo.repl_AA_PL_LIST p
    LEFT JOIN dbo.AA_PL_GROUPS k ON k.guid_spis = p.guid_spis
    LEFT JOIN dbo.AA_PL_GROUPS g ON g.guid_spis = k.guid_spisp
    WHERE p.IDKART = @idKart
    UNION ALL
    SELECT NULL, NULL, r.idKart, r.idglobal_clinic, 2, 1, CAST(0 AS bit), N'', r.dtbeg, N'Запись на прием', NULL, NULL,
           (SELECT TOP 1 u.NameDoc FROM dbo.repl_mkuser u WHERE u.IDDoctor = r.iddoctor AND u.idglobal_clinic = r.idglobal_clinic),
           NULL, NULL, NULL
    FROM dbo.repl_mkrtu_record_to_priem r
    WHERE r.idKart = @idKart
    ORDER BY plandt;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_repl_AA_PL_LIST') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_repl_AA_PL_LIST
GO
CREATE PROCEDURE dbo.pr_sel_bykey_repl_AA_PL_LIST
    @guid_plan uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT guid_plan, IDKART AS idcard, idglobal_clinic, dtrec, isclose, idpredo, countpredo, edit_idglobal_Clinic,
           edit_dt, edit_idDoctor, id_avtor_user, guid_spis, DTPLAN AS plandt, txtcom, id_otvetstv_user
    FROM dbo.repl_AA_PL_LIST WHERE guid_plan = @guid_plan;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_PL_LIST') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_PL_LIST
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_PL_LIST
    @guid_plan uniqueidentifier,
    @idcard varchar(13),
    @idglobal_clinic uniqueidentifier,
    @dtrec datetime,
    @isclose bit,
    @idpredo uniqueidentifier,
    @countpredo int,
    @edit_idglobal_Clinic uniqueidentifier,
    @edit_dt datetime,
    @edit_idDoctor int,
    @id_avtor_user uniqueidentifier,
    @guid_spis uniqueidentifier,
    @plandt datetime,
    @txtcom nvarchar(500),
    @id_otvetstv_user uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_AA_PL_LIST (guid_plan, IDKART, idglobal_clinic, dtrec, isclose, idpredo, countpredo,
        edit_idglobal_Clinic, edit_dt, edit_idDoctor, id_avtor_user, guid_spis, DTPLAN, txtcom, id_otvetstv_user)
    VALUES (@guid_plan, @idcard, @idglobal_clinic, @dtrec, @isclose, @idpredo, @countpredo, @edit_idglobal_Clinic,
            @edit_dt, @edit_idDoctor, @id_avtor_user, @guid_spis, @plandt, @txtcom, @id_otvetstv_user);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_PL_LIST') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_PL_LIST
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_PL_LIST
    @guid_plan uniqueidentifier,
    @idcard varchar(13),
    @idglobal_clinic uniqueidentifier,
    @dtrec datetime,
    @isclose bit,
    @idpredo uniqueidentifier,
    @countpredo int,
    @edit_idglobal_Clinic uniqueidentifier,
    @edit_dt datetime,
    @edit_idDoctor int,
    @id_avtor_user uniqueidentifier,
    @guid_spis uniqueidentifier,
    @plandt datetime,
    @txtcom nvarchar(500),
    @id_otvetstv_user uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_PL_LIST SET IDKART = @idcard, idglobal_clinic = @idglobal_clinic, dtrec = @dtrec,
           isclose = @isclose, idpredo = @idpredo, countpredo = @countpredo, edit_idglobal_Clinic = @edit_idglobal_Clinic,
           edit_dt = @edit_dt, edit_idDoctor = @edit_idDoctor, id_avtor_user = @id_avtor_user, guid_spis = @guid_spis,
           DTPLAN = @plandt, txtcom = @txtcom, id_otvetstv_user = @id_otvetstv_user
    WHERE guid_plan = @guid_plan;
END
GO
-- A new plan entry handed on at once (to the central base in a chain); here it is only marked.
IF OBJECT_ID(N'dbo.prsys_admin_exec_update_repl_aa_pl_list_now') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_exec_update_repl_aa_pl_list_now
GO
CREATE PROCEDURE dbo.prsys_admin_exec_update_repl_aa_pl_list_now
    @guid_plan uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_PL_LIST SET isNowUpdated = 1 WHERE guid_plan = @guid_plan;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_delete_plan') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_delete_plan
GO
CREATE PROCEDURE dbo.prsys_karta_delete_plan
    @guid_plan uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_AA_PL_LIST WHERE guid_plan = @guid_plan;
    SELECT 200 AS errcode;
END
GO
-- Closes a plan entry by the call registered for it; a call that does not exist is refused with 500.
IF OBJECT_ID(N'dbo.prsys_call_setcall_on_repl_AA_PL_LIST') IS NOT NULL
    DROP PROCEDURE dbo.prsys_call_setcall_on_repl_AA_PL_LIST
GO
CREATE PROCEDURE dbo.prsys_call_setcall_on_repl_AA_PL_LIST
    @idcall uniqueidentifier,
    @guid_plan uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF @idcall IS NULL OR NOT EXISTS (SELECT 1 FROM dbo.repl_HH_HISTORY_CALLS WHERE IDCALL = @idcall)
    BEGIN
        SELECT 500 AS errcode, N'Звонок не найден' AS errmessage;
        RETURN;
    END
    UPDATE dbo.repl_AA_PL_LIST SET isclose = 1, idcall = @idcall WHERE guid_plan = @guid_plan;
    SELECT 200 AS errcode, N'' AS errmessage;
END
GO
-- The plan groups a new entry starts from: the groups of the book (no parent) of the clinic or of none.
IF OBJECT_ID(N'dbo.prsys_card_list_groupsOfPlans') IS NOT NULL
    DROP PROCEDURE dbo.prsys_card_list_groupsOfPlans
GO
CREATE PROCEDURE dbo.prsys_card_list_groupsOfPlans
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT guid_spis, name_spis FROM dbo.AA_PL_GROUPS
    WHERE guid_spisp IS NULL AND (idglobal_clinic IS NULL OR idglobal_clinic = @idglobal_Clinic)
    ORDER BY name_spis;
END
GO
-- The kinds of actions of one plan group, of the clinic or of none.
IF OBJECT_ID(N'dbo.prsys_card_plan_spr_groupsData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_card_plan_spr_groupsData
GO
CREATE PROCEDURE dbo.prsys_card_plan_spr_groupsData
    @guid_spisp uniqueidentifier,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT guid_spis, name_spis, guid_spisp FROM dbo.AA_PL_GROUPS
    WHERE guid_spisp = @guid_spisp AND (idglobal_clinic IS NULL OR idglobal_clinic = @idglobal_clinic)
    ORDER BY name_spis;
END
GO
-- The users a plan entry can be given to, by their user row of a clinic.
IF OBJECT_ID(N'dbo.prsys_card_plan_listUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_card_plan_listUsers
GO
CREATE PROCEDURE dbo.prsys_card_plan_listUsers
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_mklog_clinic, NameDoc AS FIOUser FROM dbo.repl_mkuser WHERE ISNULL(isDell, 0) = 0 ORDER BY NameDoc;
END
GO
-- A key and value setting of the current clinic (NULL when it is not set).
IF OBJECT_ID(N'dbo.prsys_getValueParams') IS NOT NULL
    DROP PROCEDURE dbo.prsys_getValueParams
GO
CREATE PROCEDURE dbo.prsys_getValueParams
    @idParam nvarchar(150),
    @ValueParametr nvarchar(150) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @ValueParametr = (SELECT valpar FROM dbo.repl_mk_params
                          WHERE idpar = @idParam AND idglobal_Clinic = dbo.getClinicID());
END
GO
-- The directions made from one document, oldest first.
IF OBJECT_ID(N'dbo.prsys_LoadListNapravlenieOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_LoadListNapravlenieOfDocument
GO
CREATE PROCEDURE dbo.prsys_LoadListNapravlenieOfDocument
    @idglobal_Clinic uniqueidentifier,
    @docum_Code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT n.id_napravlenie AS id_naprav, n.dt_naprav,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_operator_open) AS nameAvtor,
           (SELECT TOP 1 u.NameDoc FROM dbo.mkuser u WHERE u.IDDoctor = n.id_doctor_open) AS NameDoctorOpen,
           k.name_kind_naprav, n.txt_comments
    FROM dbo.repl_hh_napravlenie n
    LEFT JOIN dbo.spsh_napr_kinds k ON k.id_kind_naprav = n.id_kind_naprav
    WHERE n.idglobal_clinic = @idglobal_Clinic AND n.docum_code = @docum_Code
    ORDER BY n.dt_naprav;
END
GO
IF OBJECT_ID(N'dbo.prsys_spr_list_spsh_napr_kinds') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spr_list_spsh_napr_kinds
GO
CREATE PROCEDURE dbo.prsys_spr_list_spsh_napr_kinds
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_kind_naprav, name_kind_naprav FROM dbo.spsh_napr_kinds ORDER BY name_kind_naprav;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_repl_hh_napravlenie') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_repl_hh_napravlenie
GO
CREATE PROCEDURE dbo.pr_sel_bykey_repl_hh_napravlenie
    @id_naprav uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_napravlenie AS id_naprav, idglobal_clinic, docum_code, gl_docum_Code, dt_naprav, id_operator_open,
           id_int_sost_naprav, id_doctor_open, id_kind_naprav, txt_comments
    FROM dbo.repl_hh_napravlenie WHERE id_napravlenie = @id_naprav;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_hh_napravlenie') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_hh_napravlenie
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_hh_napravlenie
    @id_naprav uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @gl_docum_Code uniqueidentifier,
    @dt_naprav datetime,
    @id_operator_open int,
    @id_int_sost_naprav int,
    @id_doctor_open int,
    @id_kind_naprav uniqueidentifier,
    @txt_comments nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_hh_napravlenie (id_napravlenie, idglobal_clinic, docum_code, gl_docum_Code, dt_naprav,
        id_operator_open, id_int_sost_naprav, id_doctor_open, id_kind_naprav, txt_comments)
    VALUES (@id_naprav, @idglobal_clinic, @docum_code, @gl_docum_Code, @dt_naprav, @id_operator_open,
            @id_int_sost_naprav, @id_doctor_open, @id_kind_naprav, @txt_comments);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_hh_napravlenie') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_hh_napravlenie
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_hh_napravlenie
    @id_naprav uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @gl_docum_Code uniqueidentifier,
    @dt_naprav datetime,
    @id_operator_open int,
    @id_int_sost_naprav int,
    @id_doctor_open int,
    @id_kind_naprav uniqueidentifier,
    @txt_comments nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_hh_napravlenie SET idglobal_clinic = @idglobal_clinic, docum_code = @docum_code,
           gl_docum_Code = @gl_docum_Code, dt_naprav = @dt_naprav, id_operator_open = @id_operator_open,
           id_int_sost_naprav = @id_int_sost_naprav, id_doctor_open = @id_doctor_open, id_kind_naprav = @id_kind_naprav,
           txt_comments = @txt_comments
    WHERE id_napravlenie = @id_naprav;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_repl_hh_napravlenie') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_repl_hh_napravlenie
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_repl_hh_napravlenie
    @id_naprav uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_hh_napravlenie WHERE id_napravlenie = @id_naprav;
END
GO
