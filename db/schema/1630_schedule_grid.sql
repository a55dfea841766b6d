-- The state a record's client reached at the reception desk (11 come, 31 received, 32 not come; NULL
-- before), which the day grid colours. Guarded: the record panel's scripts may add it first.
IF COL_LENGTH('dbo.repl_mkrtu_record_to_priem', 'codestatus') IS NULL
    ALTER TABLE dbo.repl_mkrtu_record_to_priem ADD codestatus int NULL
GO
