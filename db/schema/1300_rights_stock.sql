-- The menu icons of the rights check, the stocks of every clinic, layouts kept as blobs (all clinics
-- and per clinic), price categories, the price history of material-unit combinations, the material
-- columns the price tags print, and a self-referencing sample table of the row statement builder.
IF OBJECT_ID(N'dbo.AA_AA_ICONS') IS NULL
    CREATE TABLE dbo.AA_AA_ICONS (
        idicon int NOT NULL PRIMARY KEY,
        icon varbinary(max) NULL
    )
GO
-- The stocks of every clinic: ID_PARENT is null for the clinic's root stock.
IF OBJECT_ID(N'dbo.repl_AA_D_SCLADTREE') IS NULL
BEGIN
    CREATE TABLE dbo.repl_AA_D_SCLADTREE (
        idglobal_clinic uniqueidentifier NOT NULL,
        ID_SCLAD int NOT NULL,
        ID_PARENT int NULL,
        N_SCLAD nvarchar(150) NULL,
        IDDOCTOR int NULL,
        isClose int NULL,
        PRIMARY KEY (idglobal_clinic, ID_SCLAD)
    );
    -- the tree reads each stock's children
    CREATE INDEX IX_repl_AA_D_SCLADTREE_parent ON dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_PARENT);
END
GO
IF OBJECT_ID(N'dbo.mk_blobparams') IS NULL
    CREATE TABLE dbo.mk_blobparams (
        IDPAR nvarchar(50) NOT NULL PRIMARY KEY,
        NAMEPAR nvarchar(150) NULL,
        blb varbinary(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_mk_blobparams') IS NULL
    CREATE TABLE dbo.repl_mk_blobparams (
        idglobal_clinic uniqueidentifier NOT NULL,
        IDPAR nvarchar(50) NOT NULL,
        NAMEPAR nvarchar(150) NULL,
        blb varbinary(max) NULL,
        PRIMARY KEY (idglobal_clinic, IDPAR)
    )
GO
IF OBJECT_ID(N'dbo.cfgmat_listCategors') IS NULL
    CREATE TABLE dbo.cfgmat_listCategors (
        idCategor uniqueidentifier NOT NULL PRIMARY KEY,
        NameCategor nvarchar(150) NULL
    )
GO
-- One row per price change of a material-unit combination in a price category of a clinic; the newest
-- row's pricevalnew is the current price.
IF OBJECT_ID(N'dbo.repl_svc_material_hist_price') IS NULL
BEGIN
    CREATE TABLE dbo.repl_svc_material_hist_price (
        id_hist uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_Clinic uniqueidentifier NOT NULL,
        id_svc_materials_comb int NOT NULL,
        idCategor uniqueidentifier NULL,
        dtprice datetime NULL,
        pricevalold money NULL,
        pricevalnew money NULL
    );
    CREATE INDEX IX_repl_svc_material_hist_price ON dbo.repl_svc_material_hist_price
        (idglobal_Clinic, id_svc_materials_comb, dtprice);
END
GO
-- The material's code (also its barcode) and manufacturer; the unit of a material-unit combination.
IF COL_LENGTH('dbo.SVC_MATERIALS', 'CODMAT') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD CODMAT nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'NPROISV') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD NPROISV nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'ID_EDISM') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD ID_EDISM int NULL
GO
-- A clinic table whose rows point at a parent row of the same table, with one column of each kind
-- the row statement builder writes.
IF OBJECT_ID(N'dbo.repl_sample_reftree') IS NULL
    CREATE TABLE dbo.repl_sample_reftree (
        idglobal_clinic uniqueidentifier NOT NULL,
        ID int NOT NULL,
        ID_PARENT int NULL,
        NAME nvarchar(100) NULL,
        CODE varchar(20) NULL,
        FLAG bit NULL,
        PRICE money NULL,
        RATE float NULL,
        SMALLV smallint NULL,
        BIGV bigint NULL,
        DT datetime NULL,
        NOTE nvarchar(max) NULL,
        DATA varbinary(max) NULL,
        ID_KIND int NULL,
        ID_OWNER uniqueidentifier NULL,
        rowguid uniqueidentifier NULL,
        PRIMARY KEY (idglobal_clinic, ID)
    )
GO
