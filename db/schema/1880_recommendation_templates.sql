-- Recommendation templates: the topics and texts (HTML) that doctors copy into a document's
-- recommendations, for the whole clinic or for the author's personal use.
IF OBJECT_ID(N'dbo.repl_HH_SHABLONES') IS NULL
    CREATE TABLE dbo.repl_HH_SHABLONES (
        IDShablone uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        NShablone nvarchar(255) NULL,
        ShabloneTXT nvarchar(max) NULL,
        SelfShablone bit NULL,
        IDDoctor int NULL
    )
GO
