-- The users and the access groups of a clinic in the administration: the lists (with the rows marked
-- deleted when all are asked for), the row by key and the list frame's per-table procedures, deleting
-- (marking) a user or a group, the look-ups of the user editor's pages, a user's files, and the message
-- of a user's records of a day for Telegram.
IF OBJECT_ID(N'dbo.prsys_admin_listUsersOfClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listUsersOfClinic
GO
CREATE PROCEDURE dbo.prsys_admin_listUsersOfClinic
    @idglobal_Clinic uniqueidentifier,
    @isSeeAll bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT u.id_mklog_clinic, u.IDDoctor, u.NameDoc, u.mklog, d.NAMDOL AS namedol, g.NameGroup AS namegroup,
           gu.NameDoc AS grouplogin, f.namefilial, u.Prim AS prim, u.HaveDopusk AS havedopusk, u.Lock,
           u.inRW AS InRW, u.maxPercent, u.WaitMoneyClock, u.isDell AS IsDell, u.IsCall, u.idkinduser,
           u.isValidEmail, u.isValidPhone, u.isMobile AS IsMobile, u.TelegUserID, u.idglobal_clinic
    FROM dbo.repl_mkuser u
    LEFT JOIN dbo.SPR_DOLL d ON d.IDDOL = u.iddol
    LEFT JOIN dbo.repl_mkgroup g ON g.ID = u.ID AND g.idglobal_clinic = u.idglobal_clinic
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = u.idglobal_clinic
    LEFT JOIN dbo.repl_mkuser gu ON gu.id_mklog_clinic = u.id_mklog_global
    WHERE u.idglobal_clinic = @idglobal_Clinic AND (@isSeeAll = 1 OR ISNULL(u.isDell, 0) = 0)
    ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_repl_mkuser') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_repl_mkuser
GO
CREATE PROCEDURE dbo.pr_sel_bykey_repl_mkuser
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_mkuser WHERE id_mklog_clinic = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_mkuser') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_mkuser
GO
-- A new user without a user code gets the next one.
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_mkuser
    @id_mklog_clinic uniqueidentifier, @idglobal_clinic uniqueidentifier, @ID int, @IDDoctor int,
    @mklog nvarchar(50), @mkpas nvarchar(50), @NameDoc nvarchar(150), @ShotNameDoc nvarchar(150), @iddol int,
    @Prim nvarchar(max), @Lock bit, @HaveDopusk bit, @inRW int, @IsCall bit, @idkinduser int,
    @login_inn nvarchar(20), @mobcall nvarchar(50), @docmail nvarchar(150), @isMobile bit,
    @id_mklog_global uniqueidentifier, @SeeDaysBill int, @SeeDaysPay int, @isUDSoutBill bit,
    @minutesOfPriem int, @isHaveTelega bit, @TelegUserID nvarchar(150), @NameForRecord nvarchar(250),
    @txtAlgorRecByCall nvarchar(max), @WaitMoneyClock money, @ARMSTOCK int, @maxPercent int,
    @dover_dt datetime, @dover_nomer nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    IF @IDDoctor IS NULL
        SELECT @IDDoctor = ISNULL(MAX(IDDoctor), 0) + 1 FROM dbo.repl_mkuser;
    INSERT INTO dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, NameDoc,
        ShotNameDoc, iddol, Prim, Lock, HaveDopusk, inRW, IsCall, idkinduser, login_inn, mobcall, docmail,
        isMobile, id_mklog_global, SeeDaysBill, SeeDaysPay, isUDSoutBill, minutesOfPriem, isHaveTelega,
        TelegUserID, NameForRecord, txtAlgorRecByCall, WaitMoneyClock, ARMSTOCK, maxPercent, dover_dt,
        dover_nomer, isDell)
    VALUES (@id_mklog_clinic, @idglobal_clinic, @ID, @IDDoctor, @mklog, @mkpas, @NameDoc, @ShotNameDoc, @iddol,
        @Prim, @Lock, @HaveDopusk, @inRW, @IsCall, @idkinduser, @login_inn, @mobcall, @docmail, @isMobile,
        @id_mklog_global, @SeeDaysBill, @SeeDaysPay, @isUDSoutBill, @minutesOfPriem, @isHaveTelega,
        @TelegUserID, @NameForRecord, @txtAlgorRecByCall, @WaitMoneyClock, @ARMSTOCK, @maxPercent, @dover_dt,
        @dover_nomer, 0);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_mkuser') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_mkuser
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_mkuser
    @id_mklog_clinic uniqueidentifier, @idglobal_clinic uniqueidentifier, @ID int, @IDDoctor int,
    @mklog nvarchar(50), @mkpas nvarchar(50), @NameDoc nvarchar(150), @ShotNameDoc nvarchar(150), @iddol int,
    @Prim nvarchar(max), @Lock bit, @HaveDopusk bit, @inRW int, @IsCall bit, @idkinduser int,
    @login_inn nvarchar(20), @mobcall nvarchar(50), @docmail nvarchar(150), @isMobile bit,
    @id_mklog_global uniqueidentifier, @SeeDaysBill int, @SeeDaysPay int, @isUDSoutBill bit,
    @minutesOfPriem int, @isHaveTelega bit, @TelegUserID nvarchar(150), @NameForRecord nvarchar(250),
    @txtAlgorRecByCall nvarchar(max), @WaitMoneyClock money, @ARMSTOCK int, @maxPercent int,
    @dover_dt datetime, @dover_nomer nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_mkuser SET idglobal_clinic = @idglobal_clinic, ID = @ID, IDDoctor = @IDDoctor,
        mklog = @mklog, mkpas = @mkpas, NameDoc = @NameDoc, ShotNameDoc = @ShotNameDoc, iddol = @iddol,
        Prim = @Prim, Lock = @Lock, HaveDopusk = @HaveDopusk, inRW = @inRW, IsCall = @IsCall,
        idkinduser = @idkinduser, login_inn = @login_inn, mobcall = @mobcall, docmail = @docmail,
        isMobile = @isMobile, id_mklog_global = @id_mklog_global, SeeDaysBill = @SeeDaysBill,
        SeeDaysPay = @SeeDaysPay, isUDSoutBill = @isUDSoutBill, minutesOfPriem = @minutesOfPriem,
        isHaveTelega = @isHaveTelega, TelegUserID = @TelegUserID, NameForRecord = @NameForRecord,
        txtAlgorRecByCall = @txtAlgorRecByCall, WaitMoneyClock = @WaitMoneyClock, ARMSTOCK = @ARMSTOCK,
        maxPercent = @maxPercent, dover_dt = @dover_dt, dover_nomer = @dover_nomer
    WHERE id_mklog_clinic = @id_mklog_clinic;
END
GO
IF OBJECT_ID(N'dbo.prssys_admin_DellUsers') IS NOT NULL
    DROP PROCEDURE dbo.prssys_admin_DellUsers
GO
-- A user is marked deleted (the rows that name the user code stay valid).
CREATE PROCEDURE dbo.prssys_admin_DellUsers
    @id_mklog_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_mkuser SET isDell = 1 WHERE id_mklog_clinic = @id_mklog_clinic;
END
GO
IF OBJECT_ID(N'dbo.prsys_transport_makeHTMLBody_forTelegram_raspisanie') IS NOT NULL
    DROP PROCEDURE dbo.prsys_transport_makeHTMLBody_forTelegram_raspisanie
GO
-- The records of a user to reception on a day, one line per record by its beginning.
CREATE PROCEDURE dbo.prsys_transport_makeHTMLBody_forTelegram_raspisanie
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @dt datetime,
    @TelegramMessage nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @day datetime;
    SET @day = CONVERT(datetime, CONVERT(varchar(8), @dt, 112), 112);
    SET @TelegramMessage = N'<b>Записи на прием ' + CONVERT(varchar(10), @day, 104) + N'</b>';
    SELECT @TelegramMessage = @TelegramMessage + NCHAR(10) + CONVERT(varchar(5), r.dtbeg, 108) + N' '
        + ISNULL(r.client_fio, N'') + CASE WHEN r.pet_info IS NULL THEN N'' ELSE N' (' + r.pet_info + N')' END
    FROM dbo.repl_mkrtu_record_to_priem r
    WHERE r.iddoctor = @idDoctor AND r.idglobal_clinic = @idglobal_Clinic
      AND r.dtbeg >= @day AND r.dtbeg < DATEADD(day, 1, @day)
    ORDER BY r.dtbeg;
    IF NOT EXISTS (SELECT 1 FROM dbo.repl_mkrtu_record_to_priem r
                   WHERE r.iddoctor = @idDoctor AND r.idglobal_clinic = @idglobal_Clinic
                     AND r.dtbeg >= @day AND r.dtbeg < DATEADD(day, 1, @day))
        SET @TelegramMessage = @TelegramMessage + NCHAR(10) + N'Записей нет';
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_ListUserGroups') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ListUserGroups
GO
CREATE PROCEDURE dbo.prsys_admin_ListUserGroups
    @idglobal_Clinic uniqueidentifier,
    @isSeeAll bit
AS
BEGIN
    SET NOCOUNT ON;
    SELECT gl_id, ID, NameGroup, context, IsDell, idglobal_clinic FROM dbo.repl_mkgroup
    WHERE idglobal_clinic = @idglobal_Clinic AND (@isSeeAll = 1 OR ISNULL(IsDell, 0) = 0)
    ORDER BY ID;
END
GO
IF OBJECT_ID(N'dbo.pr_sel_bykey_repl_mkgroup') IS NOT NULL
    DROP PROCEDURE dbo.pr_sel_bykey_repl_mkgroup
GO
CREATE PROCEDURE dbo.pr_sel_bykey_repl_mkgroup
    @idkey uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT * FROM dbo.repl_mkgroup WHERE gl_id = @idkey;
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_repl_mkgroup') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_repl_mkgroup
GO
-- A new group without a number gets the clinic's next one.
CREATE PROCEDURE dbo.pr_cl_tab_ins_repl_mkgroup
    @gl_id uniqueidentifier, @idglobal_clinic uniqueidentifier, @ID int, @NameGroup nvarchar(100),
    @context nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    IF @ID IS NULL
        SELECT @ID = ISNULL(MAX(ID), 0) + 1 FROM dbo.repl_mkgroup WHERE idglobal_clinic = @idglobal_clinic;
    INSERT INTO dbo.repl_mkgroup (gl_id, idglobal_clinic, ID, NameGroup, context, IsDell)
    VALUES (@gl_id, @idglobal_clinic, @ID, @NameGroup, @context, 0);
END
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_repl_mkgroup') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_repl_mkgroup
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_repl_mkgroup
    @gl_id uniqueidentifier, @idglobal_clinic uniqueidentifier, @ID int, @NameGroup nvarchar(100),
    @context nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_mkgroup SET NameGroup = @NameGroup, context = @context WHERE gl_id = @gl_id;
END
GO
IF OBJECT_ID(N'dbo.prssys_admin_DellGroupOfUsers') IS NOT NULL
    DROP PROCEDURE dbo.prssys_admin_DellGroupOfUsers
GO
CREATE PROCEDURE dbo.prssys_admin_DellGroupOfUsers
    @gl_id uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.repl_mkgroup SET IsDell = 1 WHERE gl_id = @gl_id;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_seeClientsGroupsOfClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_seeClientsGroupsOfClinic
GO
CREATE PROCEDURE dbo.prsys_admin_seeClientsGroupsOfClinic
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID AS id, NameGroup AS namegroup FROM dbo.repl_mkgroup
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(IsDell, 0) = 0
    ORDER BY NameGroup;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_List_GlobalUsers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_List_GlobalUsers
GO
-- The logins of all clinics a user row may name as its global login.
CREATE PROCEDURE dbo.prsys_admin_List_GlobalUsers
AS
BEGIN
    SET NOCOUNT ON;
    SELECT u.id_mklog_clinic AS id_mklog_global, u.NameDoc + N' (' + ISNULL(f.namefilial, N'') + N')' AS NameDoc
    FROM dbo.repl_mkuser u
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = u.idglobal_clinic
    WHERE ISNULL(u.isDell, 0) = 0
    ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_listStocksOfClinic') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_listStocksOfClinic
GO
CREATE PROCEDURE dbo.prsys_admin_listStocksOfClinic
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ID_SCLAD, N_SCLAD FROM dbo.repl_AA_D_SCLADTREE
    WHERE idglobal_clinic = @idglobal_Clinic ORDER BY N_SCLAD;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_see_user_listFilese') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_see_user_listFilese
GO
CREATE PROCEDURE dbo.prsys_admin_see_user_listFilese
    @idDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_pihanie, ID_Doctor, fn, rashir, OpisCaption FROM dbo.xum_pabul_filesuser
    WHERE ID_Doctor = @idDoctor ORDER BY OpisCaption;
END
GO
