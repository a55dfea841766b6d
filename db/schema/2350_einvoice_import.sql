-- The import of supplier e-invoices: whole XML files kept for server-side processing, the invoices as the
-- reader hands them over (a header and its positions), the import batches that tie a copy of them to one
-- use of the import screen (and to the one document it may make), and the clinic's synonyms of the names
-- suppliers give materials and units.
IF OBJECT_ID(N'dbo.tmp_stock_xmldata') IS NULL
    CREATE TABLE dbo.tmp_stock_xmldata (
        idxml uniqueidentifier NOT NULL PRIMARY KEY,
        dtxml datetime NULL,
        dataxml varbinary(max) NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_xmlDocument') IS NULL
    CREATE TABLE dbo.tmp_xmlDocument (
        gl_idXMLDocument uniqueidentifier NOT NULL PRIMARY KEY,
        dtDocument datetime NULL,
        NamePostav nvarchar(250) NULL,
        InnPostav nvarchar(50) NULL,
        NomberDocument nvarchar(150) NULL,
        dtPut datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_xmlDocumentMaterials') IS NULL
BEGIN
    CREATE TABLE dbo.tmp_xmlDocumentMaterials (
        gl_idPosition uniqueidentifier NOT NULL PRIMARY KEY,
        gl_idXmlDocument uniqueidentifier NOT NULL,
        idPosition int NULL,
        NameMaterial nvarchar(250) NULL,
        NameEdism nvarchar(50) NULL,
        CountCnt int NULL,
        PriceMat money NULL,
        StoimBesNDS money NULL,
        StoimWithNDS money NULL,
        sumNDS money NULL,
        nalogST nvarchar(50) NULL,
        gtin nvarchar(300) NULL,
        product_code nvarchar(150) NULL
    );
    CREATE INDEX IX_tmp_xmlDocumentMaterials_doc ON dbo.tmp_xmlDocumentMaterials (gl_idXmlDocument, idPosition);
END
GO
-- One import batch: the invoice it copies and, once made, the stock document (ID_DOCUM; -1 while it is
-- being made). A batch makes at most one document.
IF OBJECT_ID(N'dbo.tmp_xmlImportProcs') IS NULL
    CREATE TABLE dbo.tmp_xmlImportProcs (
        idproc uniqueidentifier NOT NULL PRIMARY KEY,
        gl_idXMLDocument uniqueidentifier NULL,
        NamePostav nvarchar(250) NULL,
        InnPostav nvarchar(50) NULL,
        NomberDocument nvarchar(150) NULL,
        dtDocument datetime NULL,
        dtPut datetime NULL,
        ID_DOCUM int NULL
    )
GO
IF OBJECT_ID(N'dbo.tmp_xmlImportMaterials') IS NULL
BEGIN
    CREATE TABLE dbo.tmp_xmlImportMaterials (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idproc uniqueidentifier NOT NULL,
        idPosition int NULL,
        NameMaterial nvarchar(250) NULL,
        NameEdism nvarchar(50) NULL,
        CountCnt int NULL,
        PriceMat money NULL,
        StoimBesNDS money NULL,
        StoimWithNDS money NULL,
        sumNDS money NULL,
        nalogST nvarchar(50) NULL,
        gtin nvarchar(300) NULL,
        product_code nvarchar(150) NULL
    );
    CREATE INDEX IX_tmp_xmlImportMaterials_proc ON dbo.tmp_xmlImportMaterials (idproc, idPosition);
END
GO
-- A supplier's name of a material and the clinic's material it means (by the material's name).
IF OBJECT_ID(N'dbo.xum_materials_sinonims') IS NULL
BEGIN
    CREATE TABLE dbo.xum_materials_sinonims (
        id_sinonim uniqueidentifier NOT NULL PRIMARY KEY DEFAULT (newid()),
        idglobal_clinic uniqueidentifier NOT NULL,
        nak_namematerial nvarchar(150) NOT NULL,
        namematerial nvarchar(150) NOT NULL
    );
    CREATE INDEX IX_xum_materials_sinonims ON dbo.xum_materials_sinonims (idglobal_clinic, nak_namematerial);
END
GO
-- A supplier's name of a unit and the unit of the database it means (by the unit's name).
IF OBJECT_ID(N'dbo.xum_edism_sinonims') IS NULL
BEGIN
    CREATE TABLE dbo.xum_edism_sinonims (
        id_sinonimedism uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        nak_edism nvarchar(50) NULL,
        n_edism nvarchar(50) NULL
    );
    CREATE INDEX IX_xum_edism_sinonims ON dbo.xum_edism_sinonims (idglobal_clinic, nak_edism);
END
GO
