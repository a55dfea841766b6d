-- The cabinets of a clinic and the doctors attached to them: the editor's row, the deletion (refused
-- while doctors are attached), the cabinet's doctors, the users still free for it, the attachment and its
-- removal, and the per-table procedures of the generic row save (a new cabinet gets the next number of its
-- clinic and the clinic's number).
IF OBJECT_ID(N'dbo.prsys_admin_selectCabinet') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_selectCabinet
GO
CREATE PROCEDURE dbo.prsys_admin_selectCabinet
    @idglobal_clinic uniqueidentifier,
    @gl_IDCab uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_xv_Cabinets WHERE idglobal_clinic = @idglobal_clinic AND gl_IDCab = @gl_IDCab;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_DeleteCabinet') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_DeleteCabinet
GO
CREATE PROCEDURE dbo.prsys_admin_DeleteCabinet
    @idglobal_Clinic uniqueidentifier,
    @gl_idCab uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.repl_xv_CabDoct d JOIN dbo.repl_xv_Cabinets c
               ON c.IDCab = d.IDCab AND c.idglobal_clinic = d.idglobal_Clinic
               WHERE c.gl_IDCab = @gl_idCab AND c.idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR (N'В кабинете работают врачи: сначала уберите их из кабинета', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.repl_xv_Cabinets WHERE gl_IDCab = @gl_idCab AND idglobal_clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_seeListDoctorsInCabinet') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_seeListDoctorsInCabinet
GO
CREATE PROCEDURE dbo.prsys_admin_seeListDoctorsInCabinet
    @idglobal_Clinic uniqueidentifier,
    @gl_IDCab uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT d.gl_IDPPP, d.IDPPP, d.IDCab, d.IDDoctor, d.DB, u.NameDoc
    FROM dbo.repl_xv_CabDoct d
    JOIN dbo.repl_xv_Cabinets c ON c.IDCab = d.IDCab AND c.idglobal_clinic = d.idglobal_Clinic
    LEFT JOIN dbo.repl_mkuser u ON u.idglobal_clinic = d.idglobal_Clinic AND u.IDDoctor = d.IDDoctor
    WHERE c.gl_IDCab = @gl_IDCab AND c.idglobal_clinic = @idglobal_Clinic
    ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_cabinet_seeFreeUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_cabinet_seeFreeUsers
GO
CREATE PROCEDURE dbo.prsys_admin_cabinet_seeFreeUsers
    @idglobal_Clinic uniqueidentifier,
    @gl_idCab uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idCab int;
    SELECT @idCab = IDCab FROM dbo.repl_xv_Cabinets WHERE gl_IDCab = @gl_idCab AND idglobal_clinic = @idglobal_Clinic;
    SELECT u.IDDoctor, u.NameDoc FROM dbo.repl_mkuser u
    WHERE u.idglobal_clinic = @idglobal_Clinic AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM dbo.repl_xv_CabDoct d
                      WHERE d.idglobal_Clinic = @idglobal_Clinic AND d.IDCab = @idCab AND d.IDDoctor = u.IDDoctor)
    ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_cabinet_AddUser') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_cabinet_AddUser
GO
CREATE PROCEDURE dbo.prsys_admin_cabinet_AddUser
    @idglobal_Clinic uniqueidentifier,
    @gl_idCab uniqueidentifier,
    @IDDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @idCab int;
    SELECT @idCab = IDCab FROM dbo.repl_xv_Cabinets WHERE gl_IDCab = @gl_idCab AND idglobal_clinic = @idglobal_Clinic;
    IF @idCab IS NULL RETURN;
    IF EXISTS (SELECT 1 FROM dbo.repl_xv_CabDoct
               WHERE idglobal_Clinic = @idglobal_Clinic AND IDCab = @idCab AND IDDoctor = @IDDoctor) RETURN;
    DECLARE @n int;
    SELECT @n = ISNULL(MAX(IDPPP), 0) + 1 FROM dbo.repl_xv_CabDoct WHERE idglobal_Clinic = @idglobal_Clinic;
    INSERT INTO dbo.repl_xv_CabDoct (gl_IDPPP, IDPPP, IDCab, IDDoctor, DB, idglobal_Clinic)
    VALUES (newid(), @n, @idCab, @IDDoctor, GETDATE(), @idglobal_Clinic);
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_dellDoctorFromCabinet') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_dellDoctorFromCabinet
GO
CREATE PROCEDURE dbo.prsys_admin_dellDoctorFromCabinet
    @idglobal_Clinic uniqueidentifier,
    @gl_IDPPP uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.repl_xv_CabDoct WHERE gl_IDPPP = @gl_IDPPP AND idglobal_Clinic = @idglobal_Clinic;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_xv_Cabinets') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_xv_Cabinets
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_xv_Cabinets
    @gl_IDCab uniqueidentifier,
    @IDCab int,
    @NameCab nvarchar(100),
    @Clinik int,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF @IDCab IS NULL
        SELECT @IDCab = ISNULL(MAX(IDCab), 0) + 1 FROM dbo.repl_xv_Cabinets WHERE idglobal_clinic = @idglobal_clinic;
    IF @Clinik IS NULL
        SELECT @Clinik = idfilial FROM dbo.repl_listfilials WHERE idglobal_Clinic = @idglobal_clinic;
    INSERT INTO dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic)
    VALUES (@gl_IDCab, @IDCab, @NameCab, @Clinik, @idglobal_clinic);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_xv_Cabinets') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_xv_Cabinets
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_xv_Cabinets
    @gl_IDCab uniqueidentifier,
    @IDCab int,
    @NameCab nvarchar(100),
    @Clinik int,
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_xv_Cabinets SET NameCab = @NameCab WHERE gl_IDCab = @gl_IDCab AND idglobal_clinic = @idglobal_clinic;
END
GO
