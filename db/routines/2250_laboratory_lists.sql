-- The laboratory registers of a period, the directions of one register (documents "LBR" and the "LBN"
-- documents made under them) and the doctors' directions of a period.
IF OBJECT_ID(N'dbo.prsyslab_seeListReestr') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_seeListReestr
GO
CREATE PROCEDURE dbo.prsyslab_seeListReestr @dtbeg datetime, @dtend datetime, @idglobal_clinic uniqueidentifier
AS
BEGIN
    SELECT r.DatDoc AS datdoc, r.docum_code AS docum_Code, ISNULL(c.FAMIL, r.txFIOOwner) AS NameClienta,
           c.tel_sot AS Phone,
           (SELECT COUNT(*) FROM dbo.repl_hh_history_documents n
            WHERE n.idglobal_clinic = r.idglobal_clinic AND n.docum_code_p = r.docum_code
              AND n.HH_DOC_CODE = 'LBN' AND ISNULL(n.isDell, 0) = 0) AS CountProb,
           r.IDKART AS idkart, r.idglobal_clinic
    FROM dbo.repl_hh_history_documents r
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = r.idglobal_clinic AND p.IDKART = r.IDKART
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    WHERE r.idglobal_clinic = @idglobal_clinic AND r.HH_DOC_CODE = 'LBR' AND ISNULL(r.isDell, 0) = 0
      AND r.DatDoc BETWEEN @dtbeg AND @dtend
    ORDER BY r.DatDoc DESC;
END
GO
IF OBJECT_ID(N'dbo.prsyslab_seeListNapravlensOfReestr') IS NOT NULL
    DROP PROCEDURE dbo.prsyslab_seeListNapravlensOfReestr
GO
CREATE PROCEDURE dbo.prsyslab_seeListNapravlensOfReestr @docum_code_reestr nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SELECT n.DatDoc AS datdoc, n.docum_code AS docum_Code, u.NameDoc AS txFIODoctor, c.tel_sot AS txPhone,
           CAST(NULL AS nvarchar(100)) AS txEmail, ISNULL(c.FAMIL, n.txFIOOwner) AS txFIOOwner,
           ISNULL(p.SHORTNAME, n.txShortName) AS txShortName,
           CASE WHEN p.DayRozhd IS NULL THEN NULL
                ELSE CAST(DATEDIFF(year, p.DayRozhd, GETDATE()) AS nvarchar(10)) END AS txVosrast
    FROM dbo.repl_hh_history_documents n
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = n.idglobal_clinic AND p.IDKART = n.IDKART
    LEFT JOIN dbo.repl_Clients c ON c.idglobal_clinic = p.idglobal_clinic AND c.ID_CLIENT = p.ID_CLIENT
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = n.idglobal_clinic AND u.IDDoctor = n.iddoctor
    WHERE n.idglobal_clinic = @idglobal_clinic AND n.docum_code_p = @docum_code_reestr AND n.HH_DOC_CODE = 'LBN'
      AND ISNULL(n.isDell, 0) = 0
    ORDER BY n.DatDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_reception_list_directs') IS NOT NULL
    DROP PROCEDURE dbo.prsys_reception_list_directs
GO
-- The directions of a clinic opened in the period; with @seeOnlySelf those the user opened as doctor or
-- as operator. A closed direction names its closing document.
CREATE PROCEDURE dbo.prsys_reception_list_directs @idglobal_clinic uniqueidentifier, @dtbeg datetime,
    @dtend datetime, @mkUser nvarchar(50), @seeOnlySelf bit
AS
BEGIN
    DECLARE @me int;
    SELECT TOP 1 @me = IDDoctor FROM dbo.repl_mkuser WHERE mklog = @mkUser AND idglobal_clinic = @idglobal_clinic;
    SELECT k.id_direct AS id_naprav, k.dt_naprav, k.name_kind_naprav,
           ISNULL(p.SHORTNAME, o.txShortName) AS PetInfo, d1.NameDoc AS doctor_open, d2.NameDoc AS operator_open,
           k.txt_comments, k.dt_close, d3.NameDoc AS doctor_close, d4.NameDoc AS operator_close,
           o.IDKART AS petCard, cl.docum_code AS close_docum_code, k.gl_docum_code_close AS closed_gl_docum_code
    FROM dbo.repl_kiosk_directions k
    LEFT JOIN dbo.repl_hh_history_documents o ON o.idglobal_clinic = k.idglobal_clinic AND o.docum_code = k.docum_Code
    LEFT JOIN dbo.repl_hh_history_documents cl ON cl.gl_docum_code = k.gl_docum_code_close
    LEFT JOIN dbo.repl_Pacients p ON p.idglobal_clinic = o.idglobal_clinic AND p.IDKART = o.IDKART
    LEFT JOIN dbo.repl_mkuser d1 ON d1.idglobal_clinic = k.idglobal_clinic AND d1.IDDoctor = k.open_doctor
    LEFT JOIN dbo.repl_mkuser d2 ON d2.idglobal_clinic = k.idglobal_clinic AND d2.IDDoctor = k.open_operator
    LEFT JOIN dbo.repl_mkuser d3 ON d3.idglobal_clinic = k.idglobal_clinic AND d3.IDDoctor = k.close_doctor
    LEFT JOIN dbo.repl_mkuser d4 ON d4.idglobal_clinic = k.idglobal_clinic AND d4.IDDoctor = k.close_operator
    WHERE k.idglobal_clinic = @idglobal_clinic AND k.dt_naprav BETWEEN @dtbeg AND @dtend
      AND (ISNULL(@seeOnlySelf, 0) = 0 OR k.open_doctor = @me OR k.open_operator = @me)
    ORDER BY k.dt_naprav DESC;
END
GO
