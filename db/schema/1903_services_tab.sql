-- The services tab of a visit document: a service line of a document keeps its clinic, bill, responsible
-- doctor, loyalty operation and discount (percentage and the discount in money, in kopecks); a material
-- or outside-service line keeps its service line, document, kind, counts in the bill and written off,
-- therapy and its "do not write off" mark.
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'IDBILL') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD IDBILL int NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'IDDoctor') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD IDDoctor int NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'iduds_uuid') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD iduds_uuid uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'SKIDKA_SUM') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD SKIDKA_SUM money NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_SERVICE', 'nw_is_SkidkaOnAllInput') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_SERVICE ADD nw_is_SkidkaOnAllInput bit NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'gl_IND_SERVICES') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD gl_IND_SERVICES uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'docum_code') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD docum_code nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'KindStroki') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD KindStroki int NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'DELTA_COUNT') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD DELTA_COUNT float NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'skidka_price') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD skidka_price float NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'TER_ENABLE') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD TER_ENABLE bit NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'TER_COUNT') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD TER_COUNT float NULL
GO
IF COL_LENGTH('dbo.AA_AA_CLIENT_MATERIALS', 'dntSpis') IS NULL
    ALTER TABLE dbo.AA_AA_CLIENT_MATERIALS ADD dntSpis bit NULL
GO
