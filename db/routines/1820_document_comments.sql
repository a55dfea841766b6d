-- The comment templates of a document kind's memo field: the assistant's list, one row for the edit
-- panel, the delete, and the row editor's insert and update.
IF OBJECT_ID(N'dbo.prsys_multi_SeeVariantsValuesOfField') IS NOT NULL
    DROP PROCEDURE dbo.prsys_multi_SeeVariantsValuesOfField
GO
-- The templates of the kind and field: the key, the first 100 characters of the text, the text, and
-- whether child templates hang under it (1/0).
CREATE PROCEDURE dbo.prsys_multi_SeeVariantsValuesOfField
    @hh_doc_Code nvarchar(50),
    @FldName nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.id_usercomm,
           CAST(LEFT(c.valueComm, 100) AS nvarchar(100)) AS valKratko,
           c.valueComm AS ValueComm,
           CASE WHEN EXISTS (SELECT 1 FROM dbo.cfg_hh_doc_usercomments d WHERE d.id_usercomm_p = c.id_usercomm)
                THEN 1 ELSE 0 END AS isHaveDetails
    FROM dbo.cfg_hh_doc_usercomments c
    WHERE c.hh_doc_code = @hh_doc_Code AND c.FieldNameParent = @FldName
    ORDER BY c.valueComm;
END
GO
IF OBJECT_ID(N'dbo.prsys_sel_cfg_hh_doc_usercomments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sel_cfg_hh_doc_usercomments
GO
-- One template for editing; no row for a new key.
CREATE PROCEDURE dbo.prsys_sel_cfg_hh_doc_usercomments
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_usercomm, id_usercomm_p, hh_doc_code, FieldNameParent, valueComm
    FROM dbo.cfg_hh_doc_usercomments
    WHERE id_usercomm = @idkey;
END
GO
IF OBJECT_ID(N'dbo.prsys_dell_cfg_hh_doc_usercomments') IS NOT NULL
    DROP PROCEDURE dbo.prsys_dell_cfg_hh_doc_usercomments
GO
-- Deletes a template and the templates under it.
CREATE PROCEDURE dbo.prsys_dell_cfg_hh_doc_usercomments
    @id_usercomm uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.cfg_hh_doc_usercomments WHERE id_usercomm_p = @id_usercomm;
    DELETE FROM dbo.cfg_hh_doc_usercomments WHERE id_usercomm = @id_usercomm;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_hh_doc_usercomments') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_hh_doc_usercomments
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_hh_doc_usercomments
    @id_usercomm uniqueidentifier,
    @id_usercomm_p uniqueidentifier,
    @hh_doc_code nvarchar(50),
    @FieldNameParent nvarchar(150),
    @valueComm nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.cfg_hh_doc_usercomments (id_usercomm, id_usercomm_p, hh_doc_code, FieldNameParent, valueComm)
    VALUES (@id_usercomm, @id_usercomm_p, @hh_doc_code, @FieldNameParent, @valueComm);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_hh_doc_usercomments') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_hh_doc_usercomments
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_hh_doc_usercomments
    @id_usercomm uniqueidentifier,
    @id_usercomm_p uniqueidentifier,
    @hh_doc_code nvarchar(50),
    @FieldNameParent nvarchar(150),
    @valueComm nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.cfg_hh_doc_usercomments
    SET id_usercomm_p = @id_usercomm_p, hh_doc_code = @hh_doc_code, FieldNameParent = @FieldNameParent,
        valueComm = @valueComm
    WHERE id_usercomm = @id_usercomm;
END
GO
