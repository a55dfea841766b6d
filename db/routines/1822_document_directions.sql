-- Directions ready for closing by a document: their count, their list, and the row of the closing doctor.
IF OBJECT_ID(N'dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_sql') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_sql
GO
CREATE PROCEDURE dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_sql
    @gl_docum_code uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT COUNT(*) AS cnt FROM dbo.repl_kiosk_directions
    WHERE gl_docum_code_close = @gl_docum_code AND dt_close IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_client') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_client
GO
CREATE PROCEDURE dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_client
    @gl_docum_code uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.id_direct, d.dt_naprav, d.name_kind_naprav, od.NameDoc AS open_doctor_name, d.txt_comments,
           oo.NameDoc AS open_operator_name, d.docum_Code
    FROM dbo.repl_kiosk_directions d
    LEFT JOIN dbo.mkuser od ON od.IDDOCTOR = d.open_doctor
    LEFT JOIN dbo.mkuser oo ON oo.IDDOCTOR = d.open_operator
    WHERE d.gl_docum_code_close = @gl_docum_code AND d.dt_close IS NULL
    ORDER BY d.dt_naprav;
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_direct_data') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_direct_data
GO
-- The row that carries the closing doctor (the operator's own doctor at first), the document and the clinic.
CREATE PROCEDURE dbo.prsys_kiosk_direct_data
    @gl_docum_code uniqueidentifier,
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @gl_docum_code AS gl_docum_code, @idglobal_Clinic AS idglobal_Clinic, @idDoctor AS idDoctor;
END
GO
