-- Paper cards in the cabinets: where each card of a cabinet is (1 waiting for reception, 2 on a user's
-- hands, 3 released after the visit, 0 back on the shelf), since when (DTT), since when it was taken
-- (DTBEG), who holds it and a comment.
IF OBJECT_ID(N'dbo.xumnew_cabinet_karts') IS NULL
    CREATE TABLE dbo.xumnew_cabinet_karts (
        id uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        IDCab int NOT NULL,
        IDKART varchar(13) NOT NULL,
        state int NOT NULL,
        mklog nvarchar(50) NULL,
        DTT datetime NULL,
        DTBEG datetime NULL,
        comm nvarchar(255) NULL
    )
GO
