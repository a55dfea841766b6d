-- Categories of services of a clinic and the services each holds.
IF OBJECT_ID(N'dbo.cfg_categorsServ') IS NULL
    CREATE TABLE dbo.cfg_categorsServ (
        idgl_categorsServ uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NULL,
        Name_categorsServ nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_categorsServ_services') IS NULL
    CREATE TABLE dbo.cfg_categorsServ_services (
        id_link int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idgl_categorsServ uniqueidentifier NOT NULL,
        gl_id_svc_services uniqueidentifier NOT NULL
    )
GO
