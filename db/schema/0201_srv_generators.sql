-- Counter tables of the number generators: each row holds the last number issued for its key.
IF OBJECT_ID('dbo.generator') IS NULL
    CREATE TABLE dbo.generator (
        NameTab nvarchar(100) NULL,
        IDGen int NULL
    )
GO
IF OBJECT_ID('dbo.GeneratorKart') IS NULL
    CREATE TABLE dbo.GeneratorKart (
        IDYear int NULL,
        IDClinik int NULL,
        IDKart int NULL
    )
GO
IF OBJECT_ID('dbo.generatorN') IS NULL
    CREATE TABLE dbo.generatorN (
        P nvarchar(50) NULL,
        C nvarchar(50) NULL,
        Y nvarchar(50) NULL,
        M nvarchar(50) NULL,
        ID int NULL
    )
GO
IF OBJECT_ID('dbo.GeneratorKartN') IS NULL
    CREATE TABLE dbo.GeneratorKartN (
        IDTable nvarchar(100) NULL,
        IDYear int NULL,
        IDClinik int NULL,
        IDValue int NULL
    )
GO
