-- Look-ups of the fiscal register object and the receipt frames: module menu flags, the cashier of a
-- login on a register, register departments, open register shifts, the default register, the register
-- and bank terminal lists.
IF OBJECT_ID(N'dbo.fn_recept_seeButtonsOfGroup') IS NOT NULL
    DROP FUNCTION dbo.fn_recept_seeButtonsOfGroup
GO
CREATE FUNCTION dbo.fn_recept_seeButtonsOfGroup (@idmenu_param uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @v nvarchar(max);
    SELECT TOP 1 @v = ValuePar FROM dbo.cfg_menu_params WHERE idmenu_param = @idmenu_param;
    RETURN @v;
END
GO
IF OBJECT_ID(N'dbo.prsys_kkm_getKassirNameAndINN') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_getKassirNameAndINN
GO
CREATE PROCEDURE dbo.prsys_kkm_getKassirNameAndINN
    @idglobal_Clinic uniqueidentifier,
    @idkkm uniqueidentifier,
    @uLogin nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT kkm_user_name, kkm_user_inn FROM dbo.AA_KKM_KASSIRS
    WHERE idkkm = @idkkm AND idglobal_clinic = @idglobal_Clinic AND mklog = @uLogin;
END
GO
IF OBJECT_ID(N'dbo.fn_GetDepartmentByNB') IS NOT NULL
    DROP FUNCTION dbo.fn_GetDepartmentByNB
GO
CREATE FUNCTION dbo.fn_GetDepartmentByNB (@nb nvarchar(10), @isCash int)
RETURNS int
AS
BEGIN
    DECLARE @d int;
    SELECT TOP 1 @d = department FROM dbo.AA_KKM_DEPARTMENTS WHERE nb = @nb AND isCash = @isCash;
    RETURN ISNULL(@d, 1);
END
GO
IF OBJECT_ID(N'dbo.fn_getActiveKKMSession') IS NOT NULL
    DROP FUNCTION dbo.fn_getActiveKKMSession
GO
CREATE FUNCTION dbo.fn_getActiveKKMSession (@SNKKM nvarchar(50), @idclin uniqueidentifier)
RETURNS uniqueidentifier
AS
BEGIN
    DECLARE @id uniqueidentifier;
    SELECT TOP 1 @id = idSession FROM dbo.AA_KKM_SESSIONS
    WHERE SNKKM = @SNKKM AND idglobal_clinic = @idclin AND dtClose IS NULL
    ORDER BY dtOpen DESC;
    RETURN @id;
END
GO
IF OBJECT_ID(N'dbo.fnsys_kkm_getDefault_idkkm') IS NOT NULL
    DROP FUNCTION dbo.fnsys_kkm_getDefault_idkkm
GO
CREATE FUNCTION dbo.fnsys_kkm_getDefault_idkkm (@idmodul nvarchar(10), @idglobal_Clinic uniqueidentifier)
RETURNS nvarchar(50)
AS
BEGIN
    DECLARE @id nvarchar(50);
    SELECT TOP 1 @id = '{' + CONVERT(nvarchar(36), idkkm) + '}' FROM dbo.AA_LISTKASS
    WHERE idModul = @idmodul AND idglobal_clinic = @idglobal_Clinic AND isDefault = 1 AND ISNULL(isDell, 0) = 0;
    RETURN @id;
END
GO
IF OBJECT_ID(N'dbo.pr_kkm_Seelistkkm_kvo') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkm_Seelistkkm_kvo
GO
CREATE PROCEDURE dbo.pr_kkm_Seelistkkm_kvo
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idkkm) + '}' AS idkkm, kkm_discribtion, SNKKM FROM dbo.AA_LISTKASS
    WHERE idglobal_clinic = dbo.getClinicID() AND ISNULL(isDell, 0) = 0
    ORDER BY kkm_discribtion;
END
GO
IF OBJECT_ID(N'dbo.prsys_SeeListBankTeriminals') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeListBankTeriminals
GO
CREATE PROCEDURE dbo.prsys_SeeListBankTeriminals
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idkassa) + '}' AS idkassa, nkassa FROM dbo.AA_BANK_TERMINALS ORDER BY nkassa;
END
GO
IF OBJECT_ID(N'dbo.fnsys_getDefaultBankTerminal') IS NOT NULL
    DROP FUNCTION dbo.fnsys_getDefaultBankTerminal
GO
CREATE FUNCTION dbo.fnsys_getDefaultBankTerminal ()
RETURNS nvarchar(50)
AS
BEGIN
    DECLARE @id nvarchar(50);
    SELECT TOP 1 @id = CONVERT(nvarchar(36), idkassa) FROM dbo.repl_AA_LISTKASS
    WHERE isDefault = 1 AND ISNULL(isDell, 0) = 0
    ORDER BY CASE WHEN idglobal_Clinic = dbo.getClinicID() THEN 0 ELSE 1 END;
    RETURN @id;
END
GO
