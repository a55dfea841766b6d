-- Users and clinics that the client foundation reads: the local users (mkuser), the users of every
-- clinic (repl_mkuser), the clinics (repl_listfilials) and the database's own identity (sys_db_identity:
-- its clinic and its name). Other areas may define the shared tables first; these definitions then stay
-- unused.
IF OBJECT_ID(N'dbo.mkuser') IS NULL
    CREATE TABLE dbo.mkuser (
        id int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        mklog nvarchar(50) NULL,
        mkpas nvarchar(50) NULL,
        IDDoctor int NULL,
        NameDoc nvarchar(150) NULL,
        idkinduser int NULL,
        isDell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_mkuser') IS NULL
    CREATE TABLE dbo.repl_mkuser (
        id_mklog_clinic uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        ID int NULL,
        IDDoctor int NULL,
        mklog nvarchar(50) NULL,
        mkpas nvarchar(50) NULL,
        NameDoc nvarchar(150) NULL,
        idkinduser int NULL,
        isDell bit NULL,
        Lock bit NULL,
        HaveDopusk bit NULL,
        id_mklog_global uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_listfilials') IS NULL
    CREATE TABLE dbo.repl_listfilials (
        idglobal_Clinic uniqueidentifier NOT NULL PRIMARY KEY,
        idfilial int NULL,
        namefilial nvarchar(150) NULL,
        ShName nvarchar(150) NULL,
        nameOrgOnPrices nvarchar(150) NULL,
        sms_podpis nvarchar(150) NULL,
        contextfilial nvarchar(max) NULL,
        rekprint nvarchar(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.sys_db_identity') IS NULL
    CREATE TABLE dbo.sys_db_identity (
        id int NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        DBNameID nvarchar(128) NOT NULL
    )
GO
