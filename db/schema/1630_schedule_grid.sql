-- The state a record's client reached at the reception desk (11 come, 31 received, 32 not come; NULL
-- before), which the day grid colours. Guarded: the record panel's scripts may add it first.
IF COL_LENGTH('dbo.repl_mkrtu_record_to_priem', 'codestatus') IS NULL
    ALTER TABLE dbo.repl_mkrtu_record_to_priem ADD codestatus int NULL
GO
-- The reception journal: a client taken to reception by a doctor (DT the start, DTE the end when known),
-- with the reason (PRICH). Guarded: the reception's scripts may define it first.
IF OBJECT_ID(N'dbo.mkj_priem') IS NULL
    CREATE TABLE dbo.mkj_priem (
        idrecz nvarchar(50) NOT NULL PRIMARY KEY,
        idclient varchar(13) NULL,
        IDKART varchar(13) NULL,
        iddoc int NULL,
        idoper int NULL,
        DTREC datetime NULL,
        DT datetime NULL,
        DTE datetime NULL,
        PRICH nvarchar(500) NULL
    )
GO
