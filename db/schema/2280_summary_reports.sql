-- The reception's daily summary reports: one row per report of a clinic (sent once dtSend is set), the
-- expenses of a report with their articles and counterparties, each clinic's time range for new reports
-- and the automatic receipts that sending a report makes of its expenses.
IF OBJECT_ID(N'dbo.mkfm_svodReports') IS NULL
    CREATE TABLE dbo.mkfm_svodReports (
        idSvodReport uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        dtPeriod date NOT NULL,
        dtbegin datetime NOT NULL,
        dtend datetime NOT NULL,
        doctorLogin nvarchar(50) NULL,
        dtMakeReport datetime NULL,
        dtSend datetime NULL,
        sendLogin nvarchar(50) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_local_xumfin_spArticalRashod') IS NULL
    CREATE TABLE dbo.cfg_local_xumfin_spArticalRashod (
        idrashodArtical uniqueidentifier NOT NULL PRIMARY KEY,
        namerashodArtical nvarchar(250) NULL
    )
GO
-- idMainContragent: the row belongs to a main counterparty and is kept as that one has it.
IF OBJECT_ID(N'dbo.cfg_local_xumfin_listContragent') IS NULL
    CREATE TABLE dbo.cfg_local_xumfin_listContragent (
        idContragent uniqueidentifier NOT NULL PRIMARY KEY,
        nameContragent nvarchar(250) NULL,
        innContragent nvarchar(20) NULL,
        kppContragent nvarchar(20) NULL,
        idMainContragent uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportRashod') IS NULL
    CREATE TABLE dbo.mkfm_svodReportRashod (
        idRashod uniqueidentifier NOT NULL PRIMARY KEY,
        idSvodReport uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NULL,
        sumRashoda money NULL,
        id_Artical uniqueidentifier NULL,
        idContrAgent uniqueidentifier NULL,
        comment nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportClinicSettings') IS NULL
    CREATE TABLE dbo.mkfm_svodReportClinicSettings (
        idglobal_clinic uniqueidentifier NOT NULL PRIMARY KEY,
        time_begin time NULL,
        time_end time NULL,
        isNextday bit NULL
    )
GO
IF OBJECT_ID(N'dbo.mkfm_svodReportAutoReceipts') IS NULL
    CREATE TABLE dbo.mkfm_svodReportAutoReceipts (
        idReceipt uniqueidentifier NOT NULL PRIMARY KEY,
        idSvodReport uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        idRashod uniqueidentifier NULL,
        sumReceipt money NULL,
        dtReceipt datetime NULL
    )
GO
