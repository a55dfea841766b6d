-- The grants of one user group as its rights window shows and switches them: interface elements
-- (mkuscl), guarded objects (MKN_MKOBJCL over MKN_MKOBJ) and the reference books' catalogue as the
-- list of reference books reads it (fn_havetable).

-- The interface elements the group has a grant row for, with the grant and the row's key; a parent 0
-- (the module windows of the reference rows) is no parent.
IF OBJECT_ID(N'dbo.fn_tab_mkclasses_users') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_mkclasses_users
GO
CREATE FUNCTION dbo.fn_tab_mkclasses_users (@idgroup int)
RETURNS TABLE
AS
RETURN (
    SELECT c.idobject, NULLIF(c.idobject_p, 0) AS idobject_p, c.nameobject, c.pnomber, c.idicon,
           CAST(ISNULL(g.isenable, 0) AS bit) AS isenable, g.iddd
    FROM dbo.mkclasses c
    INNER JOIN dbo.mkuscl g ON g.idclass = c.idobject AND g.id = @idgroup
)
GO
-- Switches one grant of an interface element.
IF OBJECT_ID(N'dbo.pr_upd_mkuscl') IS NOT NULL
    DROP PROCEDURE dbo.pr_upd_mkuscl
GO
CREATE PROCEDURE dbo.pr_upd_mkuscl @iddd int, @isenable bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.mkuscl SET isenable = @isenable WHERE iddd = @iddd;
END
GO
-- Makes the group's missing grant rows of the guarded objects (not granted).
IF OBJECT_ID(N'dbo.pr_mknobj_insertgroup') IS NOT NULL
    DROP PROCEDURE dbo.pr_mknobj_insertgroup
GO
CREATE PROCEDURE dbo.pr_mknobj_insertgroup @idgroup int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.MKN_MKOBJCL (idc, idmkobject, idcl, isenable)
    SELECT newid(), o.idmkobj, @idgroup, 0
    FROM dbo.MKN_MKOBJ o
    WHERE NOT EXISTS (SELECT 1 FROM dbo.MKN_MKOBJCL g WHERE g.idcl = @idgroup AND g.idmkobject = o.idmkobj);
END
GO
-- The guarded objects of a group as a tree, with the grant and the key of its row as a text.
IF OBJECT_ID(N'dbo.fn_tab_mkobjcl_groups') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_mkobjcl_groups
GO
CREATE FUNCTION dbo.fn_tab_mkobjcl_groups (@idgroup int)
RETURNS TABLE
AS
RETURN (
    SELECT o.idmkobj, o.idmkobj_p, o.namemkobj, ISNULL(o.typemkobj, 0) AS typemkobj,
           CAST(ISNULL(g.isenable, 0) AS bit) AS isenable, CAST(g.idc AS nvarchar(50)) AS idc
    FROM dbo.MKN_MKOBJ o
    INNER JOIN dbo.MKN_MKOBJCL g ON g.idmkobject = o.idmkobj AND g.idcl = @idgroup
)
GO
-- Switches one grant of a guarded object.
IF OBJECT_ID(N'dbo.pr_upd_MKN_MKOBJCL') IS NOT NULL
    DROP PROCEDURE dbo.pr_upd_MKN_MKOBJCL
GO
CREATE PROCEDURE dbo.pr_upd_MKN_MKOBJCL @idc nvarchar(50), @isenable bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.MKN_MKOBJCL SET isenable = @isenable WHERE idc = CAST(@idc AS uniqueidentifier);
END
GO
-- 1 when the table (or view) of that name exists, else 0.
IF OBJECT_ID(N'dbo.fn_havetable') IS NOT NULL
    DROP FUNCTION dbo.fn_havetable
GO
CREATE FUNCTION dbo.fn_havetable (@name nvarchar(128))
RETURNS int
AS
BEGIN
    IF @name IS NULL RETURN 0;
    IF OBJECT_ID(N'dbo.' + @name) IS NULL RETURN 0;
    RETURN 1;
END
GO
