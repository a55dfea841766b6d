-- The clinic's income distribution articles (the costs the price of work covers) and how the cost of work
-- of each service is divided among them: a sum, its share of the cost of work in per cent, and whether the
-- sum was entered as a percentage.
IF OBJECT_ID(N'dbo.SVC_ARTS') IS NULL
    CREATE TABLE dbo.SVC_ARTS (
        ID_ART int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        NAME_ART nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.SVC_ARTS_SERVICES') IS NULL
    CREATE TABLE dbo.SVC_ARTS_SERVICES (
        ID_COMB uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        ID_SVC_SERVICES int NOT NULL,
        ID_ART int NULL,
        summa money NULL,
        procent float NULL,
        usProcent bit NULL
    )
GO
