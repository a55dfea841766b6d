-- Users, user groups, rights classes and the rights tables that the application server and the
-- rights check of every module read. Guarded: another area may define the same table later.

-- Users: id is also the key under which rights are granted (the group key of the rights checks).
IF OBJECT_ID(N'dbo.mkuser') IS NULL
BEGIN
    CREATE TABLE dbo.mkuser (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        mklog nvarchar(50) NULL,
        mkpas nvarchar(50) NULL,
        IDDOCTOR int NULL,
        NameDoc nvarchar(150) NULL,
        docmail nvarchar(150) NULL,
        idkinduser int NULL,
        isDell bit NULL
    );
    CREATE INDEX IX_mkuser_mklog ON dbo.mkuser (mklog);
END
GO
-- User groups.
IF OBJECT_ID(N'dbo.mkgroup') IS NULL
    CREATE TABLE dbo.mkgroup (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        namegroup nvarchar(100) NULL
    )
GO
-- Rights classes: every window, menu and menu item of the modules.
IF OBJECT_ID(N'dbo.mkclasses') IS NULL
    CREATE TABLE dbo.mkclasses (
        idobject int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idobject_p int NULL,
        nameobject nvarchar(255) NULL,
        codobject int NULL,
        classname nvarchar(100) NULL,
        idicon int NULL,
        pnomber int NULL
    )
GO
-- Rights classes granted to a user group (id: the group, idclass: mkclasses.idobject).
IF OBJECT_ID(N'dbo.mkuscl') IS NULL
BEGIN
    CREATE TABLE dbo.mkuscl (
        iddd int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        id int NOT NULL,
        idclass int NOT NULL,
        isenable bit NULL
    );
    CREATE INDEX IX_mkuscl_id ON dbo.mkuscl (id, idclass);
END
GO
-- The menu of a group as dbo.pr_EXEMENUS builds it from the granted classes.
IF OBJECT_ID(N'dbo.mkgroup_menu') IS NULL
    CREATE TABLE dbo.mkgroup_menu (
        idgroup int NOT NULL,
        idobject int NOT NULL,
        idobject_p int NULL,
        nameobject nvarchar(255) NULL,
        codobject int NULL,
        classname nvarchar(100) NULL,
        idicon int NULL,
        pnomber int NULL,
        isenable bit NULL
    )
GO
-- Whether group idcl may use the interface element idmkobject (a GUID text, such as a button's).
IF OBJECT_ID(N'dbo.MKN_MKOBJCL') IS NULL
BEGIN
    CREATE TABLE dbo.MKN_MKOBJCL (
        idc uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        idmkobject nvarchar(50) NOT NULL,
        idcl int NOT NULL,
        isenable bit NULL
    );
    CREATE INDEX IX_MKN_MKOBJCL_idcl ON dbo.MKN_MKOBJCL (idcl, idmkobject);
END
GO
-- Document rights of a group and doctor; dt: the moment from which the access is closed.
IF OBJECT_ID(N'dbo.AA_US_RIGHTS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_US_RIGHTS (
        idr int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        iddoctor int NULL,
        idgr int NULL,
        isnew bit NULL,
        isedit bit NULL,
        isdell bit NULL,
        dt datetime NULL
    );
    CREATE INDEX IX_AA_US_RIGHTS_idgr ON dbo.AA_US_RIGHTS (idgr, iddoctor);
END
GO
-- Attachment of a card to a clinic; DE null or not earlier than 2999-12-31: the current one.
IF OBJECT_ID(N'dbo.Kart_priv') IS NULL
BEGIN
    CREATE TABLE dbo.Kart_priv (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        IDKart uniqueidentifier NOT NULL,
        IDFilial int NOT NULL,
        DB datetime NULL,
        DE datetime NULL
    );
    CREATE INDEX IX_Kart_priv_IDKart ON dbo.Kart_priv (IDKart);
END
GO
-- A user's permission for an action code in a clinic (read through dbo.v_log_idsost).
IF OBJECT_ID(N'dbo.mkuser_sost') IS NULL
BEGIN
    CREATE TABLE dbo.mkuser_sost (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        iduser int NOT NULL,
        idFilial int NOT NULL,
        IDRasr nvarchar(50) NOT NULL,
        Sost bit NULL
    );
    CREATE INDEX IX_mkuser_sost_iduser ON dbo.mkuser_sost (iduser, idFilial);
END
GO
