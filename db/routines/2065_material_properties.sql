-- The indications of a material: the species as the reference books name them, the linked entries of each
-- kind as one text, and the link and unlink of one entry (a second link of the same entry is ignored).
IF OBJECT_ID(N'dbo.pets_vid') IS NOT NULL
    DROP VIEW dbo.pets_vid
GO
CREATE VIEW dbo.pets_vid
AS
SELECT v.Id_vid AS id_Vid, v.Vid_name AS Vid_Name FROM dbo.xum_sp_Pets_vid v
GO
IF OBJECT_ID(N'dbo.fn_pabul_listvidov') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listvidov
GO
CREATE FUNCTION dbo.fn_pabul_listvidov (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.Vid_Name, N', ') FROM dbo.xum_pabul_mat_vids l
            INNER JOIN dbo.pets_vid r ON r.id_Vid = l.ID_VID WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_vid') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_vid
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_vid
    @id_svc_materials int, @ID_VID int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_mat_vids WHERE id_svc_materials = @id_svc_materials AND ID_VID = @ID_VID)
        INSERT INTO dbo.xum_pabul_mat_vids (idpok_vid, id_svc_materials, ID_VID) VALUES (NEWID(), @id_svc_materials, @ID_VID);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_vid') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_vid
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_vid
    @idpok_vid uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_mat_vids WHERE idpok_vid = @idpok_vid;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_listporodgroups') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listporodgroups
GO
CREATE FUNCTION dbo.fn_pabul_listporodgroups (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.Name_porgroup, N', ') FROM dbo.xum_pabul_mat_porgroups l
            INNER JOIN dbo.sp_porodyegroups r ON r.id_porgroup = l.id_porgroup WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_porgroups') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_porgroups
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_porgroups
    @id_svc_materials int, @id_porgroup uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_mat_porgroups WHERE id_svc_materials = @id_svc_materials AND id_porgroup = @id_porgroup)
        INSERT INTO dbo.xum_pabul_mat_porgroups (idpok_porgroup, id_svc_materials, id_porgroup) VALUES (NEWID(), @id_svc_materials, @id_porgroup);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_porgroups') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_porgroups
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_porgroups
    @idpok_porgroup uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_mat_porgroups WHERE idpok_porgroup = @idpok_porgroup;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_listporods') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listporods
GO
CREATE FUNCTION dbo.fn_pabul_listporods (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.Poroda_Name, N', ') FROM dbo.xum_pabul_mat_porods l
            INNER JOIN dbo.poroda r ON r.IDP = l.id_poroda WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_porods') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_porods
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_porods
    @id_svc_materials int, @id_poroda int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_mat_porods WHERE id_svc_materials = @id_svc_materials AND id_poroda = @id_poroda)
        INSERT INTO dbo.xum_pabul_mat_porods (idpok_porods, id_svc_materials, id_poroda) VALUES (NEWID(), @id_svc_materials, @id_poroda);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_porods') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_porods
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_porods
    @idpok_porods uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_mat_porods WHERE idpok_porods = @idpok_porods;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_listvosrastov') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listvosrastov
GO
CREATE FUNCTION dbo.fn_pabul_listvosrastov (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.namevostarstgroup, N', ') FROM dbo.xum_pabul_mat_vosrast l
            INNER JOIN dbo.sp_pabul_vosrastgroup r ON r.id_vosrastgroup = l.id_vosrastgroup WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_vosrast') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_vosrast
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_vosrast
    @id_svc_materials int, @id_vosrastgroup uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_mat_vosrast WHERE id_svc_materials = @id_svc_materials AND id_vosrastgroup = @id_vosrastgroup)
        INSERT INTO dbo.xum_pabul_mat_vosrast (idpok_vosrast, id_svc_materials, id_vosrastgroup) VALUES (NEWID(), @id_svc_materials, @id_vosrastgroup);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_vosrast') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_vosrast
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_vosrast
    @idpok_vosrast uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_mat_vosrast WHERE idpok_vosrast = @idpok_vosrast;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_listdiagnos') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listdiagnos
GO
CREATE FUNCTION dbo.fn_pabul_listdiagnos (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.DiagnosName, N', ') FROM dbo.xum_pabul_diagnos_pokas l
            INNER JOIN dbo.mk_Diagnos r ON r.iddc = l.iddc WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_diagnos_pokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_diagnos_pokas
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_diagnos_pokas
    @id_svc_materials int, @iddc int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_diagnos_pokas WHERE id_svc_materials = @id_svc_materials AND iddc = @iddc)
        INSERT INTO dbo.xum_pabul_diagnos_pokas (idpok_diagnos, id_svc_materials, iddc) VALUES (NEWID(), @id_svc_materials, @iddc);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_diagnos_pokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_diagnos_pokas
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_diagnos_pokas
    @idpok_diagnos uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_diagnos_pokas WHERE idpok_diagnos = @idpok_diagnos;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_listantidiagnos') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_listantidiagnos
GO
CREATE FUNCTION dbo.fn_pabul_listantidiagnos (@id_svc_materials int)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT STRING_AGG(r.DiagnosName, N', ') FROM dbo.xum_pabul_diagnos_antipokas l
            INNER JOIN dbo.mk_Diagnos r ON r.iddc = l.iddc WHERE l.id_svc_materials = @id_svc_materials);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_insert_diagnos_antipokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_insert_diagnos_antipokas
GO
CREATE PROCEDURE dbo.pr_pabul_mat_insert_diagnos_antipokas
    @id_svc_materials int, @iddc int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.xum_pabul_diagnos_antipokas WHERE id_svc_materials = @id_svc_materials AND iddc = @iddc)
        INSERT INTO dbo.xum_pabul_diagnos_antipokas (idpok_antidiagnos, id_svc_materials, iddc) VALUES (NEWID(), @id_svc_materials, @iddc);
END
GO
IF OBJECT_ID(N'dbo.pr_pabul_mat_delete_diagnos_antipokas') IS NOT NULL
    DROP PROCEDURE dbo.pr_pabul_mat_delete_diagnos_antipokas
GO
CREATE PROCEDURE dbo.pr_pabul_mat_delete_diagnos_antipokas
    @idpok_antidiagnos uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xum_pabul_diagnos_antipokas WHERE idpok_antidiagnos = @idpok_antidiagnos;
END
GO
