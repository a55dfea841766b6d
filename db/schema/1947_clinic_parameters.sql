-- The key and value settings of a clinic: one text value per clinic and code (a switch is "1" or "0").
IF OBJECT_ID(N'dbo.repl_mk_params') IS NULL
    CREATE TABLE dbo.repl_mk_params (
        idglobal_Clinic uniqueidentifier NOT NULL,
        idpar nvarchar(150) NOT NULL,
        valpar nvarchar(150) NULL,
        PRIMARY KEY (idglobal_Clinic, idpar)
    )
GO
