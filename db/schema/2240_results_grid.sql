-- The catalogue's results grid: which table function a run code shows and which arguments it takes, the
-- stored grid layouts, and the preliminary base of clients the call centre enters before they have a card.
IF OBJECT_ID(N'dbo.cfg_mkrt_rg_gridsvysok') IS NULL
    CREATE TABLE dbo.cfg_mkrt_rg_gridsvysok (
        idcode int NOT NULL PRIMARY KEY,
        idsql nvarchar(256) NULL,
        isclinik bit NULL,
        isdtbeg bit NULL,
        isdtend bit NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_AA_MK_LISTTABLES') IS NULL
    CREATE TABLE dbo.cfg_AA_MK_LISTTABLES (
        idtable nvarchar(50) NOT NULL PRIMARY KEY,
        tablestream varbinary(max) NULL
    )
GO
-- Clients of the preliminary base; fst_global_Client and fst_idglobal_clinic name the client they became
-- in the main base once moved.
IF OBJECT_ID(N'dbo.xum_pred_Clients') IS NULL
    CREATE TABLE dbo.xum_pred_Clients (
        idpred_Client uniqueidentifier NOT NULL PRIMARY KEY,
        FAMIL nvarchar(150) NULL,
        tel_sot nvarchar(50) NULL,
        dtcreate datetime NULL,
        fst_global_Client varchar(13) NULL,
        fst_idglobal_clinic uniqueidentifier NULL,
        dtmove datetime NULL,
        idoperator_move int NULL
    )
GO
-- The animals of a preliminary client.
IF OBJECT_ID(N'dbo.xum_pred_Pacients') IS NULL
    CREATE TABLE dbo.xum_pred_Pacients (
        idpred_Pacient uniqueidentifier NOT NULL PRIMARY KEY,
        idpred_Client uniqueidentifier NOT NULL,
        SHORTNAME nvarchar(100) NULL,
        ID_Vid int NULL
    )
GO
