-- The administrator's price list: the clinic row of a service (global key, clinic, price components and
-- their flags, validity period, print and tax settings), the consumption rate's own key columns, the list
-- type of the bulk procedures, and the histories of prices and names.
IF COL_LENGTH('dbo.SVC_SERVICES', 'gl_id_svc_services') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD gl_id_svc_services uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'PriceOther') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD PriceOther money NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'isCalcSumWrk') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD isCalcSumWrk bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'CountPositionsOfMaterials') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD CountPositionsOfMaterials int NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'CountPositionsOfOtherServices') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD CountPositionsOfOtherServices int NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'idTypeChangePriceWrk') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD idTypeChangePriceWrk int NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'id_LIBFPTR_PARAM_TAX_TYPE') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD id_LIBFPTR_PARAM_TAX_TYPE int NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'PrintMat') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD PrintMat bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'DntPrintService') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD DntPrintService bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'DTBEG') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD DTBEG datetime NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'DTEND') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD DTEND datetime NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'isHaveStatus') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD isHaveStatus bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'isLabDocServ') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD isLabDocServ bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'TxtStandart') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD TxtStandart nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'see_standart') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD see_standart bit NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'color_svc') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD color_svc nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'id_xumdds') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD id_xumdds uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_SERVICES', 'useUDSCanSpis') IS NULL
    ALTER TABLE dbo.SVC_SERVICES ADD useUDSCanSpis bit NULL
GO
-- Consumption rates: the global keys of the service and the clinic, so that norms follow the clinic row.
IF COL_LENGTH('dbo.SVC_MaterialConsumptionRate', 'gl_id_svc_services') IS NULL
    ALTER TABLE dbo.SVC_MaterialConsumptionRate ADD gl_id_svc_services uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.SVC_MaterialConsumptionRate', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.SVC_MaterialConsumptionRate ADD idglobal_clinic uniqueidentifier NULL
GO
-- A list of services passed to a procedure as a table-valued parameter.
IF NOT EXISTS (SELECT 1 FROM sys.types WHERE name = N'ustab_listServices')
    CREATE TYPE dbo.ustab_listServices AS TABLE (
        gl_id_svc_services uniqueidentifier NULL,
        ID_SVC_SERVICES int NULL
    )
GO
-- The price history: one row per change of a service's total.
IF OBJECT_ID(N'dbo.SVC_Services_Price') IS NULL
    CREATE TABLE dbo.SVC_Services_Price (
        ID_PRICE int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_SVC_SERVICES int NOT NULL,
        DatePrice datetime NULL,
        PriceWork money NULL,
        PriceMaterials money NULL,
        PriceOther money NULL,
        PriceServices money NULL
    )
GO
-- The name history: one row per change of a service's name.
IF OBJECT_ID(N'dbo.SVC_SERVICES_HISTORY') IS NULL
    CREATE TABLE dbo.SVC_SERVICES_HISTORY (
        ID_HISTORY int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ID_SVC_SERVICES int NOT NULL,
        DT datetime NULL,
        NameServices nvarchar(250) NULL
    )
GO
-- The extended history of a clinic's service: old and new values of every price component and the name.
IF OBJECT_ID(N'dbo.SVC_Services_ChangeHistory') IS NULL
    CREATE TABLE dbo.SVC_Services_ChangeHistory (
        ID_CHANGE int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        gl_id_svc_services uniqueidentifier NULL,
        idglobal_clinic uniqueidentifier NULL,
        dtChange datetime NULL,
        PriceWork_old money NULL,
        PriceWork_new money NULL,
        PriceMaterials_old money NULL,
        PriceMaterials_new money NULL,
        PriceOther_old money NULL,
        PriceOther_new money NULL,
        PriceService2_old money NULL,
        PriceServices2_new money NULL,
        NameServices_old nvarchar(250) NULL,
        NameServices_new nvarchar(250) NULL
    )
GO
