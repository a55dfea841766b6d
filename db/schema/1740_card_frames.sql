-- The card frames that the call centre shows too: the element rules of an installation (MK_ELEMENTS),
-- the photos of an animal card (AA_E_PHOTO) and of visit documents (HH_FOTPET), the look-up lists of the
-- animal data frame (species, breeds, colours, sexes, reasons for ending a card's service, the local
-- breed table and the doctors' view) and of the owner's contact pages (metro stations, benefit
-- categories, identity document kinds, sources, client types, insurance companies).
IF OBJECT_ID(N'dbo.MK_ELEMENTS') IS NULL
    CREATE TABLE dbo.MK_ELEMENTS (
        ID_ELEMENT int NOT NULL PRIMARY KEY,
        NameElement nvarchar(150) NULL,
        Visible bit NULL,
        Enable bit NULL,
        HAVENULL bit NULL,
        ID_ELEMENT_P int NULL
    )
GO
IF OBJECT_ID(N'dbo.AA_E_PHOTO') IS NULL
    CREATE TABLE dbo.AA_E_PHOTO (
        idfoto uniqueidentifier NOT NULL PRIMARY KEY,
        idkart varchar(13) NULL,
        blfoto varbinary(max) NULL,
        iddoctor int NULL,
        dtinput datetime NULL
    )
GO
IF OBJECT_ID(N'dbo.HH_FOTPET') IS NULL
    CREATE TABLE dbo.HH_FOTPET (
        ID int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        DOCUM_CODE varchar(50) NULL,
        IDKART varchar(13) NULL,
        FFFJPGQK8_FL5 varbinary(max) NULL,
        QK8_FL2 int NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_Pets_vid') IS NULL
    CREATE TABLE dbo.xum_sp_Pets_vid (
        Id_vid int NOT NULL PRIMARY KEY,
        gl_Id_Vid uniqueidentifier NULL,
        Vid_name nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_poroda') IS NULL
    CREATE TABLE dbo.xum_sp_poroda (
        IDP int NOT NULL PRIMARY KEY,
        gl_id_poroda uniqueidentifier NULL,
        id_vid uniqueidentifier NULL,
        Poroda_Name nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.poroda') IS NULL
    CREATE TABLE dbo.poroda (
        IDP int NOT NULL PRIMARY KEY,
        ID_Vid int NULL,
        Poroda_Name nvarchar(100) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_color') IS NULL
    CREATE TABLE dbo.xum_sp_color (
        Id_Color int NOT NULL PRIMARY KEY,
        gl_Id_color uniqueidentifier NULL,
        Color_name nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_pol') IS NULL
    CREATE TABLE dbo.xum_sp_pol (
        Id_pol int NOT NULL PRIMARY KEY,
        Polname nvarchar(50) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.spk_prich') IS NULL
    CREATE TABLE dbo.spk_prich (
        idprich int NOT NULL PRIMARY KEY,
        nprich nvarchar(150) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_sp_metro') IS NULL
    CREATE TABLE dbo.xum_sp_sp_metro (
        idstation int NOT NULL PRIMARY KEY,
        namestation nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_sp_lgcat') IS NULL
    CREATE TABLE dbo.xum_sp_sp_lgcat (
        idlgcat int NOT NULL PRIMARY KEY,
        nlgcat nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.viddocum') IS NULL
    CREATE TABLE dbo.viddocum (
        IDDoc int NOT NULL PRIMARY KEY,
        NameDoc nvarchar(100) NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_aa_s_istok') IS NULL
    CREATE TABLE dbo.xum_sp_aa_s_istok (
        ID_ISTOK int NOT NULL PRIMARY KEY,
        N_ISTOK nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.xum_sp_TypeClients') IS NULL
    CREATE TABLE dbo.xum_sp_TypeClients (
        id_type_Clients int NOT NULL PRIMARY KEY,
        NameTypeClients nvarchar(100) NULL,
        gl_isdell bit NULL
    )
GO
IF OBJECT_ID(N'dbo.sp_Medstrah') IS NULL
    CREATE TABLE dbo.sp_Medstrah (
        IDMed int NOT NULL PRIMARY KEY,
        NameMed nvarchar(150) NULL
    )
GO
-- The pages of the owner's contact data editor (its side menu), the fields an editor requires per table,
-- and the extra services a new card receives.
IF OBJECT_ID(N'dbo.cfg_MenuItems_ClientInfo') IS NULL
    CREATE TABLE dbo.cfg_MenuItems_ClientInfo (
        idMenuItem uniqueidentifier NOT NULL PRIMARY KEY,
        idMenuItem_p uniqueidentifier NULL,
        nameMenuItem nvarchar(150) NULL,
        idPosition int NULL
    )
GO
IF OBJECT_ID(N'dbo.cfg_editor_ControlFields') IS NULL
    CREATE TABLE dbo.cfg_editor_ControlFields (
        id int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        TableName nvarchar(150) NOT NULL,
        FieldName nvarchar(150) NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.aa_DopsServiceKarts') IS NULL
    CREATE TABLE dbo.aa_DopsServiceKarts (
        id int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        ID_CLIENT varchar(13) NULL,
        idglobal_clinic uniqueidentifier NULL,
        dtinput datetime NULL
    )
GO
