-- Settings the client foundation looks up: document code counters, module parameters, system
-- configuration flags, loyalty-service cashiers, interface elements with their rights, and the driver
-- settings of the cash registers.
IF OBJECT_ID(N'dbo.sys_code_generators') IS NULL
    CREATE TABLE dbo.sys_code_generators (
        idglobal_Clinic uniqueidentifier NOT NULL,
        idNameTab nvarchar(150) NOT NULL,
        prefix nvarchar(20) NULL,
        lastValue int NOT NULL,
        PRIMARY KEY (idglobal_Clinic, idNameTab)
    )
GO
IF OBJECT_ID(N'dbo.cfg_menu_params') IS NULL
    CREATE TABLE dbo.cfg_menu_params (
        idmenu_param uniqueidentifier NOT NULL PRIMARY KEY,
        name_param nvarchar(150) NULL,
        ValuePar nvarchar(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_system_params') IS NULL
    CREATE TABLE dbo.cfg_system_params (
        idmenu_param uniqueidentifier NOT NULL PRIMARY KEY,
        name_param nvarchar(150) NULL,
        ValuePar int NULL
    )
GO
IF OBJECT_ID(N'dbo.uds_kassirs') IS NULL
    CREATE TABLE dbo.uds_kassirs (
        mklog nvarchar(50) NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        uuidKassir nvarchar(50) NULL,
        PRIMARY KEY (mklog, idglobal_Clinic)
    )
GO
-- An element is set up for a clinic when it has a row in cfg_elements_clinic; a user may use it when
-- cfg_elements_rights holds the user's doctor id for that element and clinic.
IF OBJECT_ID(N'dbo.cfg_elements') IS NULL
    CREATE TABLE dbo.cfg_elements (
        element_code uniqueidentifier NOT NULL PRIMARY KEY,
        name_element nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_elements_clinic') IS NULL
    CREATE TABLE dbo.cfg_elements_clinic (
        element_code uniqueidentifier NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        PRIMARY KEY (element_code, idglobal_Clinic)
    )
GO
IF OBJECT_ID(N'dbo.cfg_elements_rights') IS NULL
    CREATE TABLE dbo.cfg_elements_rights (
        element_code uniqueidentifier NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        IDDoctor int NOT NULL,
        PRIMARY KEY (element_code, idglobal_Clinic, IDDoctor)
    )
GO
IF OBJECT_ID(N'dbo.kkm_settings') IS NULL
    CREATE TABLE dbo.kkm_settings (
        idkkm uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        idModul nvarchar(50) NULL,
        kkmProperts nvarchar(max) NULL
    )
GO
-- A table with one column of every type that the generic row insert and update write; its
-- procedures pr_cl_tab_ins_cl_editor_sample and pr_cl_tab_upd_cl_editor_sample are the examples of the
-- per-table procedures.
IF OBJECT_ID(N'dbo.cl_editor_sample') IS NULL
    CREATE TABLE dbo.cl_editor_sample (
        id_sample uniqueidentifier NOT NULL PRIMARY KEY,
        name_sample nvarchar(100) NULL,
        code_sample varchar(20) NULL,
        mark_sample nchar(4) NULL,
        note_sample nvarchar(max) NULL,
        memo_sample text NULL,
        umemo_sample ntext NULL,
        is_active bit NULL,
        level_sample tinyint NULL,
        rank_sample smallint NULL,
        count_sample int NULL,
        big_sample bigint NULL,
        price_sample money NULL,
        fee_sample smallmoney NULL,
        weight_sample numeric(12, 3) NULL,
        ratio_sample decimal(9, 4) NULL,
        value_sample float NULL,
        share_sample real NULL,
        dt_sample datetime NULL,
        sdt_sample smalldatetime NULL,
        day_sample date NULL,
        time_sample time NULL,
        bytes_sample varbinary(max) NULL
    )
GO
