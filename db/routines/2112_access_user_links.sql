-- The links of a user to categories and (per clinic) to specialities with their books, and the user's
-- subscribers in Telegram with the candidates and the add (answering a response code) and remove.
IF OBJECT_ID(N'dbo.prsys_admin_see_list_V_USERKATEGOR') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_see_list_V_USERKATEGOR
GO
CREATE PROCEDURE dbo.prsys_admin_see_list_V_USERKATEGOR
    @iddoctor int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT l.idun, k.idkateg, k.nkateg FROM dbo.SPB_USERKATEGOR l
    INNER JOIN dbo.SPB_KATEGOR k ON k.idkateg = l.idkategor
    WHERE l.iddoctor = @iddoctor ORDER BY k.nkateg;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_see_list_SPB_KATEGOR') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_see_list_SPB_KATEGOR
GO
CREATE PROCEDURE dbo.prsys_admin_see_list_SPB_KATEGOR
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idkateg, nkateg FROM dbo.SPB_KATEGOR ORDER BY nkateg;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_dell_from_SPB_USERKATEGOR') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_dell_from_SPB_USERKATEGOR
GO
CREATE PROCEDURE dbo.prsys_admin_dell_from_SPB_USERKATEGOR
    @idun uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.SPB_USERKATEGOR WHERE idun = @idun;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_ListSpecialnostOfDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_ListSpecialnostOfDoctor
GO
CREATE PROCEDURE dbo.prsys_admin_ListSpecialnostOfDoctor
    @idglobal_Clinic uniqueidentifier,
    @idDoctor int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT l.idspec, s.namespecial FROM dbo.xumr_doctors_special l
    INNER JOIN dbo.xumr_sp_special s ON s.iddoctorspecial = l.iddoctorspecial
    WHERE l.IDDoctor = @idDoctor AND l.idglobal_clinic = @idglobal_Clinic ORDER BY s.namespecial;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_spr_list_specials') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_spr_list_specials
GO
CREATE PROCEDURE dbo.prsys_admin_spr_list_specials
AS
BEGIN
    SET NOCOUNT ON;
    SELECT iddoctorspecial, namespecial FROM dbo.xumr_sp_special ORDER BY namespecial;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_dell_xumr_doctors_special') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_dell_xumr_doctors_special
GO
CREATE PROCEDURE dbo.prsys_admin_dell_xumr_doctors_special
    @idspec uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.xumr_doctors_special WHERE idspec = @idspec;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_telegram_ListSubscribersOfDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_telegram_ListSubscribersOfDoctor
GO
CREATE PROCEDURE dbo.prsys_admin_telegram_ListSubscribersOfDoctor
    @self_idDoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT s.idsubscribers, u.NameDoc FROM dbo.mkrt_telegram_user_subscribers s
    LEFT JOIN dbo.repl_mkuser u ON u.IDDoctor = s.sub_idDoctor AND u.idglobal_clinic = s.idglobal_clinic
    WHERE s.self_idDoctor = @self_idDoctor AND s.idglobal_clinic = @idglobal_Clinic ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_telegram_ListSubscribers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_telegram_ListSubscribers
GO
-- The clinic's users the user is not subscribed to yet (the user excepted).
CREATE PROCEDURE dbo.prsys_admin_telegram_ListSubscribers
    @self_idDoctor int,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT u.IDDoctor, u.NameDoc FROM dbo.repl_mkuser u
    WHERE u.idglobal_clinic = @idglobal_Clinic AND ISNULL(u.isDell, 0) = 0 AND u.IDDoctor IS NOT NULL
      AND u.IDDoctor <> @self_idDoctor
      AND NOT EXISTS (SELECT 1 FROM dbo.mkrt_telegram_user_subscribers s
                      WHERE s.self_idDoctor = @self_idDoctor AND s.sub_idDoctor = u.IDDoctor
                        AND s.idglobal_clinic = @idglobal_Clinic)
    ORDER BY u.NameDoc;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_telegram_AddUserToSubscribers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_telegram_AddUserToSubscribers
GO
-- 200 added, 409 already subscribed.
CREATE PROCEDURE dbo.prsys_admin_telegram_AddUserToSubscribers
    @self_idDoctor int,
    @sub_idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @responseCode int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.mkrt_telegram_user_subscribers WHERE self_idDoctor = @self_idDoctor
               AND sub_idDoctor = @sub_idDoctor AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        SET @responseCode = 409;
        RETURN;
    END
    INSERT INTO dbo.mkrt_telegram_user_subscribers (idsubscribers, idglobal_clinic, self_idDoctor, sub_idDoctor)
    VALUES (NEWID(), @idglobal_Clinic, @self_idDoctor, @sub_idDoctor);
    SET @responseCode = 200;
END
GO
IF OBJECT_ID(N'dbo.prsys_admin_telegram_delete_subscriber') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_telegram_delete_subscriber
GO
CREATE PROCEDURE dbo.prsys_admin_telegram_delete_subscriber
    @idsubscribers uniqueidentifier,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.mkrt_telegram_user_subscribers
    WHERE idsubscribers = @idsubscribers AND idglobal_clinic = @idglobal_Clinic;
END
GO
