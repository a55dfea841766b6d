-- The reference database is built from the scripts of db/schema, db/routines and db/data, in that order
-- and by file name within each folder. Each script is split at GO lines and must run on SQL Server too.
SELECT 1 AS reference_database
GO
