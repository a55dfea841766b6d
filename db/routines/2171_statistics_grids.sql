-- The statistics grids' functions: the counts of an action's cards (all, living, dead, left early) and
-- the diagnoses of the documents of a period by species, one row per diagnosis of a document with a 1 in
-- the column of its type (ID0 differential, ID1 main, ID2 concomitant, ID3 preliminary).
IF OBJECT_ID(N'dbo.fn_ActCount_All') IS NOT NULL
    DROP FUNCTION dbo.fn_ActCount_All
GO
CREATE FUNCTION dbo.fn_ActCount_All (@idaction uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_MK_ACTIONS_KART WHERE idaction = @idaction);
END
GO
IF OBJECT_ID(N'dbo.fn_ActCount_Live') IS NOT NULL
    DROP FUNCTION dbo.fn_ActCount_Live
GO
CREATE FUNCTION dbo.fn_ActCount_Live (@idaction uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_MK_ACTIONS_KART a INNER JOIN dbo.Pacients p ON p.IDKART = a.IDKart
            WHERE a.idaction = @idaction AND ISNULL(p.ExLetal, 0) = 0);
END
GO
IF OBJECT_ID(N'dbo.fn_ActCount_Dye') IS NOT NULL
    DROP FUNCTION dbo.fn_ActCount_Dye
GO
CREATE FUNCTION dbo.fn_ActCount_Dye (@idaction uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_MK_ACTIONS_KART a INNER JOIN dbo.Pacients p ON p.IDKART = a.IDKart
            WHERE a.idaction = @idaction AND p.ExLetal = 1);
END
GO
IF OBJECT_ID(N'dbo.fn_ActCount_Close') IS NOT NULL
    DROP FUNCTION dbo.fn_ActCount_Close
GO
CREATE FUNCTION dbo.fn_ActCount_Close (@idaction uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN (SELECT COUNT(*) FROM dbo.AA_MK_ACTIONS_KART WHERE idaction = @idaction AND isclose = 1);
END
GO
IF OBJECT_ID(N'dbo.fntab_CDIAG') IS NOT NULL
    DROP FUNCTION dbo.fntab_CDIAG
GO
CREATE FUNCTION dbo.fntab_CDIAG (@DTBEG datetime, @DTEND datetime)
RETURNS TABLE
AS
RETURN (
    SELECT p.ID_Vid AS Id_Vid, g.IDDIAGNOS,
           CASE WHEN g.IDTYPE = 0 THEN 1 ELSE 0 END AS ID0, CASE WHEN g.IDTYPE = 1 THEN 1 ELSE 0 END AS ID1,
           CASE WHEN g.IDTYPE = 2 THEN 1 ELSE 0 END AS ID2, CASE WHEN g.IDTYPE = 3 THEN 1 ELSE 0 END AS ID3
    FROM dbo.HH_DIAGNOS_DOCUMS g
    INNER JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = g.DOCUM_CODE
    LEFT JOIN dbo.Pacients p ON p.IDKART = h.IDKart_P
    WHERE h.DatDoc BETWEEN @DTBEG AND @DTEND
)
GO
