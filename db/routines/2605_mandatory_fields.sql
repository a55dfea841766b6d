-- The e-mail templates' list; the mandatory-field objects: their list, row and writers, their controlled
-- fields, the fields of their table not yet controlled, putting a field under control and removing it.
IF OBJECT_ID(N'dbo.prsys_adkvo_ListShablonesEmail') IS NOT NULL
    DROP PROCEDURE dbo.prsys_adkvo_ListShablonesEmail
GO
CREATE PROCEDURE dbo.prsys_adkvo_ListShablonesEmail
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_adkvo, dt_adkvo, name_adkvo FROM dbo.adkvo_ShablonesEmail ORDER BY dt_adkvo DESC, name_adkvo;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_CfgObjectsList') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_CfgObjectsList
GO
CREATE PROCEDURE dbo.prsys_editor_CfgObjectsList
AS
BEGIN
    SET NOCOUNT ON;
    SELECT o.idCfgObject, o.name_CfgObject, o.name_CfgTable,
           (SELECT COUNT(*) FROM dbo.cfg_CfgObjectFields f WHERE f.idCfgObject = o.idCfgObject) AS countCfgObjectFields
    FROM dbo.cfg_CfgObjects o
    ORDER BY o.name_CfgObject;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_CfgObjects') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_CfgObjects
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_CfgObjects
    @idCfgObject uniqueidentifier,
    @name_CfgObject nvarchar(250),
    @name_CfgTable nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_CfgObjects (idCfgObject, name_CfgObject, name_CfgTable)
    VALUES (@idCfgObject, @name_CfgObject, @name_CfgTable);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_CfgObjects') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_CfgObjects
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_CfgObjects
    @idCfgObject uniqueidentifier,
    @name_CfgObject nvarchar(250),
    @name_CfgTable nvarchar(128)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_CfgObjects SET name_CfgObject = @name_CfgObject, name_CfgTable = @name_CfgTable
    WHERE idCfgObject = @idCfgObject;
END
GO
IF OBJECT_ID(N'dbo.prsys_CfgObjectsFieldsList') IS NOT NULL
    DROP PROCEDURE dbo.prsys_CfgObjectsFieldsList
GO
CREATE PROCEDURE dbo.prsys_CfgObjectsFieldsList
    @idCfgObject uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idCfgField, nameField FROM dbo.cfg_CfgObjectFields WHERE idCfgObject = @idCfgObject ORDER BY nameField;
END
GO
-- The columns of the object's table (in the default schema) that are not under control.
IF OBJECT_ID(N'dbo.prsys_editor_CfgObjectNonControlFields') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_CfgObjectNonControlFields
GO
CREATE PROCEDURE dbo.prsys_editor_CfgObjectNonControlFields
    @idCfgObject uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @table nvarchar(128) = (SELECT name_CfgTable FROM dbo.cfg_CfgObjects WHERE idCfgObject = @idCfgObject);
    SELECT c.COLUMN_NAME
    FROM INFORMATION_SCHEMA.COLUMNS c
    WHERE c.TABLE_SCHEMA = N'dbo' AND c.TABLE_NAME = @table
      AND NOT EXISTS (SELECT 1 FROM dbo.cfg_CfgObjectFields f
                      WHERE f.idCfgObject = @idCfgObject AND f.nameField = c.COLUMN_NAME)
    ORDER BY c.ORDINAL_POSITION;
END
GO
-- Operation 1 puts a column of the object's table under control (once), 3 removes the control.
IF OBJECT_ID(N'dbo.prsys_editor_CfgObjectAddDellControlField') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_CfgObjectAddDellControlField
GO
CREATE PROCEDURE dbo.prsys_editor_CfgObjectAddDellControlField
    @idCfgObject uniqueidentifier,
    @FieldName nvarchar(150),
    @idOperation int
AS
BEGIN
    SET NOCOUNT ON;
    IF @idOperation = 1
    BEGIN
        DECLARE @table nvarchar(128) = (SELECT name_CfgTable FROM dbo.cfg_CfgObjects WHERE idCfgObject = @idCfgObject);
        IF NOT EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS
                       WHERE TABLE_SCHEMA = N'dbo' AND TABLE_NAME = @table AND COLUMN_NAME = @FieldName) RETURN;
        IF EXISTS (SELECT 1 FROM dbo.cfg_CfgObjectFields WHERE idCfgObject = @idCfgObject AND nameField = @FieldName)
            RETURN;
        INSERT INTO dbo.cfg_CfgObjectFields (idCfgField, idCfgObject, nameField) VALUES (NEWID(), @idCfgObject, @FieldName);
    END
    ELSE IF @idOperation = 3
        DELETE FROM dbo.cfg_CfgObjectFields WHERE idCfgObject = @idCfgObject AND nameField = @FieldName;
END
GO
