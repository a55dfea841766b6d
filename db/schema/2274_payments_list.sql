-- The reception's list of payments: the bank terminals and cash desks a payment names (idkassa) with
-- their names and branches, and the clinic's payments under the name the reception writes them by.
IF COL_LENGTH('dbo.AA_LISTKASS', 'idkassa') IS NULL
    ALTER TABLE dbo.AA_LISTKASS ADD idkassa uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_LISTKASS', 'nkassa') IS NULL
    ALTER TABLE dbo.AA_LISTKASS ADD nkassa nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.AA_LISTKASS', 'idclinik') IS NULL
    ALTER TABLE dbo.AA_LISTKASS ADD idclinik int NULL
GO
IF OBJECT_ID(N'dbo.repl_AA_B_PAYS') IS NULL
    CREATE SYNONYM dbo.repl_AA_B_PAYS FOR dbo.AA_B_PAYS
GO
