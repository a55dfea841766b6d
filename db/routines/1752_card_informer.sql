-- The card's informers: the readings of the charts, the state of the animal's case with the last
-- diagnoses and the feeding recommendations, and the immunity state from the vaccinations.
IF OBJECT_ID(N'dbo.pr_mkrt_Graf_Pokasatels') IS NOT NULL
    DROP PROCEDURE dbo.pr_mkrt_Graf_Pokasatels
GO
-- The readings of one indicator (1 temperature, 2 pulse, 3 breath) of a card, oldest first.
CREATE PROCEDURE dbo.pr_mkrt_Graf_Pokasatels @idpokasatel int, @idkart nvarchar(50)
AS
    SELECT DT, PVAL FROM dbo.HH_CARD_READINGS WHERE IDKART = @idkart AND idpokasatel = @idpokasatel ORDER BY DT
GO
IF OBJECT_ID(N'dbo.prsys_fntab_GrafOfMass') IS NOT NULL
    DROP PROCEDURE dbo.prsys_fntab_GrafOfMass
GO
CREATE PROCEDURE dbo.prsys_fntab_GrafOfMass @idkart nvarchar(50)
AS
    SELECT DT, PVAL FROM dbo.HH_CARD_READINGS WHERE IDKART = @idkart AND idpokasatel = 4 ORDER BY DT
GO
IF OBJECT_ID(N'dbo.fn_pabul_ListLastDiagnosov') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_ListLastDiagnosov
GO
-- The diagnoses of the card's newest document that has any, one per line.
CREATE FUNCTION dbo.fn_pabul_ListLastDiagnosov (@idkart nvarchar(50))
RETURNS nvarchar(max)
AS
BEGIN
    DECLARE @doc nvarchar(50), @s nvarchar(max) = N'';
    SELECT TOP 1 @doc = A1.DOCUM_CODE FROM dbo.HH_HISTORY_DOCUMENTS A1
    WHERE A1.IDKART = @idkart AND EXISTS (SELECT 1 FROM dbo.HH_DIAGNOS_DOCUMS A2 WHERE A2.DOCUM_CODE = A1.DOCUM_CODE)
    ORDER BY A1.DatDoc DESC;
    DECLARE @t TABLE (n int IDENTITY(1, 1), v nvarchar(255));
    INSERT INTO @t (v) SELECT A3.DiagnosName FROM dbo.HH_DIAGNOS_DOCUMS A2
    JOIN dbo.mk_Diagnos A3 ON A3.IDDiagnos = A2.IDDIAGNOS WHERE A2.DOCUM_CODE = @doc ORDER BY A2.ID;
    DECLARE @i int = 1, @c int = (SELECT COUNT(*) FROM @t);
    WHILE @i <= @c
    BEGIN
        SELECT @s = @s + CASE WHEN @i > 1 THEN NCHAR(13) + NCHAR(10) ELSE N'' END + ISNULL(v, N'') FROM @t WHERE n = @i;
        SET @i = @i + 1;
    END
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_DateLast1Visit') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_DateLast1Visit
GO
-- The date the current case was opened: the card's newest top-level document.
CREATE FUNCTION dbo.fn_pabul_DateLast1Visit (@idkart nvarchar(50))
RETURNS datetime
AS
BEGIN
    RETURN (SELECT MAX(DatDoc) FROM dbo.HH_HISTORY_DOCUMENTS WHERE IDKART = @idkart AND DOCUM_CODE_P IS NULL);
END
GO
IF OBJECT_ID(N'dbo.fn_getDataToString') IS NOT NULL
    DROP FUNCTION dbo.fn_getDataToString
GO
-- A date as "dd.mm.yyyy" (empty for none).
CREATE FUNCTION dbo.fn_getDataToString (@dt datetime)
RETURNS nvarchar(20)
AS
BEGIN
    RETURN ISNULL(CONVERT(nvarchar(10), @dt, 104), N'');
END
GO
IF OBJECT_ID(N'dbo.fn_pabul_sostSluandPrognos') IS NOT NULL
    DROP FUNCTION dbo.fn_pabul_sostSluandPrognos
GO
CREATE FUNCTION dbo.fn_pabul_sostSluandPrognos (@idkart nvarchar(50))
RETURNS nvarchar(600)
AS
BEGIN
    DECLARE @s nvarchar(600);
    SELECT TOP 1 @s = N'Состояние: ' + ISNULL(sost, N'') + N'. Прогноз: ' + ISNULL(prognos, N'')
    FROM dbo.HH_CARD_CASE_STATE WHERE IDKART = @idkart ORDER BY DT DESC, id DESC;
    RETURN ISNULL(@s, N'');
END
GO
IF OBJECT_ID(N'dbo.fn_tab_xumcvt_listmaterialsDietsofTop') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsofTop
GO
-- The diets of a card by the given producer.
CREATE FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsofTop (@idkart nvarchar(50), @producer uniqueidentifier)
RETURNS TABLE
AS
RETURN (SELECT ID_SVC_MATERIALS, id_pabul_kompnyes FROM dbo.HH_CARD_FEEDING
        WHERE IDKART = @idkart AND ISNULL(isbase, 0) = 0 AND id_pabul_kompnyes = @producer)
GO
IF OBJECT_ID(N'dbo.fn_tab_xumcvt_listmaterialsDietsnonTop') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsnonTop
GO
CREATE FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsnonTop (@idkart nvarchar(50), @producer uniqueidentifier)
RETURNS TABLE
AS
RETURN (SELECT ID_SVC_MATERIALS, id_pabul_kompnyes FROM dbo.HH_CARD_FEEDING
        WHERE IDKART = @idkart AND ISNULL(isbase, 0) = 0 AND (id_pabul_kompnyes IS NULL OR id_pabul_kompnyes <> @producer))
GO
IF OBJECT_ID(N'dbo.fn_tab_xumcvt_listmaterialsDietsAll') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsAll
GO
CREATE FUNCTION dbo.fn_tab_xumcvt_listmaterialsDietsAll (@idkart nvarchar(50))
RETURNS TABLE
AS
RETURN (SELECT ID_SVC_MATERIALS, id_pabul_kompnyes FROM dbo.HH_CARD_FEEDING WHERE IDKART = @idkart AND ISNULL(isbase, 0) = 0)
GO
IF OBJECT_ID(N'dbo.fn_tab_ListBasaKorms_Of_KARTA_To_Recomendations') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_ListBasaKorms_Of_KARTA_To_Recomendations
GO
-- The base feeds of a card with their names and producers.
CREATE FUNCTION dbo.fn_tab_ListBasaKorms_Of_KARTA_To_Recomendations (@idkart nvarchar(50))
RETURNS TABLE
AS
RETURN (SELECT A1.ID_SVC_MATERIALS, A1.id_pabul_kompnyes, A2.NAME_MATERIAL AS NameMaterial FROM dbo.HH_CARD_FEEDING A1
        LEFT JOIN dbo.SVC_MATERIALS A2 ON A2.ID_SVC_MATERIALS = A1.ID_SVC_MATERIALS
        WHERE A1.IDKART = @idkart AND A1.isbase = 1)
GO
IF OBJECT_ID(N'dbo.pr_fn_list_sostoyanie_immuniteta') IS NOT NULL
    DROP PROCEDURE dbo.pr_fn_list_sostoyanie_immuniteta
GO
-- The immunity state of a card: per disease group the share (percent) of the protection period of its
-- newest vaccination still to run, and whether any vaccination still protects.
CREATE PROCEDURE dbo.pr_fn_list_sostoyanie_immuniteta @IDKART nvarchar(50), @idglobal_Clinic uniqueidentifier
AS
BEGIN
    DECLARE @now datetime = GETDATE();
    DECLARE @p TABLE (idgroup int, pc int);
    DECLARE @g int = 1;
    WHILE @g <= 4
    BEGIN
        DECLARE @b datetime = NULL, @e datetime = NULL;
        SELECT TOP 1 @b = V.DTBEG, @e = V.DTEND FROM dbo.HH_VACTIN_NEW V
        JOIN dbo.HH_VACTIN_IMMUN_GROUPS G ON G.ID_VACTIN = V.ID_VACTIN AND G.idgroup = @g
        WHERE V.IDKART = @IDKART AND (V.idglobal_clinic = @idglobal_Clinic OR V.idglobal_clinic IS NULL)
            AND ISNULL(V.isdell, 0) = 0 AND V.DTBEG IS NOT NULL AND V.DTEND IS NOT NULL
        ORDER BY V.DTBEG DESC;
        INSERT INTO @p (idgroup, pc) VALUES (@g,
            CASE WHEN @e IS NULL OR @e <= @now OR DATEDIFF(day, @b, @e) <= 0 THEN 0
                 WHEN @b >= @now THEN 100
                 ELSE DATEDIFF(day, @now, @e) * 100 / DATEDIFF(day, @b, @e) END);
        SET @g = @g + 1;
    END
    SELECT (SELECT pc FROM @p WHERE idgroup = 1) AS percent_vactin_inf,
        (SELECT pc FROM @p WHERE idgroup = 2) AS percent_vactin_leshay,
        (SELECT pc FROM @p WHERE idgroup = 3) AS percent_vactin_besh,
        (SELECT pc FROM @p WHERE idgroup = 4) AS percent_vactin_chuma,
        CAST(CASE WHEN EXISTS (SELECT 1 FROM dbo.HH_VACTIN_NEW WHERE IDKART = @IDKART AND ISNULL(isdell, 0) = 0
            AND DTEND > @now) THEN 1 ELSE 0 END AS bit) AS isVac;
END
GO
IF OBJECT_ID(N'dbo.prsys_see_listAllVactions') IS NOT NULL
    DROP PROCEDURE dbo.prsys_see_listAllVactions
GO
CREATE PROCEDURE dbo.prsys_see_listAllVactions @idKart nvarchar(50), @idglobal_Clinic uniqueidentifier
AS
    SELECT DTBEG AS dtbeg, VACTINNAME AS vactinname, SN AS sn, DTSROK AS DTSrok, DTEND AS dtEnd FROM dbo.HH_VACTIN_NEW
    WHERE IDKART = @idKart AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL) AND ISNULL(isdell, 0) = 0
    ORDER BY DTBEG DESC
GO
