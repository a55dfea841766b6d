-- The service editor and what it opens: the change types of the cost of work, the income articles, the
-- consumption rates' own keys, the outside organisations with their services and the links to the
-- price list, the documents a service fills, and the staging tables of the spreadsheet imports with
-- their lock (one import per staging table at a time).
IF OBJECT_ID(N'dbo.cfg_sys_TypeChangePriceWrk') IS NULL
    CREATE TABLE dbo.cfg_sys_TypeChangePriceWrk (
        idTypeChangePriceWrk int NOT NULL PRIMARY KEY,
        NameTypeChangePriceWrk nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.aa_xumdds') IS NULL
    CREATE TABLE dbo.aa_xumdds (
        id_xumdds uniqueidentifier NOT NULL PRIMARY KEY,
        name_dds nvarchar(250) NULL,
        kind bit NULL,
        pn int NULL
    )
GO
-- A consumption rate by its global key, as the clinic modules address it.
IF COL_LENGTH('dbo.SVC_MaterialConsumptionRate', 'gl_id_svc_material_rate') IS NULL
    ALTER TABLE dbo.SVC_MaterialConsumptionRate ADD gl_id_svc_material_rate uniqueidentifier NULL
GO
IF OBJECT_ID(N'dbo.repl_SVC_MaterialConsumptionRate') IS NULL
    CREATE SYNONYM dbo.repl_SVC_MaterialConsumptionRate FOR dbo.SVC_MaterialConsumptionRate
GO
IF OBJECT_ID(N'dbo.sxum_StorOrgList') IS NULL
    CREATE TABLE dbo.sxum_StorOrgList (
        id_StorOrg uniqueidentifier NOT NULL PRIMARY KEY,
        name_StorOrg nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.sxum_StorOrgServices') IS NULL
    CREATE TABLE dbo.sxum_StorOrgServices (
        id_StorOrgServices uniqueidentifier NOT NULL PRIMARY KEY,
        id_StorOrg uniqueidentifier NULL,
        Code_StorOrgServices nvarchar(50) NULL,
        name_StorOrgServices nvarchar(250) NULL,
        Price_StorOrgServices money NULL,
        isClose bit NULL
    )
GO
IF OBJECT_ID(N'dbo.sxum_svc_services_StorOrgServices') IS NULL
    CREATE TABLE dbo.sxum_svc_services_StorOrgServices (
        id_glPositionServ uniqueidentifier NOT NULL PRIMARY KEY,
        gl_id_svc_services uniqueidentifier NULL,
        id_StorOrgServices uniqueidentifier NULL,
        count_serv float NULL
    )
GO
-- The print forms of the laboratory documents and the documents a service fills.
IF OBJECT_ID(N'dbo.cfg_LabDocsPrintNames') IS NULL
    CREATE TABLE dbo.cfg_LabDocsPrintNames (
        idLabDocsPrint uniqueidentifier NOT NULL PRIMARY KEY,
        nameLabDocsPrint nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_services_documents') IS NULL
    CREATE TABLE dbo.cfg_services_documents (
        id_var_document uniqueidentifier NOT NULL PRIMARY KEY,
        id_svc_services int NULL,
        idglobal_clinic uniqueidentifier NULL,
        hh_doc_code nvarchar(10) NULL,
        idLabDocsPrint uniqueidentifier NULL
    )
GO
-- Staging tables of the imports: the rows of the last file read.
IF OBJECT_ID(N'dbo.tmp_price_serv') IS NULL
    CREATE TABLE dbo.tmp_price_serv (
        id_row int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        groupname nvarchar(250) NULL,
        codeserv nvarchar(50) NULL,
        servname nvarchar(250) NULL,
        price money NULL,
        idglobal_Clinic uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_price_serv_lab') IS NULL
    CREATE TABLE dbo.tmp_price_serv_lab (
        id_row int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        codeserv nvarchar(50) NULL,
        servname nvarchar(250) NULL,
        price money NULL,
        priceAdd money NULL
    )
GO
-- Who holds a staging table: taken when a window starts reading a file, released after its final
-- procedure or when the window closes.
IF OBJECT_ID(N'dbo.tmp_import_locks') IS NULL
    CREATE TABLE dbo.tmp_import_locks (
        table_name nvarchar(128) NOT NULL PRIMARY KEY,
        login nvarchar(100) NULL,
        dtLock datetime NULL,
        idOwner uniqueidentifier NOT NULL
    )
GO
-- The fields of a document kind as the document editor lays them out, and the fields a service fills in
-- a linked document.
IF OBJECT_ID(N'dbo.cfg_editor_fieldsOfDocument') IS NULL
    CREATE TABLE dbo.cfg_editor_fieldsOfDocument (
        hh_doc_code nvarchar(10) NOT NULL,
        HH_NAMEFIELD nvarchar(150) NOT NULL,
        HH_DISCRFIELD nvarchar(250) NULL,
        idPosition int NULL,
        idTypeElement int NULL,
        namef nvarchar(100) NULL,
        PRIMARY KEY (hh_doc_code, HH_NAMEFIELD)
    )
GO
IF OBJECT_ID(N'dbo.cfg_services_documents_fields') IS NULL
    CREATE TABLE dbo.cfg_services_documents_fields (
        id_var_field uniqueidentifier NOT NULL PRIMARY KEY,
        id_var_document uniqueidentifier NOT NULL,
        id_svc_services int NULL,
        idglobal_clinic uniqueidentifier NULL,
        HH_NAMEFIELD nvarchar(150) NULL
    )
GO
-- The newer layout of the price list: a service common to all clinics, its groups, and each clinic's prices.
IF OBJECT_ID(N'dbo.xum_svc_group') IS NULL
    CREATE TABLE dbo.xum_svc_group (
        idsvc_group uniqueidentifier NOT NULL PRIMARY KEY,
        name_svc_group nvarchar(250) NULL,
        code_svc_group nvarchar(50) NULL,
        idsvc_group_p uniqueidentifier NULL,
        isclose bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_svc_services') IS NULL
    CREATE TABLE dbo.xum_svc_services (
        idsvc_services uniqueidentifier NOT NULL PRIMARY KEY,
        code_services nvarchar(50) NULL,
        name_services nvarchar(250) NULL,
        TxtStandart nvarchar(max) NULL,
        idsvc_group uniqueidentifier NULL,
        isclose bit NULL,
        see_standart bit NULL,
        color_svc nvarchar(20) NULL,
        GDS nvarchar(10) NULL,
        DescrServices nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_svc_clinica_services') IS NULL
    CREATE TABLE dbo.xum_svc_clinica_services (
        idsvc_clinica_service uniqueidentifier NOT NULL PRIMARY KEY,
        idsvc_service uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        PriceWork money NULL,
        PriceMaterials money NULL,
        KofMaterials bit NULL,
        DTBEG datetime NULL,
        DTEND datetime NULL,
        PrintMat bit NULL,
        DntPrintService bit NULL,
        PriceServices money NULL
    )
GO
