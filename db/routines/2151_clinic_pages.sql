-- The clinic settings pages: the items of a page menu by its key, the clinic's information row, the bill
-- footer, the signature's row, the clinic's taxes and the per-table procedures of the taxes and the
-- clinic row.
IF OBJECT_ID(N'dbo.treeFn_alfa_config_MenuItemsUniversal') IS NOT NULL
    DROP FUNCTION dbo.treeFn_alfa_config_MenuItemsUniversal
GO
CREATE FUNCTION dbo.treeFn_alfa_config_MenuItemsUniversal (@idMenu nvarchar(40))
RETURNS TABLE
AS
RETURN (SELECT idMenuItem, idMenuItem_p, nameMenuItem, idPosition FROM dbo.cfg_alfa_config_MenuItemsUniversal
        WHERE idMenu = CAST(@idMenu AS uniqueidentifier))
GO
IF OBJECT_ID(N'dbo.prsys_admin_selectListClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_selectListClinic
GO
CREATE PROCEDURE dbo.prsys_admin_selectListClinic
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_listfilials WHERE idglobal_Clinic = @idglobal_clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_settings_get_billpodval') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_get_billpodval
GO
CREATE PROCEDURE dbo.prsys_admin_settings_get_billpodval
AS
BEGIN
    SET NOCOUNT ON;
    SELECT podval FROM dbo.cfg_bill_podval WHERE id = 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_settings_set_billpodval') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_set_billpodval
GO
CREATE PROCEDURE dbo.prsys_admin_settings_set_billpodval
    @code nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cfg_bill_podval WHERE id = 1)
        UPDATE dbo.cfg_bill_podval SET podval = @code WHERE id = 1;
    ELSE
        INSERT INTO dbo.cfg_bill_podval (id, podval) VALUES (1, @code);
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_makeimgsign_in_cfg_AA_HTML_PARS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_makeimgsign_in_cfg_AA_HTML_PARS
GO
CREATE PROCEDURE dbo.prsys_admin_makeimgsign_in_cfg_AA_HTML_PARS
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR = N'img_sign1')
        INSERT INTO dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_VAL) VALUES (N'img_sign1', NULL);
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_listTaxOfClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listTaxOfClinic
GO
CREATE PROCEDURE dbo.prsys_admin_listTaxOfClinic
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_xum_tax WHERE idglobal_clinic = @idglobal_Clinic ORDER BY dtbeg;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_selectTax') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_selectTax
GO
CREATE PROCEDURE dbo.prsys_admin_selectTax
    @idTax uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_xum_tax WHERE idtax = @idTax;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_xum_tax') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_xum_tax
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_xum_tax
    @idtax uniqueidentifier,
    @idfilial int,
    @dtbeg datetime,
    @dtend datetime,
    @nametax nvarchar(150),
    @valtax decimal(10, 2),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_xum_tax (idtax, idfilial, dtbeg, dtend, nametax, valtax, idglobal_clinic)
    VALUES (@idtax, @idfilial, @dtbeg, @dtend, @nametax, @valtax, @idglobal_clinic);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_xum_tax') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_xum_tax
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_xum_tax
    @idtax uniqueidentifier,
    @idfilial int,
    @dtbeg datetime,
    @dtend datetime,
    @nametax nvarchar(150),
    @valtax decimal(10, 2),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_xum_tax SET idfilial = @idfilial, dtbeg = @dtbeg, dtend = @dtend, nametax = @nametax,
        valtax = @valtax WHERE idtax = @idtax;
END
GO
-- The generic update of a clinic's information row (the clinic settings pages).
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_listfilials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_listfilials
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_listfilials
    @idglobal_Clinic uniqueidentifier,
    @namefilial nvarchar(150),
    @contextfilial nvarchar(max),
    @rekprint nvarchar(max),
    @ShName nvarchar(150),
    @LnName nvarchar(500),
    @INN nvarchar(20),
    @KPP nvarchar(20),
    @ogrn nvarchar(20),
    @UrAdress nvarchar(500),
    @FactAdress nvarchar(500),
    @BIK nvarchar(20),
    @BankName nvarchar(250),
    @RS nvarchar(30),
    @KS nvarchar(30),
    @sms_podpis nvarchar(150),
    @TownName nvarchar(150),
    @ruk_dolzhnost nvarchar(150),
    @ruk_fio nvarchar(150),
    @v_lice nvarchar(500),
    @nameOrgOnPrices nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_listfilials SET namefilial = @namefilial, contextfilial = @contextfilial, rekprint = @rekprint, ShName = @ShName, LnName = @LnName, INN = @INN, KPP = @KPP, ogrn = @ogrn, UrAdress = @UrAdress, FactAdress = @FactAdress, BIK = @BIK, BankName = @BankName, RS = @RS, KS = @KS, sms_podpis = @sms_podpis, TownName = @TownName, ruk_dolzhnost = @ruk_dolzhnost, ruk_fio = @ruk_fio, v_lice = @v_lice, nameOrgOnPrices = @nameOrgOnPrices
    WHERE idglobal_Clinic = @idglobal_Clinic;
END
GO
