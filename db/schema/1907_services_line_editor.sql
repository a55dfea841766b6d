-- The editor of a service line with its materials: the works discount of a line (by percentage or by sum)
-- and who entered it; a material line's key, the unit it was added in and its therapy unit; a material's
-- marking flag and short description; the units and materials as the clinic reads them.
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'nw_is_skidka_sum_stoim_wrk') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD nw_is_skidka_sum_stoim_wrk bit NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'nw_skidka_procent_stoim_wrk') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD nw_skidka_procent_stoim_wrk float NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'nw_skidka_sum_stoim_wrk') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD nw_skidka_sum_stoim_wrk money NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'IDOperator') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD IDOperator int NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'gl_ID_SRV_SERV_MAT') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD gl_ID_SRV_SERV_MAT uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'ID_SVC_MATERIAL_COMB') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD ID_SVC_MATERIAL_COMB int NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'TER_EDISM') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD TER_EDISM int NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'isMarking') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD isMarking bit NULL
GO
IF COL_LENGTH('dbo.SVC_MATERIALS', 'ShortOpisanie') IS NULL
    ALTER TABLE dbo.SVC_MATERIALS ADD ShortOpisanie nvarchar(max) NULL
GO
