-- The diagnoses of a visit document: the list of one document with a flag column per kind (d0 preliminary,
-- d1 main, d2 differential, d3 accompanying; IDTYPE 3, 1, 0, 2), the diagnoses of the card's other documents
-- with the letter of their kind, and the insert of one diagnosis.
IF OBJECT_ID(N'dbo.fn_tab_list_diagnosov_of_document') IS NOT NULL
    DROP FUNCTION dbo.fn_tab_list_diagnosov_of_document
GO
CREATE FUNCTION dbo.fn_tab_list_diagnosov_of_document (@docum_code nvarchar(50))
RETURNS TABLE
AS
RETURN (
    SELECT A1.ID AS IDDD, A1.DOCUM_CODE, A1.IDDIAGNOS, A1.IDTYPE,
           CASE WHEN A1.IDTYPE = 3 THEN 1 ELSE 0 END AS d0,
           CASE WHEN A1.IDTYPE = 1 THEN 1 ELSE 0 END AS d1,
           CASE WHEN A1.IDTYPE = 0 THEN 1 ELSE 0 END AS d2,
           CASE WHEN A1.IDTYPE = 2 THEN 1 ELSE 0 END AS d3,
           A2.DiagnosName, A1.utochnenie
    FROM dbo.HH_DIAGNOS_DOCUMS A1
    LEFT JOIN dbo.mk_Diagnos A2 ON A2.IDDiagnos = A1.IDDIAGNOS
    WHERE A1.DOCUM_CODE = @docum_code
)
GO
IF OBJECT_ID(N'dbo.prsys_card_docum_list_old_diagnos') IS NOT NULL
    DROP PROCEDURE dbo.prsys_card_docum_list_old_diagnos
GO
CREATE PROCEDURE dbo.prsys_card_docum_list_old_diagnos @docum_code nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idkart varchar(13);
    SELECT TOP 1 @idkart = COALESCE(IDKart_P, IDKART) FROM dbo.repl_hh_history_documents WHERE docum_code = @docum_code;
    SELECT CASE A1.IDTYPE WHEN 3 THEN N'П' WHEN 1 THEN N'О' WHEN 0 THEN N'Д' WHEN 2 THEN N'С' ELSE N'' END AS IDTYPE,
           A2.DiagnosName, H.DatDoc AS DATDOC, H.docum_code AS DOCUM_CODE
    FROM dbo.HH_DIAGNOS_DOCUMS A1
    JOIN dbo.repl_hh_history_documents H ON H.docum_code = A1.DOCUM_CODE
    LEFT JOIN dbo.mk_Diagnos A2 ON A2.IDDiagnos = A1.IDDIAGNOS
    WHERE COALESCE(H.IDKart_P, H.IDKART) = @idkart AND H.docum_code <> @docum_code AND ISNULL(H.isDell, 0) = 0
    ORDER BY H.DatDoc DESC, A1.ID;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_HH_DIAGNOS_DOCUM') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_HH_DIAGNOS_DOCUM
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_HH_DIAGNOS_DOCUM
    @docum_code nvarchar(50), @idglobal_clinic uniqueidentifier, @idtype int, @IDDiagnos int
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.mk_Diagnos WHERE IDDiagnos = @IDDiagnos)
    BEGIN
        RAISERROR (N'Диагноз %d не найден', 16, 1, @IDDiagnos);
        RETURN;
    END
    INSERT INTO dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, idglobal_clinic, IDTYPE, IDDIAGNOS)
    VALUES (@docum_code, @idglobal_clinic, @idtype, @IDDiagnos);
END
GO
