-- The economic indicators: each a recipe of a time series - the table or view read, its columns of the
-- date, the clinic and the doctor, and the expression summed; SQLPOK keeps free SQL text beside it.
IF OBJECT_ID(N'dbo.AA_ADM_POKAS') IS NULL
    CREATE TABLE dbo.AA_ADM_POKAS (
        IDPOK int NOT NULL PRIMARY KEY,
        NAMEPOK nvarchar(150) COLLATE Cyrillic_General_CI_AS NULL,
        SQLPOK nvarchar(max) COLLATE Cyrillic_General_CI_AS NULL,
        NAMEQUERY nvarchar(100) COLLATE Cyrillic_General_CI_AS NULL,
        NF_DATA nvarchar(50) COLLATE Cyrillic_General_CI_AS NULL,
        NF_CLINIK nvarchar(50) COLLATE Cyrillic_General_CI_AS NULL,
        NF_DOCTOR nvarchar(50) COLLATE Cyrillic_General_CI_AS NULL,
        NF_SUMM nvarchar(100) COLLATE Cyrillic_General_CI_AS NULL
    )
GO
