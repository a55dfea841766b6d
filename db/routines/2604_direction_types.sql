-- The direction types of the designer: the list with the linked kinds, the row of a type and its writers,
-- the kinds linked to a type and the others, linking and unlinking.
IF OBJECT_ID(N'dbo.prsys_editor_list_spsh_napr_kinds') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_list_spsh_napr_kinds
GO
CREATE PROCEDURE dbo.prsys_editor_list_spsh_napr_kinds
AS
BEGIN
    SET NOCOUNT ON;
    SELECT k.id_kind_naprav, k.name_kind_naprav, k.isActive,
           (SELECT COUNT(*) FROM dbo.spsh_napr_kinds_docs d WHERE d.id_kind_naprav = k.id_kind_naprav) AS count_documents,
           ISNULL((SELECT STRING_AGG(d.hh_doc_code, N', ')
                   FROM dbo.spsh_napr_kinds_docs d WHERE d.id_kind_naprav = k.id_kind_naprav), N'') AS name_documents
    FROM dbo.spsh_napr_kinds k
    ORDER BY k.name_kind_naprav;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_spsh_napr_kinds') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_spsh_napr_kinds
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_spsh_napr_kinds
    @id uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_kind_naprav, name_kind_naprav, isActive FROM dbo.spsh_napr_kinds WHERE id_kind_naprav = @id;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_spsh_napr_kinds') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_spsh_napr_kinds
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_spsh_napr_kinds
    @id_kind_naprav uniqueidentifier,
    @name_kind_naprav nvarchar(200),
    @isActive bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.spsh_napr_kinds (id_kind_naprav, name_kind_naprav, isActive)
    VALUES (@id_kind_naprav, @name_kind_naprav, ISNULL(@isActive, 1));
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_spsh_napr_kinds') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_spsh_napr_kinds
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_spsh_napr_kinds
    @id_kind_naprav uniqueidentifier,
    @name_kind_naprav nvarchar(200),
    @isActive bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.spsh_napr_kinds SET name_kind_naprav = @name_kind_naprav, isActive = @isActive
    WHERE id_kind_naprav = @id_kind_naprav;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_list_hh_doc_codes_in_kind_naprav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_list_hh_doc_codes_in_kind_naprav
GO
CREATE PROCEDURE dbo.prsys_editor_list_hh_doc_codes_in_kind_naprav
    @id_kind_naprav uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.idlink, d.hh_doc_code, c.HH_DOC_NAME
    FROM dbo.spsh_napr_kinds_docs d
    LEFT JOIN dbo.cfg_HH_DOC_CODES c ON c.HH_DOC_CODE = d.hh_doc_code
    WHERE d.id_kind_naprav = @id_kind_naprav
    ORDER BY d.hh_doc_code;
END
GO
IF OBJECT_ID(N'dbo.prsys_editor_list_hh_doc_codes_notin_kind_naprav') IS NOT NULL
    DROP PROCEDURE dbo.prsys_editor_list_hh_doc_codes_notin_kind_naprav
GO
CREATE PROCEDURE dbo.prsys_editor_list_hh_doc_codes_notin_kind_naprav
    @id_kind_naprav uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT c.HH_DOC_CODE AS hh_doc_code, c.HH_DOC_NAME AS NameDocument
    FROM dbo.cfg_HH_DOC_CODES c
    WHERE NOT EXISTS (SELECT 1 FROM dbo.spsh_napr_kinds_docs d
                      WHERE d.id_kind_naprav = @id_kind_naprav AND d.hh_doc_code = c.HH_DOC_CODE)
    ORDER BY c.HH_DOC_CODE;
END
GO
IF OBJECT_ID(N'dbo.prsys_edit_naprav_add_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.prsys_edit_naprav_add_hh_doc_code
GO
CREATE PROCEDURE dbo.prsys_edit_naprav_add_hh_doc_code
    @id_kind_naprav uniqueidentifier,
    @hh_doc_code nvarchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    IF @id_kind_naprav IS NULL OR ISNULL(@hh_doc_code, N'') = N'' RETURN;
    IF NOT EXISTS (SELECT 1 FROM dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE = @hh_doc_code) RETURN;
    IF EXISTS (SELECT 1 FROM dbo.spsh_napr_kinds_docs WHERE id_kind_naprav = @id_kind_naprav AND hh_doc_code = @hh_doc_code)
        RETURN;
    INSERT INTO dbo.spsh_napr_kinds_docs (idlink, id_kind_naprav, hh_doc_code) VALUES (NEWID(), @id_kind_naprav, @hh_doc_code);
END
GO
IF OBJECT_ID(N'dbo.prsys_edit_naprav_dell_hh_doc_code') IS NOT NULL
    DROP PROCEDURE dbo.prsys_edit_naprav_dell_hh_doc_code
GO
CREATE PROCEDURE dbo.prsys_edit_naprav_dell_hh_doc_code
    @idlink uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.spsh_napr_kinds_docs WHERE idlink = @idlink;
END
GO
