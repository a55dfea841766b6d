-- Diagnoses of visit documents: the row key IDDD (the table's own key, under the name the document's
-- frames read), the clinic of the document and the free-text refinement; the reference book of diagnoses
-- with GUID keys (xum_sp_Diagnos, over mk_Diagnos) and the list view of a document's diagnoses.
IF COL_LENGTH(N'dbo.HH_DIAGNOS_DOCUMS', N'IDDD') IS NULL
    ALTER TABLE dbo.HH_DIAGNOS_DOCUMS ADD IDDD AS (ID)
GO
IF COL_LENGTH(N'dbo.HH_DIAGNOS_DOCUMS', N'idglobal_clinic') IS NULL
    ALTER TABLE dbo.HH_DIAGNOS_DOCUMS ADD idglobal_clinic uniqueidentifier NULL
GO
IF COL_LENGTH(N'dbo.HH_DIAGNOS_DOCUMS', N'utochnenie') IS NULL
    ALTER TABLE dbo.HH_DIAGNOS_DOCUMS ADD utochnenie nvarchar(1000) NULL
GO
IF OBJECT_ID(N'dbo.xum_sp_Diagnos') IS NOT NULL
    DROP VIEW dbo.xum_sp_Diagnos
GO
-- The same book keyed by GUIDs made from the integer keys.
CREATE VIEW dbo.xum_sp_Diagnos AS
SELECT CONVERT(uniqueidentifier, '00000000-0000-0000-0000-' + RIGHT('000000000000' + CAST(D.iddc AS varchar(12)), 12))
           AS gl_iddc,
       CASE WHEN D.iddc_p IS NULL THEN NULL
            ELSE CONVERT(uniqueidentifier,
                         '00000000-0000-0000-0000-' + RIGHT('000000000000' + CAST(D.iddc_p AS varchar(12)), 12))
       END AS gl_iddc_p,
       D.IDDiagnos, D.iddc, D.iddc_p, D.DiagnosName, D.IsDirectory, D.isClose, D.DTEND
FROM dbo.mk_Diagnos D
GO
IF OBJECT_ID(N'dbo.V_VV_HH_LISTDIAGNOS') IS NOT NULL
    DROP VIEW dbo.V_VV_HH_LISTDIAGNOS
GO
CREATE VIEW dbo.V_VV_HH_LISTDIAGNOS AS
SELECT A1.ID AS IDDD, A1.DOCUM_CODE, A1.idglobal_clinic, A1.IDDIAGNOS, A1.IDTYPE, A1.utochnenie, A2.DiagnosName
FROM dbo.HH_DIAGNOS_DOCUMS A1
LEFT JOIN dbo.mk_Diagnos A2 ON A2.IDDiagnos = A1.IDDIAGNOS
GO
