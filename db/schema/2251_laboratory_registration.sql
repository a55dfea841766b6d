-- Laboratory directions registered from partners: the data of the direction document (the partner, the
-- sending doctor, the contacts, the owner and the animal as written).
IF OBJECT_ID(N'dbo.repl_lab_directions') IS NULL
    CREATE TABLE dbo.repl_lab_directions (
        docum_code nvarchar(50) NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        id_Client nvarchar(50) NULL,
        txFIODoctor nvarchar(150) NULL,
        txPhone nvarchar(50) NULL,
        txEmail nvarchar(100) NULL,
        txFIOOwner nvarchar(150) NULL,
        txShortName nvarchar(100) NULL,
        txYears int NULL,
        txMonths int NULL,
        gl_idUser uniqueidentifier NULL,
        PRIMARY KEY (docum_code, idglobal_clinic)
    )
GO
