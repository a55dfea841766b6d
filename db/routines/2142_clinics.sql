-- The own organisations of the chain and their links to clinics, and the bank terminals of a clinic:
-- the lists, the deletions, the links and the per-table procedures of the generic row save.
-- The catalogue of own organisations, by short name.
IF OBJECT_ID(N'dbo.prcfg_See_cfg_ListSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.prcfg_See_cfg_ListSelfOrg
GO
CREATE PROCEDURE dbo.prcfg_See_cfg_ListSelfOrg
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.cfg_listSelfOrg ORDER BY ShName, INN;
END
GO
-- The picker's organisations (those worked with), by short name.
IF OBJECT_ID(N'dbo.prsys_sel_cfg_listSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sel_cfg_listSelfOrg
GO
CREATE PROCEDURE dbo.prsys_sel_cfg_listSelfOrg
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idSelfOrg, INN, ShName FROM dbo.cfg_listSelfOrg WHERE ISNULL(dont_use, 0) = 0 ORDER BY ShName, INN;
END
GO
-- An organisation of the catalogue with its links to clinics.
IF OBJECT_ID(N'dbo.prsys_dells_cfg_listSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dells_cfg_listSelfOrg
GO
CREATE PROCEDURE dbo.prsys_dells_cfg_listSelfOrg
    @idSelfOrg uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_cfg_ClinicSelfOrgs WHERE idSelfOrg = @idSelfOrg;
    DELETE FROM dbo.cfg_listSelfOrg WHERE idSelfOrg = @idSelfOrg;
END
GO
-- Links an organisation to a clinic once.
IF OBJECT_ID(N'dbo.prsys_selfOrgOfClinicAdd') IS NOT NULL
    DROP PROCEDURE dbo.prsys_selfOrgOfClinicAdd
GO
CREATE PROCEDURE dbo.prsys_selfOrgOfClinicAdd
    @idSelfOrg uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_listSelfOrg WHERE idSelfOrg = @idSelfOrg) RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_cfg_ClinicSelfOrgs WHERE idSelfOrg = @idSelfOrg AND idglobal_clinic = @idglobal_Clinic)
        INSERT INTO dbo.repl_cfg_ClinicSelfOrgs (idrec, idglobal_clinic, idSelfOrg) VALUES (newid(), @idglobal_Clinic, @idSelfOrg);
END
GO
-- Removes one link (the organisation stays in the catalogue).
IF OBJECT_ID(N'dbo.prsys_dellLinkClinicSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dellLinkClinicSelfOrg
GO
CREATE PROCEDURE dbo.prsys_dellLinkClinicSelfOrg
    @idrec uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_cfg_ClinicSelfOrgs WHERE idrec = @idrec;
END
GO
-- The terminals of a clinic, the open ones first, by name.
IF OBJECT_ID(N'dbo.prsys_admin_listTerminals') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listTerminals
GO
CREATE PROCEDURE dbo.prsys_admin_listTerminals
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idkassa, idglobal_Clinic, ISNULL(isDell, 0) AS isDell, ISNULL(isDefault, 0) AS isDefault, nkassa, regnom, comments
    FROM dbo.repl_AA_LISTKASS WHERE idglobal_Clinic = @idglobal_Clinic
    ORDER BY ISNULL(isDell, 0), nkassa;
END
GO
-- Closes an open terminal and restores a closed one; a closed terminal is no default.
IF OBJECT_ID(N'dbo.prsys_dell_IdTerminal') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dell_IdTerminal
GO
CREATE PROCEDURE dbo.prsys_dell_IdTerminal
    @idTerminal uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_LISTKASS
    SET isDell = CASE WHEN ISNULL(isDell, 0) = 1 THEN 0 ELSE 1 END,
        isDefault = CASE WHEN ISNULL(isDell, 0) = 1 THEN isDefault ELSE 0 END
    WHERE idkassa = @idTerminal AND idglobal_Clinic = @idglobal_Clinic;
END
GO
-- The terminal becomes its clinic's only default.
IF OBJECT_ID(N'dbo.prsys_admin_set_DefaultBankTerminal') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_set_DefaultBankTerminal
GO
CREATE PROCEDURE dbo.prsys_admin_set_DefaultBankTerminal
    @idBankTerminal uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier;
    SELECT @clinic = idglobal_Clinic FROM dbo.repl_AA_LISTKASS WHERE idkassa = @idBankTerminal;
    IF @clinic IS NULL RETURN;
    UPDATE dbo.repl_AA_LISTKASS SET isDefault = CASE WHEN idkassa = @idBankTerminal THEN 1 ELSE 0 END
    WHERE idglobal_Clinic = @clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_listSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_listSelfOrg
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_listSelfOrg
    @idSelfOrg uniqueidentifier,
    @namefilial nvarchar(255),
    @contextfilial nvarchar(500),
    @rekprint nvarchar(500),
    @INN nvarchar(20),
    @KPP nvarchar(20),
    @UrAdress nvarchar(500),
    @FactAdress nvarchar(500),
    @BIK nvarchar(20),
    @BankName nvarchar(250),
    @RS nvarchar(30),
    @KS nvarchar(30),
    @ShName nvarchar(150),
    @LnName nvarchar(500),
    @dont_use bit,
    @ogrn nvarchar(20),
    @sms_podpis nvarchar(150),
    @TownName nvarchar(150),
    @ruk_dolzhnost nvarchar(150),
    @ruk_fio nvarchar(150),
    @v_lice nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_listSelfOrg (idSelfOrg, namefilial, contextfilial, rekprint, INN, KPP, UrAdress, FactAdress, BIK, BankName, RS, KS, ShName, LnName, dont_use, ogrn, sms_podpis, TownName, ruk_dolzhnost, ruk_fio, v_lice)
    VALUES (@idSelfOrg, @namefilial, @contextfilial, @rekprint, @INN, @KPP, @UrAdress, @FactAdress, @BIK, @BankName, @RS, @KS, @ShName, @LnName, @dont_use, @ogrn, @sms_podpis, @TownName, @ruk_dolzhnost, @ruk_fio, @v_lice);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_listSelfOrg') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_listSelfOrg
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_listSelfOrg
    @idSelfOrg uniqueidentifier,
    @namefilial nvarchar(255),
    @contextfilial nvarchar(500),
    @rekprint nvarchar(500),
    @INN nvarchar(20),
    @KPP nvarchar(20),
    @UrAdress nvarchar(500),
    @FactAdress nvarchar(500),
    @BIK nvarchar(20),
    @BankName nvarchar(250),
    @RS nvarchar(30),
    @KS nvarchar(30),
    @ShName nvarchar(150),
    @LnName nvarchar(500),
    @dont_use bit,
    @ogrn nvarchar(20),
    @sms_podpis nvarchar(150),
    @TownName nvarchar(150),
    @ruk_dolzhnost nvarchar(150),
    @ruk_fio nvarchar(150),
    @v_lice nvarchar(500)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_listSelfOrg SET namefilial = @namefilial, contextfilial = @contextfilial, rekprint = @rekprint, INN = @INN, KPP = @KPP, UrAdress = @UrAdress, FactAdress = @FactAdress, BIK = @BIK, BankName = @BankName, RS = @RS, KS = @KS, ShName = @ShName, LnName = @LnName, dont_use = @dont_use, ogrn = @ogrn, sms_podpis = @sms_podpis, TownName = @TownName, ruk_dolzhnost = @ruk_dolzhnost, ruk_fio = @ruk_fio, v_lice = @v_lice
    WHERE idSelfOrg = @idSelfOrg;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_AA_LISTKASS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_AA_LISTKASS
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_AA_LISTKASS
    @idkassa uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @nkassa nvarchar(150),
    @regnom nvarchar(50),
    @comments nvarchar(250),
    @isDell bit,
    @isDefault bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_AA_LISTKASS (idkassa, idglobal_Clinic, nkassa, regnom, comments, isDell, isDefault)
    VALUES (@idkassa, @idglobal_Clinic, @nkassa, @regnom, @comments, @isDell, @isDefault);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_AA_LISTKASS') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_AA_LISTKASS
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_AA_LISTKASS
    @idkassa uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @nkassa nvarchar(150),
    @regnom nvarchar(50),
    @comments nvarchar(250),
    @isDell bit,
    @isDefault bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_AA_LISTKASS SET nkassa = @nkassa, regnom = @regnom, comments = @comments, isDell = @isDell, isDefault = @isDefault
    WHERE idkassa = @idkassa AND idglobal_Clinic = @idglobal_Clinic;
END
GO
