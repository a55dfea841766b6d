-- The material card: the clinic's groups, the marking groups, one material row by its global key (no
-- row for a new key), and the generic insert (the next integer key) and update of repl_svc_materials.
IF OBJECT_ID(N'dbo.prsys_materials_seeListGroups') IS NOT NULL
    DROP PROCEDURE dbo.prsys_materials_seeListGroups
GO
CREATE PROCEDURE dbo.prsys_materials_seeListGroups
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID_SVC_MATERIALS, ISNULL(NameMaterial, NAME_MATERIAL) AS NameMaterial
    FROM dbo.SVC_MATERIALS
    WHERE idglobal_clinic = @idglobal_Clinic AND Kind = 0
    ORDER BY ISNULL(NameMaterial, NAME_MATERIAL);
END
GO
IF OBJECT_ID(N'dbo.prsys_mark_cfg_mark_groups') IS NOT NULL
    DROP PROCEDURE dbo.prsys_mark_cfg_mark_groups
GO
CREATE PROCEDURE dbo.prsys_mark_cfg_mark_groups
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_mark_group, name_mark_group FROM dbo.cfg_mark_groups ORDER BY name_mark_group;
END
GO
IF OBJECT_ID(N'dbo.prsys_cl_repl_svc_materialsSee') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cl_repl_svc_materialsSee
GO
CREATE PROCEDURE dbo.prsys_cl_repl_svc_materialsSee
    @gl_id_svc_materials uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT gl_id_svc_materials, idglobal_clinic, ID_SVC_MATERIALS, Kind, ISNULL(NameMaterial, NAME_MATERIAL) AS NameMaterial,
           ID_SVC_MATERIALS_P AS id_svc_materials_p, CodeMaterial, CodeMaterialFull, NameMaterialFull, DecrMaterialFull,
           CAST(ISNULL(isClose, 0) AS bit) AS isClose, CAST(ISNULL(isMarking, 0) AS bit) AS isMarking,
           CAST(ISNULL(isRecept, 0) AS bit) AS isRecept, id_mark_group
    FROM dbo.SVC_MATERIALS
    WHERE gl_id_svc_materials = @gl_id_svc_materials AND idglobal_clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_svc_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_svc_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_svc_materials
    @gl_id_svc_materials uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @Kind bit,
    @NameMaterial nvarchar(250),
    @id_svc_materials_p int,
    @CodeMaterial nvarchar(50),
    @CodeMaterialFull nvarchar(100),
    @NameMaterialFull nvarchar(500),
    @DecrMaterialFull nvarchar(max),
    @isClose bit,
    @isMarking bit,
    @isRecept bit,
    @id_mark_group uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.SVC_MATERIALS WHERE gl_id_svc_materials = @gl_id_svc_materials)
    BEGIN
        RAISERROR(N'Материал уже есть в справочнике', 16, 1);
        RETURN;
    END
    DECLARE @id int;
    SELECT @id = ISNULL(MAX(ID_SVC_MATERIALS), 0) + 1 FROM dbo.SVC_MATERIALS;
    INSERT INTO dbo.SVC_MATERIALS (ID_SVC_MATERIALS, gl_id_svc_materials, idglobal_clinic, Kind, NameMaterial,
                                   ID_SVC_MATERIALS_P, CodeMaterial, CodeMaterialFull, NameMaterialFull, DecrMaterialFull,
                                   isClose, isMarking, isRecept, id_mark_group)
    VALUES (@id, @gl_id_svc_materials, @idglobal_clinic, ISNULL(@Kind, 1), @NameMaterial, @id_svc_materials_p,
            @CodeMaterial, @CodeMaterialFull, @NameMaterialFull, @DecrMaterialFull, @isClose, @isMarking, @isRecept,
            @id_mark_group);
    INSERT INTO dbo.SVC_MATERIALS_HISTORY (idglobal_clinic, ID_SVC_MATERIALS, DT, NameMaterial, isMarking)
    VALUES (@idglobal_clinic, @id, GETDATE(), @NameMaterial, @isMarking);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_svc_materials') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_svc_materials
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_svc_materials
    @gl_id_svc_materials uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @Kind bit,
    @NameMaterial nvarchar(250),
    @id_svc_materials_p int,
    @CodeMaterial nvarchar(50),
    @CodeMaterialFull nvarchar(100),
    @NameMaterialFull nvarchar(500),
    @DecrMaterialFull nvarchar(max),
    @isClose bit,
    @isMarking bit,
    @isRecept bit,
    @id_mark_group uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    -- a changed name or marking flag leaves a row in the name history
    INSERT INTO dbo.SVC_MATERIALS_HISTORY (idglobal_clinic, ID_SVC_MATERIALS, DT, NameMaterial, isMarking)
    SELECT @idglobal_clinic, ID_SVC_MATERIALS, GETDATE(), @NameMaterial, @isMarking
    FROM dbo.SVC_MATERIALS
    WHERE gl_id_svc_materials = @gl_id_svc_materials AND idglobal_clinic = @idglobal_clinic
      AND (ISNULL(NameMaterial, N'') <> ISNULL(@NameMaterial, N'') OR ISNULL(isMarking, 0) <> ISNULL(@isMarking, 0));
    UPDATE dbo.SVC_MATERIALS
    SET NameMaterial = @NameMaterial, ID_SVC_MATERIALS_P = @id_svc_materials_p, CodeMaterial = @CodeMaterial,
        CodeMaterialFull = @CodeMaterialFull, NameMaterialFull = @NameMaterialFull, DecrMaterialFull = @DecrMaterialFull,
        isClose = @isClose, isMarking = @isMarking, isRecept = @isRecept, id_mark_group = @id_mark_group
    WHERE gl_id_svc_materials = @gl_id_svc_materials AND idglobal_clinic = @idglobal_clinic;
END
GO
