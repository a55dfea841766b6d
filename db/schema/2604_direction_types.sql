-- The direction types of the designer: whether a type is in use, and the document kinds linked to a type.
IF COL_LENGTH(N'dbo.spsh_napr_kinds', N'isActive') IS NULL
    ALTER TABLE dbo.spsh_napr_kinds ADD isActive bit NULL
GO
IF OBJECT_ID(N'dbo.spsh_napr_kinds_docs') IS NULL
    CREATE TABLE dbo.spsh_napr_kinds_docs (
        idlink uniqueidentifier NOT NULL PRIMARY KEY,
        id_kind_naprav uniqueidentifier NOT NULL,
        hh_doc_code nvarchar(10) NOT NULL
    )
GO
