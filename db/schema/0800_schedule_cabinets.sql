-- Cabinets and their doctors, working time of the doctors with its categories, the records to
-- reception, and the group of a service in the price list. Guarded: another area may define them first.

-- Cabinets of the clinics (IDCab: the number within its clinic, Clinik: the clinic's idfilial).
IF OBJECT_ID(N'dbo.repl_xv_Cabinets') IS NULL
    CREATE TABLE dbo.repl_xv_Cabinets (
        gl_IDCab uniqueidentifier NOT NULL PRIMARY KEY,
        IDCab int NOT NULL,
        NameCab nvarchar(100) NULL,
        Clinik int NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        idglobal_clinik uniqueidentifier NULL,
        idgl_idcab uniqueidentifier NULL
    )
GO
-- A doctor attached to a cabinet.
IF OBJECT_ID(N'dbo.repl_xv_CabDoct') IS NULL
    CREATE TABLE dbo.repl_xv_CabDoct (
        gl_IDPPP uniqueidentifier NOT NULL PRIMARY KEY,
        IDPPP int NULL,
        IDCab int NOT NULL,
        IDDoctor int NOT NULL,
        DB datetime NULL,
        idglobal_Clinic uniqueidentifier NOT NULL
    )
GO
-- Categories of working time, with their colour in the class library's notation.
IF OBJECT_ID(N'dbo.cfg_CategorRSP') IS NULL
    CREATE TABLE dbo.cfg_CategorRSP (
        idCategorRSP uniqueidentifier NOT NULL PRIMARY KEY,
        NameCategorRSP nvarchar(100) NULL,
        ColorCategorRSP nvarchar(50) NULL
    )
GO
-- Working-time intervals of the doctors, all clinics (planned and actually worked).
IF OBJECT_ID(N'dbo.repl_AAV_LISTGWORK') IS NULL
    CREATE TABLE dbo.repl_AAV_LISTGWORK (
        idr uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        IDDoctor int NOT NULL,
        DTBeg datetime NOT NULL,
        DTEnd datetime NOT NULL,
        fact_DTBeg datetime NULL,
        fact_DTEnd datetime NULL,
        idCategorRSP uniqueidentifier NULL,
        KindPriema int NULL,
        Prim nvarchar(max) NULL
    )
GO
-- Records of clients to reception, all clinics.
IF OBJECT_ID(N'dbo.repl_mkrtu_record_to_priem') IS NULL
    CREATE TABLE dbo.repl_mkrtu_record_to_priem (
        idrrr uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        iddoctor int NULL,
        dtbeg datetime NULL,
        dtend datetime NULL,
        dtrec datetime NULL,
        dtcreate datetime NULL,
        dtsynchr datetime NULL,
        id_operator_global_clinic uniqueidentifier NULL,
        idoperator int NULL,
        isRealKart bit NULL,
        idKart varchar(13) NULL,
        idglobal_clinic_Kart uniqueidentifier NULL,
        id_recordstatus uniqueidentifier NULL,
        client_fio nvarchar(250) NULL,
        client_phone nvarchar(50) NULL,
        pet_info nvarchar(250) NULL,
        PRIMARY KEY (idrrr, idglobal_clinic)
    )
GO
-- The price list is a tree: groups (kind 1) hold services (kind 0) through ID_SVC_SERVICES_P.
IF COL_LENGTH('dbo.SVC_SERVICES', 'ID_SVC_SERVICES_P') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD ID_SVC_SERVICES_P int NULL, kind bit NULL
GO
