-- The reception window's quick access list: the cards a user keeps at hand in a clinic (idTypeCodeKart:
-- 0 a card, 1 a client, 2 a record).
IF OBJECT_ID(N'dbo.repl_hotlistkarts') IS NULL
    CREATE TABLE dbo.repl_hotlistkarts (
        id uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        mklog nvarchar(50) NOT NULL,
        IDKART varchar(13) NOT NULL,
        idTypeCodeKart int NULL,
        dtadd datetime NULL
    )
GO
