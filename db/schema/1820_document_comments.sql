-- The comment templates of the documents' long text fields: per document kind and field name, a tree
-- (a child names its parent in id_usercomm_p) of texts that the input assistant appends to a memo.
IF OBJECT_ID(N'dbo.cfg_hh_doc_usercomments') IS NULL
    CREATE TABLE dbo.cfg_hh_doc_usercomments (
        id_usercomm uniqueidentifier NOT NULL PRIMARY KEY,
        id_usercomm_p uniqueidentifier NULL,
        hh_doc_code nvarchar(50) NULL,
        FieldNameParent nvarchar(150) NULL,
        valueComm nvarchar(max) NULL
    )
GO
