-- Control marks set from visit documents: who took a mark off and why, the document that set it, the row's
-- replication key; the deleted flag of the departments.
IF COL_LENGTH(N'dbo.xum_petkontrols', N'idavotmena') IS NULL
    ALTER TABLE dbo.xum_petkontrols ADD idavotmena int NULL
GO
IF COL_LENGTH(N'dbo.xum_petkontrols', N'idavotmena_global_clinic') IS NULL
    ALTER TABLE dbo.xum_petkontrols ADD idavotmena_global_clinic uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.xum_petkontrols', N'prichina_otm') IS NULL
    ALTER TABLE dbo.xum_petkontrols ADD prichina_otm nvarchar(500) NULL
GO
IF COL_LENGTH(N'dbo.xum_petkontrols', N'docum_code') IS NULL
    ALTER TABLE dbo.xum_petkontrols ADD docum_code nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.xum_petkontrols', N'rowguid') IS NULL
    ALTER TABLE dbo.xum_petkontrols ADD rowguid uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.xum_sp_otdel', N'gl_isdell') IS NULL
    ALTER TABLE dbo.xum_sp_otdel ADD gl_isdell bit NULL
GO
