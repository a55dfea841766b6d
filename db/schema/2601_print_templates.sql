-- The print templates of the document kinds: the object table of a designed page (the components of a
-- page as the object list saves them).
IF OBJECT_ID(N'dbo.tmp_editorFields') IS NULL
    CREATE TABLE dbo.tmp_editorFields (
        NameComponent nvarchar(150) NULL,
        TypeComponent nvarchar(150) NULL,
        xLeft int NULL,
        xTop int NULL,
        xWidth int NULL,
        xHeight int NULL,
        Caption nvarchar(150) NULL,
        FieldName nvarchar(150) NULL,
        isDB bit NULL,
        idPage nvarchar(150) NULL,
        FontSize int NULL
    )
GO
-- The shared CSS table of the document prints is kept as text in its row "STYLE_DOCS".
IF COL_LENGTH(N'dbo.cfg_AA_HTML_PARS', N'HTML_TEXT') IS NULL
    ALTER TABLE dbo.cfg_AA_HTML_PARS ADD HTML_TEXT nvarchar(max) NULL
GO
