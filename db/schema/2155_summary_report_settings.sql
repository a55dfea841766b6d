-- What the clinic's daily summary reports count: the standard indicators and the clinics where each is
-- active, the service groups that make up the laboratory figure of a clinic, and the user-defined
-- indicators with the service category each counts in a clinic.
IF OBJECT_ID(N'dbo.mkfm_svodReportPokasatels') IS NULL
    CREATE TABLE dbo.mkfm_svodReportPokasatels (
        idPokasSvodReport nvarchar(50) NOT NULL PRIMARY KEY,
        NamePokasSvodReport nvarchar(250) NULL,
        porNomber int NULL
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportPokasInClinic') IS NULL
    CREATE TABLE dbo.mkfm_svodReportPokasInClinic (
        idglobal_Clinic uniqueidentifier NOT NULL,
        idPokasSvodReport nvarchar(50) NOT NULL,
        CONSTRAINT PK_mkfm_svodReportPokasInClinic PRIMARY KEY (idglobal_Clinic, idPokasSvodReport)
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportGroupsServicesLab') IS NULL
    CREATE TABLE dbo.mkfm_svodReportGroupsServicesLab (
        idglobal_Clinic uniqueidentifier NOT NULL,
        id_svc_services int NOT NULL,
        CONSTRAINT PK_mkfm_svodReportGroupsServicesLab PRIMARY KEY (idglobal_Clinic, id_svc_services)
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportConfigUserPokas') IS NULL
    CREATE TABLE dbo.mkfm_svodReportConfigUserPokas (
        idUserPokaz uniqueidentifier NOT NULL PRIMARY KEY,
        porNomber int NULL,
        NameUserPokaz nvarchar(250) NULL
    )
GO
-- The service category is spelled idgl_catgorsServ here.
IF OBJECT_ID(N'dbo.mkfm_svodReportConfigUserPokasClinic') IS NULL
    CREATE TABLE dbo.mkfm_svodReportConfigUserPokasClinic (
        idUserPokClin uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        idUserPokaz uniqueidentifier NOT NULL,
        idgl_catgorsServ uniqueidentifier NULL
    )
GO
