-- The registers of the cash register module: the clinic's registers (AA_LISTKASS, which the client card's
-- chooser reads too), the register models list (cfg_kkm_models) with the default register of each module,
-- the driver settings of a module, and the fiscal item type and payment mode of the modules that print
-- receipts.
--
-- A register saved in the models list is kept in step where the other readers look: its row in
-- AA_LISTKASS (description, serial number, module) and its driver settings in kkm_settings, which
-- TmySQL_Work.LoadKkmSettings reads. The list stores the settings text as it travels (every double quote
-- written "#", line breaks removed); kkm_settings gets it with the double quotes back.
IF OBJECT_ID(N'dbo.pr_kkm_Seelistkkm') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkm_Seelistkkm
GO
CREATE PROCEDURE dbo.pr_kkm_Seelistkkm
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idkkm) + '}' AS idkkm, kkm_discribtion, SNKKM FROM dbo.AA_LISTKASS
    WHERE idglobal_clinic = dbo.getClinicID() AND ISNULL(isDell, 0) = 0
    ORDER BY kkm_discribtion;
END
GO
IF OBJECT_ID(N'dbo.fnsys_kkm_checkOnDefault') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_checkOnDefault
GO
CREATE FUNCTION dbo.fnsys_kkm_checkOnDefault (@idmodul nvarchar(50), @idglobal_Clinic uniqueidentifier,
                                              @idkkm uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.AA_LISTKASS WHERE idkkm = @idkkm AND idModul = @idmodul
                   AND idglobal_clinic = @idglobal_Clinic AND isDefault = 1 AND ISNULL(isDell, 0) = 0)
        RETURN 1;
    RETURN 0;
END
GO
-- Makes a register the default one of its module in the clinic (the others of the module are not).
IF OBJECT_ID(N'dbo.prsys_kkm_setDefaultidKKMForModul') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_setDefaultidKKMForModul
GO
CREATE PROCEDURE dbo.prsys_kkm_setDefaultidKKMForModul
    @idmodul nvarchar(10),
    @idglobal_Clinic uniqueidentifier,
    @idkkm uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_LISTKASS WHERE idkkm = @idkkm)
        INSERT INTO dbo.AA_LISTKASS (idkkm, idglobal_clinic, kkm_discribtion, SNKKM, idModul, isDefault, isDell)
        SELECT idKKM, idglobal_Clinic, kkm_discribtion, sn_KKM, @idmodul, 0, 0 FROM dbo.cfg_kkm_models
        WHERE idKKM = @idkkm AND idglobal_Clinic = @idglobal_Clinic;
    UPDATE dbo.AA_LISTKASS SET isDefault = CASE WHEN idkkm = @idkkm THEN 1 ELSE 0 END
    WHERE idModul = @idmodul AND idglobal_clinic = @idglobal_Clinic;
END
GO
-- The register row of the models list in AA_LISTKASS and kkm_settings.
IF OBJECT_ID(N'dbo.prsys_kkm_keepRegisterOfModel') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_keepRegisterOfModel
GO
CREATE PROCEDURE dbo.prsys_kkm_keepRegisterOfModel
    @idkkm uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier, @modul nvarchar(50), @name nvarchar(150), @sn nvarchar(50),
            @settings nvarchar(max);
    SELECT @clinic = idglobal_Clinic, @modul = idModul, @name = kkm_discribtion, @sn = sn_KKM,
           @settings = REPLACE(kkmProperts, N'#', N'"')
    FROM dbo.cfg_kkm_models WHERE idKKM = @idkkm;
    IF @clinic IS NULL
        RETURN;
    UPDATE dbo.AA_LISTKASS SET idglobal_clinic = @clinic, kkm_discribtion = @name, SNKKM = @sn,
                               idModul = LEFT(@modul, 10), isDell = 0
    WHERE idkkm = @idkkm;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.AA_LISTKASS (idkkm, idglobal_clinic, kkm_discribtion, SNKKM, idModul, isDefault, isDell)
        VALUES (@idkkm, @clinic, @name, @sn, LEFT(@modul, 10), 0, 0);
    IF @settings IS NOT NULL
    BEGIN
        UPDATE dbo.kkm_settings SET idglobal_clinic = @clinic, idModul = @modul, kkmProperts = @settings
        WHERE idkkm = @idkkm;
        IF @@ROWCOUNT = 0
            INSERT INTO dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts)
            VALUES (@idkkm, @clinic, @modul, @settings);
    END
END
GO
-- The generic row insert and update of the models list. A module's row that carries no register yet
-- (its tax value alone) takes the new register.
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_kkm_models') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_kkm_models
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_kkm_models
    @idkkm uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idModul nvarchar(50),
    @kkm_discribtion nvarchar(150),
    @kkm_user_name nvarchar(150),
    @kkm_user_inn nvarchar(20),
    @kkmProperts nvarchar(max),
    @sn_KKM nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    BEGIN TRAN;
    UPDATE dbo.cfg_kkm_models SET idKKM = @idkkm, kkm_discribtion = @kkm_discribtion, kkm_user_name = @kkm_user_name,
                                  kkm_user_inn = @kkm_user_inn, kkmProperts = @kkmProperts, sn_KKM = @sn_KKM
    WHERE idglobal_Clinic = @idglobal_Clinic AND idModul = @idModul AND idKKM IS NULL;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.cfg_kkm_models (idglobal_Clinic, idModul, idKKM, kkm_discribtion, kkm_user_name, kkm_user_inn,
                                        kkmProperts, sn_KKM)
        VALUES (@idglobal_Clinic, @idModul, @idkkm, @kkm_discribtion, @kkm_user_name, @kkm_user_inn, @kkmProperts,
                @sn_KKM);
    EXEC dbo.prsys_kkm_keepRegisterOfModel @idkkm;
    COMMIT;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_kkm_models') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_models
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_models
    @idkkm uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idModul nvarchar(50),
    @kkm_discribtion nvarchar(150),
    @kkm_user_name nvarchar(150),
    @kkm_user_inn nvarchar(20),
    @kkmProperts nvarchar(max),
    @sn_KKM nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SET XACT_ABORT ON;
    BEGIN TRAN;
    UPDATE dbo.cfg_kkm_models SET idModul = @idModul, kkm_discribtion = @kkm_discribtion,
                                  kkm_user_name = @kkm_user_name, kkm_user_inn = @kkm_user_inn,
                                  kkmProperts = @kkmProperts, sn_KKM = @sn_KKM
    WHERE idKKM = @idkkm AND idglobal_Clinic = @idglobal_Clinic;
    EXEC dbo.prsys_kkm_keepRegisterOfModel @idkkm;
    COMMIT;
END
GO
-- The driver settings of a module, kept where dbo.pr_kkmLoadSettingsNew reads them (the first row of the
-- module in the clinic, else a new one). Driver 10's settings arrive with "#" for every double quote.
IF OBJECT_ID(N'dbo.pr_kkm_saveParamsNew') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkm_saveParamsNew
GO
CREATE PROCEDURE dbo.pr_kkm_saveParamsNew
    @idglobal_clinic uniqueidentifier,
    @modul nvarchar(50),
    @Properts nvarchar(max),
    @Vers int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idkkm uniqueidentifier;
    DECLARE @settings nvarchar(max);
    SET @settings = CASE WHEN @Vers = 10 THEN REPLACE(@Properts, N'#', N'"') ELSE @Properts END;
    SELECT TOP 1 @idkkm = idkkm FROM dbo.kkm_settings WHERE idModul = @modul AND idglobal_clinic = @idglobal_clinic;
    IF @idkkm IS NULL
        INSERT INTO dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts)
        VALUES (NEWID(), @idglobal_clinic, @modul, @settings);
    ELSE
        UPDATE dbo.kkm_settings SET kkmProperts = @settings WHERE idkkm = @idkkm;
END
GO
-- The modules that print receipts with the names of their fiscal item type and payment mode.
IF OBJECT_ID(N'dbo.prsys_SeeListParametersKKM_Moduls') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeListParametersKKM_Moduls
GO
CREATE PROCEDURE dbo.prsys_SeeListParametersKKM_Moduls
AS
BEGIN
    SET NOCOUNT ON;
    SELECT m.idModulSystem, m.nameModul AS NameModulSystem, t.NameItemType AS NameTypeItem, p.NamePaymentMode
    FROM dbo.cfg_kkm_listModulsSystem m
    LEFT JOIN dbo.cfg_kkm_sp_ItemType t ON t.idItemType = m.idTypeItem
    LEFT JOIN dbo.cfg_kkm_sp_PaymentMode p ON p.idPaymentMode = m.idPaymentMode
    ORDER BY m.nameModul;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_kkm_listModulsSystem') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_listModulsSystem
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_kkm_listModulsSystem
    @idModulSystem uniqueidentifier,
    @nameModul nvarchar(150),
    @idTypeItem int,
    @idPaymentMode int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_kkm_listModulsSystem SET nameModul = @nameModul, idTypeItem = @idTypeItem,
                                            idPaymentMode = @idPaymentMode
    WHERE idModulSystem = @idModulSystem;
END
GO
