-- The themes and states of calls of every clinic.
IF OBJECT_ID(N'dbo.repl_spc_temacall') IS NULL
    CREATE TABLE dbo.repl_spc_temacall (
        idtemacall uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        ntemacall nvarchar(250) NULL
    )
GO
IF OBJECT_ID(N'dbo.repl_spc_sostcall') IS NULL
    CREATE TABLE dbo.repl_spc_sostcall (
        idsostcall uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        nsostcall nvarchar(250) NULL
    )
GO
