-- Views behind the look-up lists of the animal data frame: the breeds of the central database with their
-- species key, and the doctors a card's curator is chosen from.
IF OBJECT_ID(N'dbo.vr_xum_sp_poroda') IS NOT NULL
    DROP VIEW dbo.vr_xum_sp_poroda
GO
CREATE VIEW dbo.vr_xum_sp_poroda AS
    SELECT IDP, gl_id_poroda, id_vid, Poroda_Name, gl_isdell FROM dbo.xum_sp_poroda
GO
IF OBJECT_ID(N'dbo.vv_doctors') IS NOT NULL
    DROP VIEW dbo.vv_doctors
GO
CREATE VIEW dbo.vv_doctors AS
    SELECT IDDoctor, NameDoc, isDell AS isdell, CAST(isDell AS bit) AS gl_isdell
    FROM dbo.mkuser
    WHERE IDDoctor IS NOT NULL
GO
