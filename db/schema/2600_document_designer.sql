-- The document type designer: what a kind is made of beside its row in cfg_HH_DOC_CODES (the field
-- descriptions in cfg_MKUSER_GLOBAL, the page tree with the layout blobs in cfg_MKN_NEWMODEL, the layout
-- elements in cfg_MKUSER_GLOBAL_Elements), the page history, the user reference books, the upload table
-- of the service information, the laboratory norms of a field and the stored forms of a grid element.
-- One table holds a kind: HH_DOC_CODES and MKUSER_GLOBAL are views over the cfg_ tables (as
-- AA_SS_TABLES is over cfg_AA_SS_TABLES); nothing writes through them.

-- The kind row: the columns of the kind definition file and of the kind's general data.
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'TypObject') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD TypObject nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'IsUser') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD IsUser bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Hdc_vis') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Hdc_vis bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Has_vis') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Has_vis bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'Has_make') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD Has_make bit NULL
GO
-- IDGR: the kind has a page tree under IDGUID.
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'IDGR') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD IDGR bit NULL
GO
-- The generated texts of the kind's print (they travel with the kind definition file).
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'realq') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD realq varbinary(max) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'realhtmlq') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD realhtmlq varbinary(max) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'h_podval_txt') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD h_podval_txt bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'txt_podval_txt') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD txt_podval_txt nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'HtmlTemplate') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD HtmlTemplate nvarchar(max) NULL
GO
IF COL_LENGTH(N'dbo.cfg_HH_DOC_CODES', N'CSS_Style') IS NULL
    ALTER TABLE dbo.cfg_HH_DOC_CODES ADD CSS_Style nvarchar(max) NULL
GO

-- Field descriptions: one row per kind and field; IDDDDD keys a row, HH_TYPE is the xtype of systypes,
-- HH_KIND "S" a reference field, HH_LINK a field the designer keeps (its description is not deleted).
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'IDDDDD') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD IDDDDD uniqueidentifier NULL DEFAULT (newid())
GO
UPDATE dbo.cfg_MKUSER_GLOBAL SET IDDDDD = newid() WHERE IDDDDD IS NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_TYPE') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_TYPE int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_SIZE') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_SIZE int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_SPR_KEY') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_SPR_KEY nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_SPR_LIST') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_SPR_LIST nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_KIND') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_KIND nvarchar(1) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_GETVALFROM') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_GETVALFROM nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_SPR_DOPPAR') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_SPR_DOPPAR nvarchar(128) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'IDOBJ') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD IDOBJ int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'isHaveNorms') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD isHaveNorms bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'idTypeNorms') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD idTypeNorms int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'isHaveEdism') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD isHaveEdism bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'NameEdismLab') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD NameEdismLab nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'idPosition') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD idPosition int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'idPageDocument') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD idPageDocument nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'xLeftElement') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD xLeftElement int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'xTopElement') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD xTopElement int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'xEditWidth') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD xEditWidth int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'idTypeElement') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD idTypeElement int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'xEditHeight') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD xEditHeight int NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'isNotPrint') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD isNotPrint bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'isSeeAlways') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD isSeeAlways bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'id_element') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD id_element nvarchar(150) NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'isNotSeeCaption') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD isNotSeeCaption bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKUSER_GLOBAL', N'HH_LINK') IS NULL
    ALTER TABLE dbo.cfg_MKUSER_GLOBAL ADD HH_LINK bit NULL
GO

-- The page tree: havechildren 1 for the root and the sections, isgroup 1 for a section; a row inserted
-- without its key gets a new one.
IF COL_LENGTH(N'dbo.cfg_MKN_NEWMODEL', N'havechildren') IS NULL
    ALTER TABLE dbo.cfg_MKN_NEWMODEL ADD havechildren bit NULL
GO
IF COL_LENGTH(N'dbo.cfg_MKN_NEWMODEL', N'isgroup') IS NULL
    ALTER TABLE dbo.cfg_MKN_NEWMODEL ADD isgroup bit NULL
GO
IF EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = N'cfg_mkn_newmodel'
           AND COLUMN_NAME = N'idf' AND COLUMN_DEFAULT IS NULL)
    ALTER TABLE dbo.cfg_MKN_NEWMODEL ADD CONSTRAINT DF_cfg_MKN_NEWMODEL_idf DEFAULT (newid()) FOR idf
GO
-- The changes of a page, newest first in the designer's history panel.
IF OBJECT_ID(N'dbo.cfg_mkn_newmodelHistory') IS NULL
    CREATE TABLE dbo.cfg_mkn_newmodelHistory (
        idh int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idf uniqueidentifier NOT NULL,
        dt datetime NOT NULL DEFAULT (getdate()),
        kindedit nvarchar(250) NULL
    )
GO
-- The layout elements of a kind (the second-version layout).
IF OBJECT_ID(N'dbo.cfg_MKUSER_GLOBAL_Elements') IS NULL
    CREATE TABLE dbo.cfg_MKUSER_GLOBAL_Elements (
        id_element nvarchar(150) NOT NULL PRIMARY KEY,
        hh_doc_code nvarchar(10) NOT NULL,
        name_element nvarchar(50) NULL,
        tx_caption nvarchar(150) NULL,
        idPageDocument nvarchar(150) NULL,
        idPosition int NULL,
        xLeftElement int NULL,
        xTopElement int NULL,
        xWidthElement int NULL,
        xHeightElement int NULL,
        StyleElement varbinary(max) NULL,
        id_element_p nvarchar(150) NULL
    )
GO
-- The uploaded service information of a kind (".kdd"), read by prsys_editor_setDocumentBaseData.
IF OBJECT_ID(N'dbo.tmp_query_results') IS NULL
    CREATE TABLE dbo.tmp_query_results (
        idquery uniqueidentifier NOT NULL PRIMARY KEY,
        dt datetime NULL,
        sq_query varbinary(max) NULL
    )
GO
-- User reference books and their values (a reference field of a kind table points at IDV).
IF OBJECT_ID(N'dbo.cfg_MKUSER_SPR') IS NULL
    CREATE TABLE dbo.cfg_MKUSER_SPR (
        IDSPR uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        NSPR nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.MKUSER_SPRVAL') IS NULL
    CREATE TABLE dbo.MKUSER_SPRVAL (
        IDV uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        IDSPR uniqueidentifier NOT NULL,
        NSPRVAL nvarchar(255) NULL,
        NOMER int NULL
    )
GO
-- The monitoring indicators in their list order.
IF COL_LENGTH(N'dbo.HH_MONITOR_POKAZ', N'idn') IS NULL
    ALTER TABLE dbo.HH_MONITOR_POKAZ ADD idn int NULL
GO
-- Laboratory norms of a field by species, age and pregnancy; the norm control types.
IF OBJECT_ID(N'dbo.cfg_lab_normpokas') IS NULL
    CREATE TABLE dbo.cfg_lab_normpokas (
        idnormpok uniqueidentifier NOT NULL PRIMARY KEY,
        hh_doc_Code nvarchar(10) NULL,
        hh_namefield nvarchar(128) NULL,
        gl_id_vid int NULL,
        idAge int NULL,
        isBerem bit NULL,
        minValue float NULL,
        maxValue float NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_lab_typenorms') IS NULL
    CREATE TABLE dbo.cfg_lab_typenorms (
        idTypeNorms int NOT NULL PRIMARY KEY,
        NameTypeNorms nvarchar(150) NULL
    )
GO
-- Stored forms linked to a grid element of a page.
IF OBJECT_ID(N'dbo.cfg_IF_FORMS') IS NULL
    CREATE TABLE dbo.cfg_IF_FORMS (
        IDFORM uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        idkind int NULL,
        imageform varbinary(max) NULL,
        CaptionForm nvarchar(255) NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_IF_LINKFORMS') IS NULL
    CREATE TABLE dbo.cfg_IF_LINKFORMS (
        idlink uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        IDTAG int NULL,
        IDDOC nvarchar(150) NULL,
        idform uniqueidentifier NULL
    )
GO

-- The kinds of a database that still has the older table HH_DOC_CODES move into cfg_HH_DOC_CODES
-- (rows the cfg_ table lacks, with their names and report codes), then the table gives way to the view.
IF OBJECT_ID(N'dbo.HH_DOC_CODES') IS NOT NULL
   AND EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = N'HH_DOC_CODES' AND TABLE_TYPE = N'BASE TABLE')
BEGIN
    EXEC sp_executesql N'INSERT INTO dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME)
        SELECT o.HH_DOC_CODE, o.HH_DOC_NAME FROM dbo.HH_DOC_CODES o
        WHERE NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES c WHERE c.HH_DOC_CODE = o.HH_DOC_CODE)';
    IF COL_LENGTH(N'dbo.HH_DOC_CODES', N'IDOTCHET') IS NOT NULL
        EXEC sp_executesql N'UPDATE c SET IDOTCHET = o.IDOTCHET FROM dbo.cfg_HH_DOC_CODES c
            INNER JOIN dbo.HH_DOC_CODES o ON o.HH_DOC_CODE = c.HH_DOC_CODE WHERE c.IDOTCHET IS NULL';
    DROP TABLE dbo.HH_DOC_CODES;
END
GO
IF OBJECT_ID(N'dbo.HH_DOC_CODES') IS NOT NULL
    DROP VIEW dbo.HH_DOC_CODES
GO
CREATE VIEW dbo.HH_DOC_CODES AS
SELECT * FROM dbo.cfg_HH_DOC_CODES
GO
IF OBJECT_ID(N'dbo.MKUSER_GLOBAL') IS NOT NULL
    DROP VIEW dbo.MKUSER_GLOBAL
GO
CREATE VIEW dbo.MKUSER_GLOBAL AS
SELECT * FROM dbo.cfg_MKUSER_GLOBAL
GO
-- The field types the designer offers (SQL Server has the view of its own).
IF OBJECT_ID(N'systypes') IS NULL
    EXEC sp_executesql N'CREATE VIEW dbo.systypes AS
SELECT t.name, t.xtype FROM (VALUES (N''image'', 34), (N''text'', 35), (N''uniqueidentifier'', 36),
    (N''date'', 40), (N''time'', 41), (N''tinyint'', 48), (N''smallint'', 52), (N''int'', 56),
    (N''smalldatetime'', 58), (N''real'', 59), (N''money'', 60), (N''datetime'', 61), (N''float'', 62),
    (N''ntext'', 99), (N''bit'', 104), (N''decimal'', 106), (N''numeric'', 108), (N''smallmoney'', 122),
    (N''bigint'', 127), (N''varbinary'', 165), (N''varchar'', 167), (N''binary'', 173), (N''char'', 175),
    (N''nvarchar'', 231), (N''nchar'', 239)) t(name, xtype)'
GO
