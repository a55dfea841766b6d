-- The reception window and its card catalogue: the catalogue's menu of a user, the UDS trial button, the
-- quick access list, whether a card opens on its document, the calls of the cards and the rows of a
-- generator-managed table.
IF OBJECT_ID(N'dbo.prsyscl8_seeLeftMenuModul') IS NOT NULL
    DROP PROCEDURE dbo.prsyscl8_seeLeftMenuModul
GO
-- The catalogue items (module 1) of configuration @idconf in idpos order; the login names the user the
-- menu is read for (every item is offered to every user of the reception).
CREATE PROCEDURE dbo.prsyscl8_seeLeftMenuModul @idconf int, @mklog nvarchar(50)
AS
BEGIN
    SELECT idmenu, nmenu, idrun, idtable, is_havecabs, idpos
    FROM dbo.mkrt_rg_menu_left
    WHERE idmodul = 1 AND idconf = @idconf
    ORDER BY idpos;
END
GO
IF OBJECT_ID(N'dbo.fn_canSeeUdsTrialButton') IS NOT NULL
    DROP FUNCTION dbo.fn_canSeeUdsTrialButton
GO
-- The loyalty service's trial button shows until the clinic's parameter "UDSON" is "1" (the service is
-- in use).
CREATE FUNCTION dbo.fn_canSeeUdsTrialButton ()
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.repl_mk_params WHERE idglobal_Clinic = dbo.getClinicID() AND idpar = 'UDSON'
               AND valpar = '1')
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.prsys_reception_hotlistKartsOfDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_hotlistKartsOfDoctor
GO
-- The user's quick access cards in the clinic, newest first.
CREATE PROCEDURE dbo.prsys_reception_hotlistKartsOfDoctor @idglobal_clinic uniqueidentifier, @mklog nvarchar(50)
AS
BEGIN
    SELECT h.id, h.IDKART, dbo.fn_getPETInfo(h.IDKART) AS PINFO, h.idTypeCodeKart, h.dtadd
    FROM dbo.repl_hotlistkarts h
    WHERE h.idglobal_clinic = @idglobal_clinic AND h.mklog = @mklog
    ORDER BY h.dtadd DESC;
END
GO
IF OBJECT_ID(N'dbo.pr_hotcard_delete') IS NOT NULL
    DROP PROCEDURE dbo.pr_hotcard_delete
GO
CREATE PROCEDURE dbo.pr_hotcard_delete @id uniqueidentifier
AS
BEGIN
    DELETE FROM dbo.repl_hotlistkarts WHERE id = @id;
END
GO
IF OBJECT_ID(N'dbo.fn_recept_openDocumentInKart') IS NOT NULL
    DROP FUNCTION dbo.fn_recept_openDocumentInKart
GO
-- Whether a card opened from a list opens on the row's document: the clinic's parameter "RODOC" ("0"
-- says no; on by default).
CREATE FUNCTION dbo.fn_recept_openDocumentInKart ()
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.repl_mk_params WHERE idglobal_Clinic = dbo.getClinicID() AND idpar = 'RODOC'
               AND valpar = '0')
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.HH_HISTORY_CALLS') IS NOT NULL
    DROP VIEW dbo.HH_HISTORY_CALLS
GO
-- The calls of the cards of the current clinic, the animal card in IDKart_p.
CREATE VIEW dbo.HH_HISTORY_CALLS
AS
SELECT IDCALL, ISNULL(IDKART_P, IDKART) AS IDKart_p, DTCALL AS dtcall, inoutput, idtemacall, idsost, txtcall,
       callnomber, id_avtor_global
FROM dbo.repl_HH_HISTORY_CALLS
WHERE idglobal_clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.pr_cl_generator_select_any_table') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_generator_select_any_table
GO
-- The rows of a table of the database (its name checked against the catalog): all of them, or with
-- @value those whose first column equals it. @p2 and @mode are kept for the callers' argument list.
CREATE PROCEDURE dbo.pr_cl_generator_select_any_table @table nvarchar(128), @p2 nvarchar(128), @value nvarchar(200),
    @mode int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @table)
    BEGIN
        RAISERROR (N'Таблица %s не найдена', 16, 1, @table);
        RETURN;
    END
    DECLARE @sql nvarchar(max) = N'SELECT * FROM dbo.' + QUOTENAME(@table);
    IF @value IS NOT NULL
    BEGIN
        DECLARE @first nvarchar(128);
        SELECT @first = COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS
        WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @table AND ORDINAL_POSITION = 1;
        SET @sql = @sql + N' WHERE ' + QUOTENAME(@first) + N' = @value';
    END
    EXEC sp_executesql @sql, N'@value nvarchar(200)', @value = @value;
END
GO
