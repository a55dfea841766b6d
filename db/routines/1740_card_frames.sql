-- Views behind the look-up lists of the animal data frame: the breeds of the central database with their
-- species key, and the doctors a card's curator is chosen from.
IF OBJECT_ID(N'dbo.vr_xum_sp_poroda') IS NOT NULL
    DROP VIEW dbo.vr_xum_sp_poroda
GO
CREATE VIEW dbo.vr_xum_sp_poroda AS
    SELECT IDP, gl_id_poroda, id_vid, Poroda_Name, gl_isdell FROM dbo.xum_sp_poroda
GO
IF OBJECT_ID(N'dbo.vv_doctors') IS NOT NULL
    DROP VIEW dbo.vv_doctors
GO
CREATE VIEW dbo.vv_doctors AS
    SELECT IDDoctor, NameDoc, isDell AS isdell, CAST(isDell AS bit) AS gl_isdell
    FROM dbo.mkuser
    WHERE IDDoctor IS NOT NULL
GO
-- The side menu of the owner's contact data editor.
IF OBJECT_ID(N'dbo.treeFn_alfa_config_MenuItems_ClientInfo') IS NOT NULL
    DROP FUNCTION dbo.treeFn_alfa_config_MenuItems_ClientInfo
GO
CREATE FUNCTION dbo.treeFn_alfa_config_MenuItems_ClientInfo ()
RETURNS TABLE
AS
RETURN (SELECT idMenuItem, idMenuItem_p, nameMenuItem, idPosition FROM dbo.cfg_MenuItems_ClientInfo)
GO
-- The fields an editor requires in a table (first column: the field's name).
IF OBJECT_ID(N'dbo.prsys_editor_getListControlFields') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_getListControlFields
GO
CREATE PROCEDURE dbo.prsys_editor_getListControlFields
    @TableName nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT FieldName FROM dbo.cfg_editor_ControlFields WHERE TableName = @TableName ORDER BY id;
END
GO
-- The extra services of a new owner's cards (recorded for the clinic).
IF OBJECT_ID(N'dbo.prsys_addDopsServiceKarts') IS NOT NULL
    DROP PROCEDURE dbo.prsys_addDopsServiceKarts
GO
CREATE PROCEDURE dbo.prsys_addDopsServiceKarts
    @id_Clienta nvarchar(50),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.aa_DopsServiceKarts (ID_CLIENT, idglobal_clinic, dtinput) VALUES (@id_Clienta, @idglobal_Clinic, GETDATE());
END
GO
-- The groups of owners across the clinics (the owners' groups are made with those of the cards).
IF OBJECT_ID(N'dbo.repl_CreateGroupsOfClientov') IS NULL
    EXEC sp_executesql N'CREATE PROCEDURE dbo.repl_CreateGroupsOfClientov
AS
BEGIN
    SET NOCOUNT ON;
END'
GO
