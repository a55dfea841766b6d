-- The stock documents as the stock module keeps them: the header's counterparties and marks, the global
-- key of a header and of a line, the clinic of a line, and the clinic names the module writes them by
-- (repl_AA_D_STOCKDOCUMS and repl_AA_D_MATERDOCUMS name the same tables). A header lists by clinic,
-- stock, kind and date; an incoming transfer by its target stock; a code is looked up in its clinic.
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'gl_ID_DOCUM') IS NULL
BEGIN
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD gl_ID_DOCUM uniqueidentifier NULL;
    CREATE INDEX IX_AA_D_STOCKDOCUMS_list ON dbo.AA_D_STOCKDOCUMS (idglobal_clinic, ID_PSTOCK, SUBTYPE_DOC, DT);
    CREATE INDEX IX_AA_D_STOCKDOCUMS_target ON dbo.AA_D_STOCKDOCUMS (TAG_STOCK, TYPE_DOC, DT);
    CREATE INDEX IX_AA_D_STOCKDOCUMS_code ON dbo.AA_D_STOCKDOCUMS (idglobal_clinic, DOCUM_CODE);
    CREATE INDEX IX_AA_D_STOCKDOCUMS_global ON dbo.AA_D_STOCKDOCUMS (gl_ID_DOCUM);
END
GO
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'TAG_TRASH') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD TAG_TRASH int NULL
GO
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'ID_CLIENTA') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD ID_CLIENTA varchar(13) NULL
GO
-- the code of the document this one was made for (a visit document of a write-off on a patient)
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'TAG_DOCUMENT') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD TAG_DOCUMENT nvarchar(50) NULL
GO
-- "Принять к учету в 1С", kept as the texts "True" and "False"
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'seeUchet') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD seeUchet nvarchar(10) NULL
GO
-- 1: a transfer that its target stock has received (a receipt was made from it)
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'SOST_DOCUM') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD SOST_DOCUM int NULL
GO
-- the inventory that made the document (its receipt of surpluses or its write-off of shortages)
IF COL_LENGTH('dbo.AA_D_STOCKDOCUMS', 'idinventar') IS NULL
    ALTER TABLE dbo.AA_D_STOCKDOCUMS ADD idinventar uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'idglobal_clinic') IS NULL
BEGIN
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD idglobal_clinic uniqueidentifier NULL;
    CREATE INDEX IX_AA_D_MATERDOCUMS_docum ON dbo.AA_D_MATERDOCUMS (ID_DOCUM);
    CREATE INDEX IX_AA_D_MATERDOCUMS_parent ON dbo.AA_D_MATERDOCUMS (ID_POSITION_P);
END
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'gl_id_position') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD gl_id_position uniqueidentifier NULL
GO
IF OBJECT_ID(N'dbo.repl_AA_D_STOCKDOCUMS') IS NULL
    CREATE SYNONYM dbo.repl_AA_D_STOCKDOCUMS FOR dbo.AA_D_STOCKDOCUMS
GO
IF OBJECT_ID(N'dbo.repl_AA_D_MATERDOCUMS') IS NULL
    CREATE SYNONYM dbo.repl_AA_D_MATERDOCUMS FOR dbo.AA_D_MATERDOCUMS
GO
-- The last number drawn for the documents of a clinic, class and kind (the stock document codes).
IF OBJECT_ID(N'dbo.AA_D_STOCKDOCUM_CODES') IS NULL
    CREATE TABLE dbo.AA_D_STOCKDOCUM_CODES (
        idglobal_clinic uniqueidentifier NOT NULL,
        TYPE_DOC int NOT NULL,
        SUBTYPE_DOC int NOT NULL,
        LastNumber int NOT NULL,
        PRIMARY KEY (idglobal_clinic, TYPE_DOC, SUBTYPE_DOC)
    )
GO
-- Suppliers with their names, tax numbers and address, per clinic; write-off reasons; the payments to a
-- supplier.
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'N_POSTAV_L') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD N_POSTAV_L nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'INN') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD INN nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'KPP') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD KPP nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'AdressUr') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD AdressUr nvarchar(500) NULL
GO
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'gl_id_postav') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD gl_id_postav uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_D_POSTAVLIST', 'idglobal_Clinic') IS NULL
    ALTER TABLE dbo.AA_D_POSTAVLIST ADD idglobal_Clinic uniqueidentifier NULL
GO
IF OBJECT_ID(N'dbo.repl_AA_D_POSTAVLIST') IS NULL
    CREATE SYNONYM dbo.repl_AA_D_POSTAVLIST FOR dbo.AA_D_POSTAVLIST
GO
IF OBJECT_ID(N'dbo.AA_D_PRICHLIST') IS NULL
    CREATE TABLE dbo.AA_D_PRICHLIST (
        ID_PRICH int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        N_PRICH nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_AA_POSTAV_PAYS') IS NULL
BEGIN
    CREATE TABLE dbo.repl_AA_POSTAV_PAYS (
        idpays uniqueidentifier NOT NULL PRIMARY KEY,
        DT datetime NULL,
        VL money NULL,
        Nomber nvarchar(50) NULL,
        OSNOVANIE nvarchar(250) NULL,
        IDDoctor int NULL,
        idglobal_Clinic_Doctor uniqueidentifier NULL,
        idglobal_Clinic uniqueidentifier NULL,
        ID_POSTAV int NULL
    );
    CREATE INDEX IX_repl_AA_POSTAV_PAYS_postav ON dbo.repl_AA_POSTAV_PAYS (idglobal_Clinic, ID_POSTAV);
END
GO
-- Parameters of the stock by name: "STK_AUT_POSTAV" the supplier and "STK_AUT_TRASH" the write-off reason
-- of the documents an inventory makes.
IF OBJECT_ID(N'dbo.AA_PARAMS') IS NULL
    CREATE TABLE dbo.AA_PARAMS (
        idpar nvarchar(50) NOT NULL PRIMARY KEY,
        valpar nvarchar(250) NULL
    )
GO
-- The values of the modules' parameters by the parameter's id (the stock documents' period among them).
IF OBJECT_ID(N'dbo.cfg_sys_ParametrsModulsData') IS NULL
    CREATE TABLE dbo.cfg_sys_ParametrsModulsData (
        idparam uniqueidentifier NOT NULL PRIMARY KEY,
        ValueParam nvarchar(250) NULL
    )
GO
-- Files handed to a data-collection terminal, and XML texts handed to a procedure, by their id.
IF OBJECT_ID(N'dbo.tmp_DM_Files') IS NULL
    CREATE TABLE dbo.tmp_DM_Files (
        idDMFile uniqueidentifier NOT NULL PRIMARY KEY,
        valueDMFile varbinary(max) NULL,
        dtcreate datetime NULL DEFAULT (getdate())
    )
GO
IF OBJECT_ID(N'dbo.tmpsys_xmlProcs') IS NULL
    CREATE TABLE dbo.tmpsys_xmlProcs (
        idproc uniqueidentifier NOT NULL PRIMARY KEY,
        str_xml_value nvarchar(max) NULL,
        dtupdate datetime NULL
    )
GO
-- Invoices imported from spreadsheets ("Авто приход"): a header per invoice and its lines.
IF OBJECT_ID(N'dbo.AA_TT_NAKLIST') IS NULL
BEGIN
    CREATE TABLE dbo.AA_TT_NAKLIST (
        idn uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        idAvtor int NULL,
        IdStock int NULL,
        txDataN datetime NULL,
        NomerN nvarchar(50) NULL,
        NamePostav nvarchar(250) NULL,
        SumN money NULL
    );
    CREATE INDEX IX_AA_TT_NAKLIST_stock ON dbo.AA_TT_NAKLIST (IdStock, txDataN);
END
GO
IF OBJECT_ID(N'dbo.AA_TT_NAKDET') IS NULL
BEGIN
    CREATE TABLE dbo.AA_TT_NAKDET (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idn uniqueidentifier NOT NULL,
        idStock int NULL,
        NameMaterial nvarchar(250) NULL,
        Counts float NULL,
        Price money NULL
    );
    CREATE INDEX IX_AA_TT_NAKDET_idn ON dbo.AA_TT_NAKDET (idn);
END
GO
IF OBJECT_ID(N'dbo.repl_AA_TT_NAKLIST') IS NULL
    CREATE SYNONYM dbo.repl_AA_TT_NAKLIST FOR dbo.AA_TT_NAKLIST
GO
-- Inventories of a stock: started (0) or posted (1), over the whole stock or one rack, with the codes of
-- the receipt and the write-off they posted.
IF OBJECT_ID(N'dbo.AA_D_INVENTAR') IS NULL
BEGIN
    CREATE TABLE dbo.AA_D_INVENTAR (
        idinventar uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        idStock int NULL,
        id_stockStel uniqueidentifier NULL,
        idDoctor int NULL,
        dtinvent datetime NULL,
        st_inventar int NULL,
        DOC_PRIH nvarchar(50) NULL,
        DOC_RASH nvarchar(50) NULL
    );
    CREATE INDEX IX_AA_D_INVENTAR_stock ON dbo.AA_D_INVENTAR (idglobal_clinic, idStock);
END
GO
-- What the lines of a document carry beyond the quantity: the producer, the sale price and tax of an
-- expense, the serial number and expiry, the labels to print and the marking.
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'nproisv') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD nproisv nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'price_output') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD price_output money NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'tax_output') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD tax_output float NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'SN') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD SN nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'DE') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD DE datetime NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'COUNTLABELS') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD COUNTLABELS int NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'gtin') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD gtin nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'product_code') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD product_code nvarchar(100) NULL
GO
