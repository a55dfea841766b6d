-- The drug reference books of the card (units, packaging units, drugs, unit ratios, dosages, packaging
-- variants and the issuable drug forms made of a drug, a dosage and a packaging variant) and the drug
-- requirements of visit documents with their lines. Rows of the books are closed (is_closed, dt_closed),
-- never deleted.
IF OBJECT_ID(N'dbo.drg_list_edism') IS NULL
    CREATE TABLE dbo.drg_list_edism (
        id_ed uniqueidentifier NOT NULL PRIMARY KEY,
        name_ed nvarchar(100) NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_list_tara') IS NULL
    CREATE TABLE dbo.drg_list_tara (
        id_tara uniqueidentifier NOT NULL PRIMARY KEY,
        name_tara nvarchar(100) NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_list_materials') IS NULL
    CREATE TABLE dbo.drg_list_materials (
        id_name_material uniqueidentifier NOT NULL PRIMARY KEY,
        rus_name_np nvarchar(255) NULL,
        eng_name_np nvarchar(255) NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_dosage_ratio') IS NULL
    CREATE TABLE dbo.drg_dosage_ratio (
        id_dosage_ratio uniqueidentifier NOT NULL PRIMARY KEY,
        id_ed_top uniqueidentifier NULL,
        id_ed_bottom uniqueidentifier NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_dosage_variants') IS NULL
    CREATE TABLE dbo.drg_dosage_variants (
        id_dosage_variant uniqueidentifier NOT NULL PRIMARY KEY,
        id_dosage_ration uniqueidentifier NULL,
        value_dosage decimal(18, 3) NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_link_tara') IS NULL
    CREATE TABLE dbo.drg_link_tara (
        id_link_tara uniqueidentifier NOT NULL PRIMARY KEY,
        id_tara uniqueidentifier NULL,
        id_ed uniqueidentifier NULL,
        count_ed decimal(18, 3) NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_material_dosage_forms') IS NULL
    CREATE TABLE dbo.drg_material_dosage_forms (
        id_link_material_dosage_form uniqueidentifier NOT NULL PRIMARY KEY,
        id_name_material uniqueidentifier NULL,
        id_dosage_variant uniqueidentifier NULL,
        id_link_tara uniqueidentifier NULL,
        is_closed bit NULL,
        dt_closed datetime NULL
    )
GO
-- id_state: 0 being edited, 1 fixed.
IF OBJECT_ID(N'dbo.drg_requirements') IS NULL
    CREATE TABLE dbo.drg_requirements (
        id_req uniqueidentifier NOT NULL PRIMARY KEY,
        nomber_req nvarchar(50) NULL,
        date_req datetime NULL,
        idglobal_clinic uniqueidentifier NULL,
        iduser int NULL,
        idkart nvarchar(50) NULL,
        docum_code nvarchar(50) NULL,
        gl_docum_code uniqueidentifier NULL,
        id_state int NULL
    )
GO
IF OBJECT_ID(N'dbo.drg_req_details') IS NULL
    CREATE TABLE dbo.drg_req_details (
        id_req_detail uniqueidentifier NOT NULL PRIMARY KEY,
        id_req uniqueidentifier NULL,
        id_link_material_dosage_form uniqueidentifier NULL,
        count_materials decimal(18, 3) NULL
    )
GO
