-- The global key of a material-unit combination, by which the norms of many services name it.
IF COL_LENGTH('dbo.SVC_MATERIAL_COMB', 'gl_id_svc_materials_comb') IS NULL
    ALTER TABLE dbo.SVC_MATERIAL_COMB ADD gl_id_svc_materials_comb uniqueidentifier NULL
GO
