-- The links of a module parameter to its values: one insert per value (a price category or a yes/no
-- answer), and the removal of all values of the parameter.
IF OBJECT_ID(N'dbo.prsys_admin_settings_set_cfgsysmodulsValues') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_set_cfgsysmodulsValues
GO
CREATE PROCEDURE dbo.prsys_admin_settings_set_cfgsysmodulsValues
    @idsysModul uniqueidentifier,
    @idparam uniqueidentifier,
    @ValueParam uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfgmat_listCategors WHERE idCategor = @ValueParam)
       AND NOT EXISTS (SELECT 1 FROM dbo.cfgmat_listYesNo WHERE idYesNo = @ValueParam)
    BEGIN
        RAISERROR(N'Значение параметра не найдено: нет такой категории цены или ответа.', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.cfg_sys_ParametrsModulsValues (idsysModul, idparam, ValueParam)
    VALUES (@idsysModul, @idparam, @ValueParam);
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_settings_set_cfgsysmodulsValues_del') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_settings_set_cfgsysmodulsValues_del
GO
CREATE PROCEDURE dbo.prsys_admin_settings_set_cfgsysmodulsValues_del
    @idsysModul uniqueidentifier,
    @idparam uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_sys_ParametrsModulsValues WHERE idsysModul = @idsysModul AND idparam = @idparam;
END
GO
