-- Tables of the providers placed on the application server module at design time: the graph pictures
-- of teeth charts (the picture itself lives as a file in the picture folder; PATH / PTT name it) and the
-- document templates.
IF OBJECT_ID(N'dbo.AA_GRF') IS NULL
    CREATE TABLE dbo.AA_GRF (
        ID int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        PATH nvarchar(255) NULL,
        GRF varbinary(max) NULL,
        IsNew bit NULL
    )
GO
IF OBJECT_ID(N'dbo.mk_listGraf_sm') IS NULL
    CREATE TABLE dbo.mk_listGraf_sm (
        ID int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        IDKART int NULL,
        PTT nvarchar(255) NULL,
        GRF varbinary(max) NULL,
        IsNew bit NULL
    )
GO
IF OBJECT_ID(N'dbo.mk_listGraf_bg') IS NULL
    CREATE TABLE dbo.mk_listGraf_bg (
        ID int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        IDKART int NULL,
        PTT nvarchar(255) NULL,
        GRF varbinary(max) NULL,
        IsNew bit NULL
    )
GO
IF OBJECT_ID(N'dbo.mk_docshab') IS NULL
    CREATE TABLE dbo.mk_docshab (
        ID int NOT NULL IDENTITY(1, 1) PRIMARY KEY,
        NAME nvarchar(100) NULL,
        SHABLON varbinary(max) NULL
    )
GO
