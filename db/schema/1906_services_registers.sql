-- A service line of a visit document is sold through the register it is bound to (null: none); a receipt
-- by register takes the document's lines without a bill that are bound to that register.
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'idkkm') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD idkkm uniqueidentifier NULL
GO
