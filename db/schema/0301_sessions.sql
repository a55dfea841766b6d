-- Log-in sessions of the client shell and work shifts of the users. Guarded: the console defines
-- aa_sessions too.

-- One row per log-in session; dtend null while the session is open.
IF OBJECT_ID(N'dbo.aa_sessions') IS NULL
BEGIN
    CREATE TABLE dbo.aa_sessions (
        idsession nvarchar(64) NOT NULL,
        loginus nvarchar(50) NULL,
        ip nvarchar(64) NULL,
        dtbegin datetime NULL,
        dtend datetime NULL
    );
    CREATE INDEX IX_aa_sessions_idsession ON dbo.aa_sessions (idsession);
END
GO
-- One row per work shift; dtwend null while the shift is open.
IF OBJECT_ID(N'dbo.aa_worksm') IS NULL
BEGIN
    CREATE TABLE dbo.aa_worksm (
        idwork nvarchar(64) NOT NULL,
        login nvarchar(50) NULL,
        dtwbegin datetime NULL,
        dtwend datetime NULL
    );
    CREATE INDEX IX_aa_worksm_idwork ON dbo.aa_worksm (idwork);
    CREATE INDEX IX_aa_worksm_login ON dbo.aa_worksm (login);
END
GO
