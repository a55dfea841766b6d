-- The reception's search: the search view of cards with their owners, the settings, the search by a JSON
-- document, the laboratory search and the look-ups their statements call.
IF OBJECT_ID(N'dbo.repl_fn_getDoctorFIO') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getDoctorFIO
GO
CREATE FUNCTION dbo.repl_fn_getDoctorFIO (@iddoctor int, @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(150)
AS
BEGIN
    DECLARE @s nvarchar(150);
    SELECT TOP 1 @s = NameDoc FROM dbo.repl_mkuser WHERE IDDoctor = @iddoctor AND idglobal_clinic = @idglobal_clinic;
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.repl_fn_getClientFioNew') IS NOT NULL
    DROP FUNCTION dbo.repl_fn_getClientFioNew
GO
CREATE FUNCTION dbo.repl_fn_getClientFioNew (@id_client nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(300)
AS
BEGIN
    DECLARE @s nvarchar(300);
    SELECT TOP 1 @s = ISNULL(FAMIL, N'') + CASE WHEN ISNULL(NCU, N'') = N'' THEN N'' ELSE N' (' + NCU + N')' END
    FROM dbo.repl_Clients WHERE ID_CLIENT = @id_client AND idglobal_clinic = @idglobal_clinic;
    RETURN @s;
END
GO
IF OBJECT_ID(N'dbo.repl_V_VV_SEARCHPACIENTA') IS NOT NULL
    DROP VIEW dbo.repl_V_VV_SEARCHPACIENTA
GO
CREATE VIEW dbo.repl_V_VV_SEARCHPACIENTA
AS
SELECT P.idglobal_clinic, P.IDKART, P.SHORTNAME, P.SHORTNAME AS SHORTNAME2, V.Vid_name AS VID_NAME,
    R.Poroda_Name AS PORODA_NAME, P.ExLetal, P.UNI_COD AS UNI_Cod, P.OldKartID, P.idprich, P.idTypeCodeKart,
    P.idgr_pets, ISNULL(P.Basa_vid, 1) AS Basa_vid, C.ID_CLIENT AS ID_Client, C.FAMIL, C.NCU, C.Adress AS ADRESS,
    C.tel_sot AS PHONES, C.Discont, C.id_grclients, dbo.repl_fn_getDoctorFIO(P.IDDoctor, P.idglobal_clinic) AS LVRACH,
    F.namefilial, CAST(N'' AS nvarchar(1)) AS SGS1, CAST(N'' AS nvarchar(1)) AS sdf, CAST(N'' AS nvarchar(1)) AS status,
    CAST(N'' AS nvarchar(1)) AS exlet, CAST(N'' AS nvarchar(1)) AS have_group_1, CAST(N'' AS nvarchar(1)) AS SGSTp,
    CAST(N'' AS nvarchar(1)) AS have_group_2
FROM dbo.repl_Pacients P
LEFT JOIN dbo.repl_Clients C ON C.ID_CLIENT = P.ID_CLIENT AND C.idglobal_clinic = P.idglobal_clinic
LEFT JOIN dbo.xum_sp_Pets_vid V ON V.Id_vid = P.ID_Vid
LEFT JOIN dbo.xum_sp_poroda R ON R.IDP = P.IDP
LEFT JOIN dbo.repl_listfilials F ON F.idglobal_Clinic = P.idglobal_clinic
GO
IF OBJECT_ID(N'dbo.prsys_reception_find_settings') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_find_settings
GO
CREATE PROCEDURE dbo.prsys_reception_find_settings
AS
BEGIN
    SELECT TOP 1 VersionFind, isSeePetCards, isSeePredCards, isSeeLabCards, isSeeOnlyLive, isSeeOnlyActive
    FROM dbo.cfg_reception_find_settings ORDER BY id;
END
GO
-- true: the compact layout of the search grid
IF OBJECT_ID(N'dbo.fn_recept_find_kindSeeGrid') IS NOT NULL
    DROP FUNCTION dbo.fn_recept_find_kindSeeGrid
GO
CREATE FUNCTION dbo.fn_recept_find_kindSeeGrid ()
RETURNS bit
AS
BEGIN
    DECLARE @b bit;
    SELECT TOP 1 @b = isCompactGrid FROM dbo.cfg_reception_find_settings ORDER BY id;
    RETURN ISNULL(@b, 1);
END
GO
-- The card search by a JSON document of lower-case members (texts: empty when not searched; flags).
-- Texts match as the search by fields does: codes contain or equal, the owner's name begins, the
-- pet's name contains with its blanks and stars as wildcards.
IF OBJECT_ID(N'dbo.prsys_reception_find') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_find
GO
CREATE PROCEDURE dbo.prsys_reception_find @jdata nvarchar(max)
AS
BEGIN
    DECLARE @discont nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.discontcard'), N''), N'*', N'%');
    DECLARE @oldcard nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.oldcard'), N''), N'*', N'%');
    DECLARE @clientcard nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.clientcard'), N''), N'*', N'%');
    DECLARE @petcard nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.petcard'), N''), N'*', N'%');
    DECLARE @shortname nvarchar(150) = REPLACE(REPLACE(ISNULL(JSON_VALUE(@jdata, '$.shortname'), N''), N'*', N'%'), N' ', N'%');
    DECLARE @chip nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.chipcode'), N''), N'*', N'%');
    DECLARE @vid nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.petvid'), N''), N'*', N'%');
    DECLARE @poroda nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.petporoda'), N''), N'*', N'%');
    DECLARE @owner nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.ownername'), N''), N'*', N'%');
    DECLARE @adress nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.adress'), N''), N'*', N'%');
    DECLARE @phone nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.phone'), N''), N'*', N'%');
    DECLARE @doctor nvarchar(150) = REPLACE(ISNULL(JSON_VALUE(@jdata, '$.doctor'), N''), N'*', N'%');
    DECLARE @live nvarchar(10) = ISNULL(JSON_VALUE(@jdata, '$.isonlylive'), N'false');
    DECLARE @active nvarchar(10) = ISNULL(JSON_VALUE(@jdata, '$.isonlyactive'), N'false');
    DECLARE @pets nvarchar(10) = ISNULL(JSON_VALUE(@jdata, '$.isseepetcards'), N'true');
    DECLARE @pred nvarchar(10) = ISNULL(JSON_VALUE(@jdata, '$.isseepredcards'), N'true');
    SELECT TOP 100 PERCENT S.*, dbo.getClinicID() AS selfID
    FROM dbo.repl_V_VV_SEARCHPACIENTA S
    WHERE (@discont = N'' OR S.Discont LIKE @discont)
      AND (@oldcard = N'' OR S.OldKartID LIKE @oldcard)
      AND (@clientcard = N'' OR S.ID_Client LIKE @clientcard)
      AND (@petcard = N'' OR S.IDKART LIKE N'%' + @petcard + N'%')
      AND (@shortname = N'' OR S.SHORTNAME2 LIKE N'%' + @shortname + N'%')
      AND (@chip = N'' OR S.UNI_Cod LIKE @chip)
      AND (@vid = N'' OR S.VID_NAME LIKE @vid)
      AND (@poroda = N'' OR S.PORODA_NAME LIKE @poroda)
      AND (@owner = N'' OR S.FAMIL LIKE @owner + N'%' OR S.NCU LIKE N'%' + @owner + N'%')
      AND (@adress = N'' OR S.ADRESS LIKE N'%' + @adress + N'%')
      AND (@phone = N'' OR S.PHONES LIKE N'%' + @phone + N'%')
      AND (@doctor = N'' OR S.LVRACH LIKE @doctor)
      AND (@live <> N'true' OR S.ExLetal IS NULL OR S.ExLetal = 0)
      AND (@active <> N'true' OR S.idprich IS NULL)
      AND ((@pets = N'true' AND S.Basa_vid = 1) OR (@pred = N'true' AND S.Basa_vid = 2))
    ORDER BY S.SHORTNAME, S.IDKART;
END
GO
-- The laboratory register's entries (documents of journal kind 9) of a period by their texts; a NULL
-- text is not searched.
IF OBJECT_ID(N'dbo.prsys_find_in_Laborat') IS NOT NULL
    DROP PROCEDURE dbo.prsys_find_in_Laborat
GO
CREATE PROCEDURE dbo.prsys_find_in_Laborat
    @idglobal_Clinic uniqueidentifier, @fnd_LbrDoctor nvarchar(150), @fnd_LbrTel nvarchar(150),
    @fnd_LbrEmail nvarchar(150), @fnd_LbrVladel nvarchar(150), @fnd_LbrShortName nvarchar(150),
    @fnd_LbrPetVid nvarchar(150), @fnd_LbrPetPoroda nvarchar(150), @fnd_LbrID nvarchar(150),
    @dtBeg datetime, @dtEnd datetime
AS
BEGIN
    SELECT A.DatDoc, A.txFIODoctor, A.txPhone, A.txEmail, A.txFIOOwner, A.txShortName, A.txPetVid AS Vid_Name,
        A.txPetPoroda AS Poroda_Name, A.NameContrAgenta, A.IDKart_P, A.idglobal_clinic, A.docum_code
    FROM dbo.repl_hh_history_documents A
    WHERE A.TDOC = 9 AND A.idglobal_clinic = @idglobal_Clinic AND A.DatDoc BETWEEN @dtBeg AND @dtEnd
      AND ISNULL(A.isDell, 0) = 0
      AND (@fnd_LbrDoctor IS NULL OR A.txFIODoctor LIKE N'%' + @fnd_LbrDoctor + N'%')
      AND (@fnd_LbrTel IS NULL OR A.txPhone LIKE N'%' + @fnd_LbrTel + N'%')
      AND (@fnd_LbrEmail IS NULL OR A.txEmail LIKE N'%' + @fnd_LbrEmail + N'%')
      AND (@fnd_LbrVladel IS NULL OR A.txFIOOwner LIKE N'%' + @fnd_LbrVladel + N'%')
      AND (@fnd_LbrShortName IS NULL OR A.txShortName LIKE N'%' + @fnd_LbrShortName + N'%')
      AND (@fnd_LbrPetVid IS NULL OR A.txPetVid LIKE N'%' + @fnd_LbrPetVid + N'%')
      AND (@fnd_LbrPetPoroda IS NULL OR A.txPetPoroda LIKE N'%' + @fnd_LbrPetPoroda + N'%')
      AND (@fnd_LbrID IS NULL OR A.docum_code LIKE N'%' + @fnd_LbrID + N'%')
    ORDER BY A.DatDoc;
END
GO
