-- Views and procedures of users and rights.

-- Users with their passwords.
IF OBJECT_ID(N'dbo.vcp_mkuser') IS NOT NULL
    DROP VIEW dbo.vcp_mkuser
GO
CREATE VIEW dbo.vcp_mkuser
AS
SELECT mklog, mkpas, id
FROM dbo.mkuser
GO
-- A user's permission (Sost) for an action code (IDRasr) in a clinic (idFilial), by login.
IF OBJECT_ID(N'dbo.v_log_idsost') IS NOT NULL
    DROP VIEW dbo.v_log_idsost
GO
CREATE VIEW dbo.v_log_idsost
AS
SELECT u.mklog, s.idFilial, s.IDRasr, s.Sost
FROM dbo.mkuser_sost s
INNER JOIN dbo.mkuser u ON u.id = s.iduser
GO
-- Rebuilds the menu of one group from the rights classes granted to it.
IF OBJECT_ID(N'dbo.pr_EXEMENUS') IS NOT NULL
    DROP PROCEDURE dbo.pr_EXEMENUS
GO
CREATE PROCEDURE dbo.pr_EXEMENUS @idgroup int
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.mkgroup_menu WHERE idgroup = @idgroup;
    INSERT INTO dbo.mkgroup_menu (idgroup, idobject, idobject_p, nameobject, codobject, classname, idicon,
                                  pnomber, isenable)
    SELECT @idgroup, c.idobject, c.idobject_p, c.nameobject, c.codobject, c.classname, c.idicon, c.pnomber,
           ISNULL(MAX(CAST(g.isenable AS int)), 0)
    FROM dbo.mkclasses c
    INNER JOIN dbo.mkuscl g ON g.idclass = c.idobject AND g.id = @idgroup
    GROUP BY c.idobject, c.idobject_p, c.nameobject, c.codobject, c.classname, c.idicon, c.pnomber;
END
GO
