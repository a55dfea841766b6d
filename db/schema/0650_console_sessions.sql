-- Log-in sessions of the clinic's users: one row per session, dtend null while it is open. The server
-- console lists the open ones and marks them ended when it closes. Guarded: the sessions' own script
-- defines it too.
IF OBJECT_ID(N'dbo.aa_sessions') IS NULL
    CREATE TABLE dbo.aa_sessions (
        idsession nvarchar(64) NOT NULL,
        loginus nvarchar(50) NULL,
        ip nvarchar(64) NULL,
        dtbegin datetime NULL,
        dtend datetime NULL
    )
GO
