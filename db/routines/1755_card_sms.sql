-- The SMS of a client: the messages of the journal and the templates.
IF OBJECT_ID(N'dbo.prsys_sms_SeeListSmsOfClient') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sms_SeeListSmsOfClient
GO
CREATE PROCEDURE dbo.prsys_sms_SeeListSmsOfClient @idClienta nvarchar(50), @idglobal_Clinic uniqueidentifier
AS
    SELECT idsms AS idrec, CASE IDRAS WHEN 2 THEN N'Личное сообщение' ELSE N'Рассылка' END AS NameRas, dt_send AS dtrec,
        TelNom, descr_err, textofsms, colsmsOfSending
    FROM dbo.mkrt_sms_all WHERE id_clienta = @idClienta AND (idglobal_clinic = @idglobal_Clinic OR idglobal_clinic IS NULL)
    ORDER BY dt_send DESC
GO
IF OBJECT_ID(N'dbo.pr_select_v01_cfg_sms_shablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_select_v01_cfg_sms_shablones
GO
CREATE PROCEDURE dbo.pr_select_v01_cfg_sms_shablones
AS
    SELECT id_sms_shablone, name_sms_shablone, text_sms_shablone FROM dbo.cfg_sms_shablones ORDER BY name_sms_shablone
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_sms_shablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_sms_shablones
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_sms_shablones @id_sms_shablone uniqueidentifier
AS
    DELETE FROM dbo.cfg_sms_shablones WHERE id_sms_shablone = @id_sms_shablone
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_sms_shablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_sms_shablones
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_sms_shablones
    @id_sms_shablone uniqueidentifier,
    @name_sms_shablone nvarchar(250),
    @text_sms_shablone nvarchar(2000)
AS
    INSERT INTO dbo.cfg_sms_shablones (id_sms_shablone, name_sms_shablone, text_sms_shablone)
    VALUES (@id_sms_shablone, @name_sms_shablone, @text_sms_shablone)
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_sms_shablones') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_sms_shablones
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_sms_shablones
    @id_sms_shablone uniqueidentifier,
    @name_sms_shablone nvarchar(250),
    @text_sms_shablone nvarchar(2000)
AS
    UPDATE dbo.cfg_sms_shablones SET name_sms_shablone = @name_sms_shablone, text_sms_shablone = @text_sms_shablone
    WHERE id_sms_shablone = @id_sms_shablone
GO
