-- The registration of a laboratory direction from a partner: the reference lists of the form, its empty
-- data row, and the procedure that makes the animal's card and the direction document.
IF OBJECT_ID(N'dbo.prsys_ListClients') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ListClients
GO
-- The partners: the clinic's clients that are organisations.
CREATE PROCEDURE dbo.prsys_ListClients
AS
BEGIN
    SELECT ID_CLIENT AS ID_Client, FAMIL AS ClientInfo FROM dbo.repl_Clients
    WHERE idglobal_clinic = dbo.getClinicID() AND Urist = 1
    ORDER BY FAMIL;
END
GO
IF OBJECT_ID(N'dbo.vcx_sp_DoctorsLab') IS NOT NULL
    DROP VIEW dbo.vcx_sp_DoctorsLab
GO
-- The sending doctors' names written in earlier directions.
CREATE VIEW dbo.vcx_sp_DoctorsLab
AS
SELECT DISTINCT txFIODoctor FROM dbo.repl_lab_directions WHERE txFIODoctor IS NOT NULL AND txFIODoctor <> N''
GO
IF OBJECT_ID(N'dbo.prsys_spList_Vids') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spList_Vids
GO
CREATE PROCEDURE dbo.prsys_spList_Vids
AS
BEGIN
    SELECT gl_Id_Vid AS id_vid, Vid_name FROM dbo.xum_sp_Pets_vid WHERE ISNULL(gl_isdell, 0) = 0 ORDER BY Vid_name;
END
GO
IF OBJECT_ID(N'dbo.prsys_spList_Porods') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spList_Porods
GO
CREATE PROCEDURE dbo.prsys_spList_Porods
AS
BEGIN
    SELECT gl_id_poroda AS idp, Poroda_Name AS Poroda_name FROM dbo.xum_sp_poroda WHERE ISNULL(gl_isdell, 0) = 0
    ORDER BY Poroda_Name;
END
GO
IF OBJECT_ID(N'dbo.prsys_spList_Pols') IS NOT NULL
    DROP PROCEDURE dbo.prsys_spList_Pols
GO
CREATE PROCEDURE dbo.prsys_spList_Pols
AS
BEGIN
    SELECT id_pol, NamePol AS polname FROM dbo.SP_POL ORDER BY id_pol;
END
GO
IF OBJECT_ID(N'dbo.prsys_labNaprav_CreateTableClientMainData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_labNaprav_CreateTableClientMainData
GO
-- One empty data row of the registration form (ages as typed text: the form checks them).
CREATE PROCEDURE dbo.prsys_labNaprav_CreateTableClientMainData
AS
BEGIN
    SELECT CAST(NULL AS nvarchar(50)) AS ID_Client, CAST(NULL AS nvarchar(150)) AS txFIODoctor,
           CAST(NULL AS nvarchar(50)) AS txPhone, CAST(NULL AS nvarchar(100)) AS txEmail,
           CAST(NULL AS nvarchar(150)) AS txFIOOwner, CAST(NULL AS nvarchar(100)) AS txShortName,
           CAST(NULL AS uniqueidentifier) AS id_vid, CAST(NULL AS uniqueidentifier) AS id_poroda,
           CAST(NULL AS int) AS id_pol, CAST(NULL AS nvarchar(10)) AS txYears, CAST(NULL AS nvarchar(10)) AS txMonths;
END
GO
IF OBJECT_ID(N'dbo.prsys_CreateNewNapravlenie') IS NOT NULL
    DROP PROCEDURE dbo.prsys_CreateNewNapravlenie
GO
-- Makes the animal's card under the partner (the owner's and the animal's names as written, the age as
-- a birth day) and the direction document "LBN" on it; returns both codes. A partner that is not a client
-- of the clinic raises.
CREATE PROCEDURE dbo.prsys_CreateNewNapravlenie @gl_idUser uniqueidentifier, @id_Client nvarchar(50),
    @txFIODoctor nvarchar(150), @txPhone nvarchar(50), @txEmail nvarchar(100), @txFIOOwner nvarchar(150),
    @txShortName nvarchar(100), @txYears int, @txMonths int, @id_vid uniqueidentifier, @id_poroda uniqueidentifier,
    @id_pol int, @outIDKarta nvarchar(50) OUTPUT, @outDocumCode nvarchar(50) OUTPUT
AS
BEGIN
    DECLARE @clinic uniqueidentifier;
    DECLARE @n int;
    DECLARE @iddoctor int;
    SET @clinic = dbo.getClinicID();
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_Clients WHERE idglobal_clinic = @clinic AND ID_CLIENT = @id_Client)
    BEGIN
        RAISERROR (N'Партнер не найден среди клиентов клиники', 16, 1);
        RETURN;
    END
    SELECT @n = COUNT(*) + 1 FROM dbo.repl_lab_directions WHERE idglobal_clinic = @clinic;
    SELECT TOP 1 @iddoctor = IDDoctor FROM dbo.repl_mkuser WHERE id_mklog_clinic = @gl_idUser;
    SET @outIDKarta = 'LB-' + RIGHT('000000' + CAST(@n AS varchar(10)), 6);
    SET @outDocumCode = 'LBN-' + RIGHT('000000' + CAST(@n AS varchar(10)), 6);
    INSERT INTO dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, IDP, id_pol, DayRozhd, NewPole)
    VALUES (@clinic, @outIDKarta, @id_Client, @txShortName,
            (SELECT TOP 1 Id_vid FROM dbo.xum_sp_Pets_vid WHERE gl_Id_Vid = @id_vid),
            (SELECT TOP 1 IDP FROM dbo.xum_sp_poroda WHERE gl_id_poroda = @id_poroda), @id_pol,
            CASE WHEN @txYears IS NULL AND @txMonths IS NULL THEN NULL
                 ELSE DATEADD(month, -(ISNULL(@txYears, 0) * 12 + ISNULL(@txMonths, 0)), GETDATE()) END, GETDATE());
    INSERT INTO dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, DatDoc, isDell,
        gl_docum_code, txShortName, txFIOOwner, iddoctor)
    VALUES (@clinic, @outDocumCode, 'LBN', @outIDKarta, GETDATE(), 0, NEWID(), @txShortName, @txFIOOwner, @iddoctor);
    INSERT INTO dbo.repl_lab_directions (docum_code, idglobal_clinic, id_Client, txFIODoctor, txPhone, txEmail,
        txFIOOwner, txShortName, txYears, txMonths, gl_idUser)
    VALUES (@outDocumCode, @clinic, @id_Client, @txFIODoctor, @txPhone, @txEmail, @txFIOOwner, @txShortName,
            @txYears, @txMonths, @gl_idUser);
END
GO
