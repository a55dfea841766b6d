-- The drug reference: pharmacological groups as a tree, the drugs of a group, the trade names of a drug
-- (with registration number and maker), and the staging table its spreadsheet import fills (shared by
-- all workstations, emptied at each import).
IF OBJECT_ID(N'dbo.cfg_group_prescription_drugs') IS NULL
    CREATE TABLE dbo.cfg_group_prescription_drugs (
        id_group_prescription_drugs uniqueidentifier NOT NULL PRIMARY KEY,
        name_group_prescription_drugs nvarchar(500) NULL,
        id_group_prescription_drugs_p uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_prescription_drugs') IS NULL
    CREATE TABLE dbo.cfg_prescription_drugs (
        id_prescription_drugs uniqueidentifier NOT NULL PRIMARY KEY,
        name_prescription_drugs nvarchar(500) NULL,
        id_group_prescription_drugs uniqueidentifier NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_trade_name_drugs') IS NULL
    CREATE TABLE dbo.cfg_trade_name_drugs (
        id_trade_name_drug uniqueidentifier NOT NULL PRIMARY KEY,
        id_prescription_drugs uniqueidentifier NOT NULL,
        name_trade_name_drug nvarchar(500) NULL,
        registration_number nvarchar(150) NULL,
        name_maker nvarchar(500) NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_drugs') IS NULL
    CREATE TABLE dbo.tmp_drugs (
        id_row int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        name_main nvarchar(500) NULL,
        name_group nvarchar(500) NULL,
        name_drug nvarchar(500) NULL,
        nameF4 nvarchar(500) NULL,
        name_torg nvarchar(500) NULL,
        registr_nomber nvarchar(150) NULL,
        name_marker nvarchar(500) NULL
    )
GO
