-- The users' work shifts and log-in sessions as the administrator sees them: the user's name beside each.
IF OBJECT_ID(N'dbo.vv_aa_usersmens') IS NOT NULL
    DROP VIEW dbo.vv_aa_usersmens
GO
CREATE VIEW dbo.vv_aa_usersmens
AS
SELECT w.idwork, w.login, u.NameDoc, w.dtwbegin, w.dtwend
FROM dbo.aa_worksm w LEFT JOIN dbo.mkuser u ON u.mklog = w.login
GO
IF OBJECT_ID(N'dbo.vv_aa_sessions') IS NOT NULL
    DROP VIEW dbo.vv_aa_sessions
GO
CREATE VIEW dbo.vv_aa_sessions
AS
SELECT s.idsession, s.loginus, u.NameDoc, s.ip, s.dtbegin, s.dtend
FROM dbo.aa_sessions s LEFT JOIN dbo.mkuser u ON u.mklog = s.loginus
GO
