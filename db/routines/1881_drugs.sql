-- The drug books and requirements: the lists the frames show, the views of the look-ups, and each
-- table's row procedures (pr_cl_tab_sel_, pr_cl_tab_ins_, pr_cl_tab_upd_; pr_cl_tab_del_ for the
-- requirements and their lines, the books' rows are closed instead). Closing a row stamps dt_closed.
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_list_edism') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_list_edism
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_list_edism
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_list_edism WHERE id_ed = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_list_edism') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_list_edism
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_list_edism
    @id_ed uniqueidentifier,
    @name_ed nvarchar(100),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_list_edism (id_ed, name_ed, is_closed, dt_closed)
    VALUES (@id_ed, @name_ed, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_list_edism') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_list_edism
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_list_edism
    @id_ed uniqueidentifier,
    @name_ed nvarchar(100),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_list_edism SET name_ed = @name_ed, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_ed = @id_ed;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_list_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_list_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_list_tara
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_list_tara WHERE id_tara = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_list_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_list_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_list_tara
    @id_tara uniqueidentifier,
    @name_tara nvarchar(100),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_list_tara (id_tara, name_tara, is_closed, dt_closed)
    VALUES (@id_tara, @name_tara, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_list_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_list_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_list_tara
    @id_tara uniqueidentifier,
    @name_tara nvarchar(100),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_list_tara SET name_tara = @name_tara, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_tara = @id_tara;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_list_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_list_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_list_materials
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_list_materials WHERE id_name_material = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_list_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_list_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_list_materials
    @id_name_material uniqueidentifier,
    @rus_name_np nvarchar(255),
    @eng_name_np nvarchar(255),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_list_materials (id_name_material, rus_name_np, eng_name_np, is_closed, dt_closed)
    VALUES (@id_name_material, @rus_name_np, @eng_name_np, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_list_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_list_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_list_materials
    @id_name_material uniqueidentifier,
    @rus_name_np nvarchar(255),
    @eng_name_np nvarchar(255),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_list_materials SET rus_name_np = @rus_name_np, eng_name_np = @eng_name_np, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_name_material = @id_name_material;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_dosage_ratio') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_dosage_ratio
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_dosage_ratio
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_dosage_ratio WHERE id_dosage_ratio = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_dosage_ratio') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_dosage_ratio
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_dosage_ratio
    @id_dosage_ratio uniqueidentifier,
    @id_ed_top uniqueidentifier,
    @id_ed_bottom uniqueidentifier,
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_dosage_ratio (id_dosage_ratio, id_ed_top, id_ed_bottom, is_closed, dt_closed)
    VALUES (@id_dosage_ratio, @id_ed_top, @id_ed_bottom, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_dosage_ratio') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_dosage_ratio
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_dosage_ratio
    @id_dosage_ratio uniqueidentifier,
    @id_ed_top uniqueidentifier,
    @id_ed_bottom uniqueidentifier,
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_dosage_ratio SET id_ed_top = @id_ed_top, id_ed_bottom = @id_ed_bottom, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_dosage_ratio = @id_dosage_ratio;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_dosage_variants') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_dosage_variants
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_dosage_variants
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_dosage_variants WHERE id_dosage_variant = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_dosage_variants') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_dosage_variants
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_dosage_variants
    @id_dosage_variant uniqueidentifier,
    @id_dosage_ration uniqueidentifier,
    @value_dosage decimal(18, 3),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_dosage_variants (id_dosage_variant, id_dosage_ration, value_dosage, is_closed, dt_closed)
    VALUES (@id_dosage_variant, @id_dosage_ration, @value_dosage, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_dosage_variants') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_dosage_variants
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_dosage_variants
    @id_dosage_variant uniqueidentifier,
    @id_dosage_ration uniqueidentifier,
    @value_dosage decimal(18, 3),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_dosage_variants SET id_dosage_ration = @id_dosage_ration, value_dosage = @value_dosage, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_dosage_variant = @id_dosage_variant;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_link_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_link_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_link_tara
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_link_tara WHERE id_link_tara = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_link_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_link_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_link_tara
    @id_link_tara uniqueidentifier,
    @id_tara uniqueidentifier,
    @id_ed uniqueidentifier,
    @count_ed decimal(18, 3),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_link_tara (id_link_tara, id_tara, id_ed, count_ed, is_closed, dt_closed)
    VALUES (@id_link_tara, @id_tara, @id_ed, @count_ed, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_link_tara') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_link_tara
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_link_tara
    @id_link_tara uniqueidentifier,
    @id_tara uniqueidentifier,
    @id_ed uniqueidentifier,
    @count_ed decimal(18, 3),
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_link_tara SET id_tara = @id_tara, id_ed = @id_ed, count_ed = @count_ed, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_link_tara = @id_link_tara;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_material_dosage_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_material_dosage_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_material_dosage_forms
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_material_dosage_forms WHERE id_link_material_dosage_form = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_material_dosage_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_material_dosage_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_material_dosage_forms
    @id_link_material_dosage_form uniqueidentifier,
    @id_name_material uniqueidentifier,
    @id_dosage_variant uniqueidentifier,
    @id_link_tara uniqueidentifier,
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_material_dosage_forms (id_link_material_dosage_form, id_name_material, id_dosage_variant, id_link_tara, is_closed, dt_closed)
    VALUES (@id_link_material_dosage_form, @id_name_material, @id_dosage_variant, @id_link_tara, @is_closed, CASE WHEN @is_closed = 1 THEN GETDATE() END);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_material_dosage_forms') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_material_dosage_forms
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_material_dosage_forms
    @id_link_material_dosage_form uniqueidentifier,
    @id_name_material uniqueidentifier,
    @id_dosage_variant uniqueidentifier,
    @id_link_tara uniqueidentifier,
    @is_closed bit
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_material_dosage_forms SET id_name_material = @id_name_material, id_dosage_variant = @id_dosage_variant, id_link_tara = @id_link_tara, is_closed = @is_closed,
        dt_closed = CASE WHEN @is_closed = 1 THEN COALESCE(dt_closed, GETDATE()) END
    WHERE id_link_material_dosage_form = @id_link_material_dosage_form;
END
GO
IF OBJECT_ID(N'dbo.v_drg_dosage_ratio') IS NOT NULL
    DROP VIEW dbo.v_drg_dosage_ratio
GO
CREATE VIEW dbo.v_drg_dosage_ratio
AS
SELECT R.id_dosage_ratio, R.id_ed_top, R.id_ed_bottom, R.is_closed, R.dt_closed,
       COALESCE(T.name_ed, N'') + N'/' + COALESCE(B.name_ed, N'') AS name_ratio
FROM dbo.drg_dosage_ratio R
LEFT JOIN dbo.drg_list_edism T ON T.id_ed = R.id_ed_top
LEFT JOIN dbo.drg_list_edism B ON B.id_ed = R.id_ed_bottom
GO
IF OBJECT_ID(N'dbo.v_drg_dosage_variants') IS NOT NULL
    DROP VIEW dbo.v_drg_dosage_variants
GO
CREATE VIEW dbo.v_drg_dosage_variants
AS
SELECT V.id_dosage_variant, V.id_dosage_ration, V.value_dosage, V.is_closed, V.dt_closed, R.name_ratio,
       COALESCE(CAST(V.value_dosage AS nvarchar(50)), N'') + N' ' + COALESCE(R.name_ratio, N'') AS name_dosage_variant
FROM dbo.drg_dosage_variants V
LEFT JOIN dbo.v_drg_dosage_ratio R ON R.id_dosage_ratio = V.id_dosage_ration
GO
IF OBJECT_ID(N'dbo.v_drg_link_tara') IS NOT NULL
    DROP VIEW dbo.v_drg_link_tara
GO
CREATE VIEW dbo.v_drg_link_tara
AS
SELECT L.id_link_tara, L.id_tara, L.id_ed, L.count_ed, L.is_closed, L.dt_closed, T.name_tara, E.name_ed,
       COALESCE(T.name_tara, N'') + N' ' + COALESCE(CAST(L.count_ed AS nvarchar(50)), N'') + N' ' + COALESCE(E.name_ed, N'')
           AS name_link_tara
FROM dbo.drg_link_tara L
LEFT JOIN dbo.drg_list_tara T ON T.id_tara = L.id_tara
LEFT JOIN dbo.drg_list_edism E ON E.id_ed = L.id_ed
GO
IF OBJECT_ID(N'dbo.v_drg_material_dosage_form') IS NOT NULL
    DROP VIEW dbo.v_drg_material_dosage_form
GO
CREATE VIEW dbo.v_drg_material_dosage_form
AS
SELECT F.id_link_material_dosage_form, F.id_name_material, F.id_dosage_variant, F.id_link_tara, F.is_closed,
       F.dt_closed, M.rus_name_np AS name_drug, V.name_dosage_variant, L.name_link_tara,
       COALESCE(M.rus_name_np, N'') + N' ' + COALESCE(V.name_dosage_variant, N'') + N' ' + COALESCE(L.name_link_tara, N'')
           AS name_material
FROM dbo.drg_material_dosage_forms F
LEFT JOIN dbo.drg_list_materials M ON M.id_name_material = F.id_name_material
LEFT JOIN dbo.v_drg_dosage_variants V ON V.id_dosage_variant = F.id_dosage_variant
LEFT JOIN dbo.v_drg_link_tara L ON L.id_link_tara = F.id_link_tara
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_edism') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_edism
GO
CREATE PROCEDURE dbo.prsys_drg_list_edism
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_ed, name_ed, is_closed, dt_closed FROM dbo.drg_list_edism ORDER BY name_ed;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_tara') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_tara
GO
CREATE PROCEDURE dbo.prsys_drg_list_tara
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_tara, name_tara, is_closed, dt_closed FROM dbo.drg_list_tara ORDER BY name_tara;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_materials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_materials
GO
CREATE PROCEDURE dbo.prsys_drg_list_materials
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_name_material, rus_name_np, eng_name_np, is_closed, dt_closed FROM dbo.drg_list_materials
    ORDER BY rus_name_np;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_spr_materials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_spr_materials
GO
CREATE PROCEDURE dbo.prsys_drg_spr_materials
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_name_material, rus_name_np AS name_material FROM dbo.drg_list_materials
    WHERE COALESCE(is_closed, 0) = 0 ORDER BY rus_name_np;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_dosage_ratio') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_dosage_ratio
GO
CREATE PROCEDURE dbo.prsys_drg_list_dosage_ratio
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.v_drg_dosage_ratio ORDER BY name_ratio;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_dosage_variants') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_dosage_variants
GO
CREATE PROCEDURE dbo.prsys_drg_list_dosage_variants
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.v_drg_dosage_variants ORDER BY name_ratio, value_dosage;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_link_tara') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_link_tara
GO
CREATE PROCEDURE dbo.prsys_drg_list_link_tara
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.v_drg_link_tara ORDER BY name_tara, count_ed;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_material_dosage_forms') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_material_dosage_forms
GO
CREATE PROCEDURE dbo.prsys_drg_list_material_dosage_forms
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_link_material_dosage_form, id_name_material, id_dosage_variant, id_link_tara, is_closed, dt_closed,
           name_drug AS name_material, name_dosage_variant, name_link_tara
    FROM dbo.v_drg_material_dosage_form ORDER BY name_drug;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_requirements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_requirements
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_requirements
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_requirements WHERE id_req = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_requirements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_requirements
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_requirements
    @id_req uniqueidentifier,
    @nomber_req nvarchar(50),
    @date_req datetime,
    @idglobal_clinic uniqueidentifier,
    @iduser int,
    @idkart nvarchar(50),
    @docum_code nvarchar(50),
    @gl_docum_code uniqueidentifier,
    @id_state int
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_requirements (id_req, nomber_req, date_req, idglobal_clinic, iduser, idkart, docum_code, gl_docum_code, id_state)
    VALUES (@id_req, @nomber_req, @date_req, @idglobal_clinic, @iduser, @idkart, @docum_code, @gl_docum_code, @id_state);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_requirements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_requirements
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_requirements
    @id_req uniqueidentifier,
    @nomber_req nvarchar(50),
    @date_req datetime,
    @idglobal_clinic uniqueidentifier,
    @iduser int,
    @idkart nvarchar(50),
    @docum_code nvarchar(50),
    @gl_docum_code uniqueidentifier,
    @id_state int
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_requirements SET nomber_req = @nomber_req, date_req = @date_req, idglobal_clinic = @idglobal_clinic, iduser = @iduser, idkart = @idkart, docum_code = @docum_code, gl_docum_code = @gl_docum_code, id_state = @id_state
    WHERE id_req = @id_req;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_drg_requirements') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_drg_requirements
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_drg_requirements
    @id_req uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.drg_req_details WHERE id_req = @id_req;
    DELETE FROM dbo.drg_requirements WHERE id_req = @id_req;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_sel_drg_req_details') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_sel_drg_req_details
GO
CREATE PROCEDURE dbo.pr_cl_tab_sel_drg_req_details
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.drg_req_details WHERE id_req_detail = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_drg_req_details') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_drg_req_details
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_drg_req_details
    @id_req_detail uniqueidentifier,
    @id_req uniqueidentifier,
    @id_link_material_dosage_form uniqueidentifier,
    @count_materials decimal(18, 3)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.drg_req_details (id_req_detail, id_req, id_link_material_dosage_form, count_materials)
    VALUES (@id_req_detail, @id_req, @id_link_material_dosage_form, @count_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_drg_req_details') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_drg_req_details
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_drg_req_details
    @id_req_detail uniqueidentifier,
    @id_req uniqueidentifier,
    @id_link_material_dosage_form uniqueidentifier,
    @count_materials decimal(18, 3)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_req_details SET id_req = @id_req, id_link_material_dosage_form = @id_link_material_dosage_form, count_materials = @count_materials
    WHERE id_req_detail = @id_req_detail;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_drg_req_details') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_drg_req_details
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_drg_req_details
    @id_req_detail uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.drg_req_details WHERE id_req_detail = @id_req_detail;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_create_new_req') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_create_new_req
GO
CREATE PROCEDURE dbo.prsys_drg_create_new_req
    @id_req uniqueidentifier,
    @dt datetime,
    @idglobal_clinic uniqueidentifier,
    @iduser int,
    @idkart nvarchar(50),
    @docum_code nvarchar(50),
    @gl_docum_code uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @n int;
    SELECT @n = COUNT(*) + 1 FROM dbo.drg_requirements;
    INSERT INTO dbo.drg_requirements (id_req, nomber_req, date_req, idglobal_clinic, iduser, idkart, docum_code,
                                      gl_docum_code, id_state)
    VALUES (@id_req, CAST(@n AS nvarchar(50)), @dt, @idglobal_clinic, @iduser, @idkart, @docum_code, @gl_docum_code, 0);
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_requirements_make_fix') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_requirements_make_fix
GO
CREATE PROCEDURE dbo.prsys_drg_requirements_make_fix
    @id_req uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.drg_requirements SET id_state = 1 WHERE id_req = @id_req;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_requirements') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_requirements
GO
CREATE PROCEDURE dbo.prsys_drg_list_requirements
    @isSeeAll bit,
    @idglobal_clinic uniqueidentifier,
    @idkart nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT N' ' AS SGS1, R.id_req, R.nomber_req, R.date_req, R.docum_code, R.gl_docum_code, R.idkart,
           R.idglobal_clinic, R.id_state,
           (SELECT COUNT(*) FROM dbo.drg_req_details D WHERE D.id_req = R.id_req) AS count_details
    FROM dbo.drg_requirements R
    WHERE @isSeeAll = 1 OR (R.idkart = @idkart AND (@idglobal_clinic IS NULL OR R.idglobal_clinic = @idglobal_clinic))
    ORDER BY R.date_req;
END
GO
IF OBJECT_ID(N'dbo.prsys_drg_list_req_details') IS NOT NULL
    DROP PROCEDURE dbo.prsys_drg_list_req_details
GO
CREATE PROCEDURE dbo.prsys_drg_list_req_details
    @id_req uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT D.id_req_detail, D.id_req, D.id_link_material_dosage_form, D.count_materials, F.name_material
    FROM dbo.drg_req_details D
    LEFT JOIN dbo.v_drg_material_dosage_form F ON F.id_link_material_dosage_form = D.id_link_material_dosage_form
    WHERE D.id_req = @id_req
    ORDER BY F.name_material;
END
GO
