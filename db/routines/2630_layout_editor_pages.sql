-- The pages of a kind for the look-ups of the layout editor's field list and of the grouping elements: the
-- nodes of the kind's page tree one or two levels under its root with no node under them, so that a page
-- placed straight under the root and a page inside a section are both offered, and a section never is.
IF OBJECT_ID(N'dbo.prsys_SeeAllPagesOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeAllPagesOfDocument
GO
CREATE PROCEDURE dbo.prsys_SeeAllPagesOfDocument
    @hh_doc_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT p.idf, p.namef
    FROM (
        SELECT CAST(m.idf AS nvarchar(150)) AS idf, m.namef, m.id AS top_id, 0 AS sub_id
        FROM dbo.cfg_HH_DOC_CODES k
        JOIN dbo.cfg_MKN_NEWMODEL m ON m.idf_p = k.IDGUID
        WHERE k.HH_DOC_CODE = @hh_doc_code
          AND NOT EXISTS (SELECT 1 FROM dbo.cfg_MKN_NEWMODEL c WHERE c.idf_p = m.idf)
        UNION ALL
        SELECT CAST(m.idf AS nvarchar(150)) AS idf, m.namef, s.id AS top_id, m.id AS sub_id
        FROM dbo.cfg_HH_DOC_CODES k
        JOIN dbo.cfg_MKN_NEWMODEL s ON s.idf_p = k.IDGUID
        JOIN dbo.cfg_MKN_NEWMODEL m ON m.idf_p = s.idf
        WHERE k.HH_DOC_CODE = @hh_doc_code
          AND NOT EXISTS (SELECT 1 FROM dbo.cfg_MKN_NEWMODEL c WHERE c.idf_p = m.idf)
    ) p
    ORDER BY p.top_id, p.sub_id;
END
GO
