-- Procedures of the web service clients: configuration parameters, the settings of the control server
-- client, the connection data of outside services, and the readers of JSON replies (handed in as the
-- Base64 of their 8-bit text).
IF OBJECT_ID(N'dbo.prsys_getParametrFrom_configsettings') IS NOT NULL
    DROP PROCEDURE dbo.prsys_getParametrFrom_configsettings
GO
CREATE PROCEDURE dbo.prsys_getParametrFrom_configsettings
    @idmenu_parametr uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT value_parametr FROM dbo.cfg_menuparametrs_configsettings WHERE idmenu_parametr = @idmenu_parametr;
END
GO
IF OBJECT_ID(N'dbo.fnsys_admin_configData') IS NOT NULL
    DROP FUNCTION dbo.fnsys_admin_configData
GO
CREATE FUNCTION dbo.fnsys_admin_configData (@idParametr uniqueidentifier)
RETURNS nvarchar(max)
AS
BEGIN
    RETURN (SELECT value_parametr FROM dbo.cfg_menuparametrs_configsettings WHERE idmenu_parametr = @idParametr);
END
GO
-- The control server's address, key and user id are the configuration parameters
-- {1F0C9A10-5E2B-4C61-9D3A-7B8E00000001}, ...02 and ...03.
IF OBJECT_ID(N'dbo.prsys_admin_load_SettingsForControlServer') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_load_SettingsForControlServer
GO
CREATE PROCEDURE dbo.prsys_admin_load_SettingsForControlServer
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.cfg_menuparametrs_configsettings
               WHERE idmenu_parametr = '1F0C9A10-5E2B-4C61-9D3A-7B8E00000001')
        SELECT dbo.fnsys_admin_configData('1F0C9A10-5E2B-4C61-9D3A-7B8E00000001') AS http_server_control,
               dbo.fnsys_admin_configData('1F0C9A10-5E2B-4C61-9D3A-7B8E00000002') AS http_server_control_apikey,
               dbo.fnsys_admin_configData('1F0C9A10-5E2B-4C61-9D3A-7B8E00000003') AS http_server_control_userid;
END
GO
IF OBJECT_ID(N'dbo.prsys_whatsApp_getConnectionData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_whatsApp_getConnectionData
GO
CREATE PROCEDURE dbo.prsys_whatsApp_getConnectionData
AS
BEGIN
    SET NOCOUNT ON;
    SELECT UrlApi, ApiKey FROM dbo.sys_service_connections WHERE service_code = 'whatsapp';
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_sbp_getConnectionData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_sbp_getConnectionData
GO
CREATE PROCEDURE dbo.prsys_kiosk_sbp_getConnectionData
AS
BEGIN
    SET NOCOUNT ON;
    SELECT UrlApi, ApiKey FROM dbo.sys_service_connections WHERE service_code = 'kiosk_sbp';
END
GO
IF OBJECT_ID(N'dbo.prsys_kiosk_weblink_getConnectionData') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kiosk_weblink_getConnectionData
GO
CREATE PROCEDURE dbo.prsys_kiosk_weblink_getConnectionData
AS
BEGIN
    SET NOCOUNT ON;
    SELECT UrlApi, ApiKey FROM dbo.sys_service_connections WHERE service_code = 'kiosk_weblink';
END
GO
-- ErrCode of a JSON-RPC reply: the code of its "error" member, 200 with a "result", 400 for a JSON
-- text with neither; NULL for a text that is not JSON.
IF OBJECT_ID(N'dbo.prsys_ctlServer_parserErrorDataFromJSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_ctlServer_parserErrorDataFromJSON
GO
CREATE PROCEDURE dbo.prsys_ctlServer_parserErrorDataFromJSON
    @idPath nvarchar(250),
    @jetApi_JSON_base64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) = CAST(CAST(dbo.fn_base64_decode(@jetApi_JSON_base64) AS varchar(max)) AS nvarchar(max));
    IF @json IS NULL OR ISJSON(@json) = 0
    BEGIN
        SELECT CAST(NULL AS int) AS ErrCode, CAST(NULL AS nvarchar(250)) AS ErrText, @idPath AS idPath;
        RETURN;
    END
    DECLARE @code nvarchar(50) = JSON_VALUE(@json, '$.error.code');
    IF @code IS NOT NULL
        SELECT CAST(@code AS int) AS ErrCode, JSON_VALUE(@json, '$.error.message') AS ErrText, @idPath AS idPath;
    ELSE IF JSON_QUERY(@json, '$.result') IS NOT NULL OR JSON_VALUE(@json, '$.result') IS NOT NULL
        SELECT 200 AS ErrCode, CAST(NULL AS nvarchar(250)) AS ErrText, @idPath AS idPath;
    ELSE
        SELECT 400 AS ErrCode, CAST(NULL AS nvarchar(250)) AS ErrText, @idPath AS idPath;
END
GO
-- The link id of a reply of "/link" or "/doclink": ErrCode 200 and res = the "result" (a text, or the
-- member "id" of an object); the error's code otherwise.
IF OBJECT_ID(N'dbo.prsys_Doclink_readDataFromJSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_Doclink_readDataFromJSON
GO
CREATE PROCEDURE dbo.prsys_Doclink_readDataFromJSON
    @idPath int,
    @json_base64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) = CAST(CAST(dbo.fn_base64_decode(@json_base64) AS varchar(max)) AS nvarchar(max));
    IF @json IS NULL OR ISJSON(@json) = 0
    BEGIN
        SELECT -100 AS ErrCode, CAST(NULL AS nvarchar(250)) AS res;
        RETURN;
    END
    DECLARE @res nvarchar(250) = COALESCE(JSON_VALUE(@json, '$.result.id'), JSON_VALUE(@json, '$.result'));
    IF @res IS NOT NULL
        SELECT 200 AS ErrCode, @res AS res;
    ELSE
        SELECT COALESCE(CAST(JSON_VALUE(@json, '$.error.code') AS int), 400) AS ErrCode,
               CAST(NULL AS nvarchar(250)) AS res;
END
GO
-- The result set of a reply of the bill requests: "bills.details" gives SumBill, bills (the JSON array),
-- lsrest, isimprest and imprest of its "result"; "bills.prepay" gives idlink; any other method the
-- members of its "result" as key, value and type rows.
IF OBJECT_ID(N'dbo.prsys_universal_readDataFromJSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_universal_readDataFromJSON
GO
CREATE PROCEDURE dbo.prsys_universal_readDataFromJSON
    @methodName nvarchar(150),
    @uniJSON nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) = CAST(CAST(dbo.fn_base64_decode(@uniJSON) AS varchar(max)) AS nvarchar(max));
    IF @json IS NULL OR ISJSON(@json) = 0
        SET @json = N'{}';
    IF @methodName = N'bills.details'
        SELECT CAST(JSON_VALUE(@json, '$.result.SumBill') AS money) AS SumBill,
               JSON_QUERY(@json, '$.result.bills') AS bills,
               CAST(JSON_VALUE(@json, '$.result.lsrest') AS money) AS lsrest,
               CAST(JSON_VALUE(@json, '$.result.isimprest') AS int) AS isimprest,
               CAST(JSON_VALUE(@json, '$.result.imprest') AS money) AS imprest;
    ELSE IF @methodName = N'bills.prepay'
        SELECT JSON_VALUE(@json, '$.result.idlink') AS idlink;
    ELSE
        SELECT [key], [value], [type] FROM OPENJSON(@json, '$.result');
END
GO
-- One row of the SMS journal for the current clinic, stamped with the server's time.
IF OBJECT_ID(N'dbo.pr_InsertSMS_in_Table_mkrt_sms_all') IS NOT NULL
    DROP PROCEDURE dbo.pr_InsertSMS_in_Table_mkrt_sms_all
GO
CREATE PROCEDURE dbo.pr_InsertSMS_in_Table_mkrt_sms_all
    @id_clienta nvarchar(13),
    @TelNom nvarchar(50),
    @IDRAS int,
    @idsms_universal uniqueidentifier,
    @smsid varchar(250),
    @errcode int,
    @descr_err varchar(150),
    @colsmsOfSending int,
    @priceOfSending money,
    @textofsms nvarchar(2000)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.mkrt_sms_all (idsms, idglobal_clinic, id_clienta, TelNom, IDRAS, idsms_universal, smsid, errcode,
                                  descr_err, colsmsOfSending, priceOfSending, textofsms, dt_send)
    VALUES (NEWID(), dbo.getClinicID(), @id_clienta, @TelNom, @IDRAS, @idsms_universal, @smsid, @errcode,
            @descr_err, @colsmsOfSending, @priceOfSending, @textofsms, GETDATE());
END
GO
-- The clinic's bot: its address up to the token and the token.
IF OBJECT_ID(N'dbo.prsys_cf_getParametrsOfBot') IS NOT NULL
    DROP PROCEDURE dbo.prsys_cf_getParametrsOfBot
GO
CREATE PROCEDURE dbo.prsys_cf_getParametrsOfBot
AS
BEGIN
    SET NOCOUNT ON;
    SELECT TOP 1 apiKey, urla FROM dbo.cf_telegram_bot ORDER BY idbot;
END
GO
-- Stores what getMe told about the bot (the reply as the Base64 of its 8-bit text).
IF OBJECT_ID(N'dbo.prsys_telega_AboutBot') IS NOT NULL
    DROP PROCEDURE dbo.prsys_telega_AboutBot
GO
CREATE PROCEDURE dbo.prsys_telega_AboutBot
    @json_In_base64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) = CAST(CAST(dbo.fn_base64_decode(@json_In_base64) AS varchar(max)) AS nvarchar(max));
    IF @json IS NULL OR ISJSON(@json) = 0 OR JSON_VALUE(@json, '$.ok') <> 'true'
        RETURN;
    DECLARE @idbot int = (SELECT MIN(idbot) FROM dbo.cf_telegram_bot);
    UPDATE dbo.cf_telegram_bot
    SET bot_id = CAST(JSON_VALUE(@json, '$.result.id') AS bigint),
        bot_username = JSON_VALUE(@json, '$.result.username'),
        bot_first_name = JSON_VALUE(@json, '$.result.first_name'),
        dt_checked = GETDATE()
    WHERE idbot = @idbot;
END
GO
-- The client's name as the mail frame lists it, and the client of a card.
IF OBJECT_ID(N'dbo.fn_getClientFio') IS NOT NULL
    DROP FUNCTION dbo.fn_getClientFio
GO
CREATE FUNCTION dbo.fn_getClientFio (@idClient varchar(13))
RETURNS nvarchar(150)
AS
BEGIN
    RETURN (SELECT FAMIL FROM dbo.Clients WHERE ID_Client = @idClient);
END
GO
IF OBJECT_ID(N'dbo.fn_getClientID') IS NOT NULL
    DROP FUNCTION dbo.fn_getClientID
GO
CREATE FUNCTION dbo.fn_getClientID (@idKart varchar(13))
RETURNS varchar(13)
AS
BEGIN
    RETURN (SELECT ID_Client FROM dbo.Pacients WHERE IDKART = @idKart);
END
GO
-- The pages of the reception's web panels, each in its output parameter.
IF OBJECT_ID(N'dbo.prsys_raspis_HTML_SelfDoctorRaspisanie') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspis_HTML_SelfDoctorRaspisanie
GO
CREATE PROCEDURE dbo.prsys_raspis_HTML_SelfDoctorRaspisanie
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @dtBegin datetime,
    @dtEnd datetime,
    @html_code nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @rows nvarchar(max) = N'';
    SELECT @rows = @rows + N'<tr><td>' + CONVERT(nvarchar(20), dtbeg, 104) + N' ' + CONVERT(nvarchar(5), dtbeg, 108) +
                   N'</td><td>' + ISNULL(client_fio, N'') + N'</td><td>' + ISNULL(pet_info, N'') + N'</td></tr>'
    FROM dbo.repl_mkrtu_record_to_priem
    WHERE iddoctor = @idDoctor AND idglobal_clinic = @idglobal_Clinic AND dtbeg >= @dtBegin AND dtbeg <= @dtEnd
    ORDER BY dtbeg;
    SET @html_code = N'<!DOCTYPE html><html><head><meta charset="utf-8"><title>Мои записи на прием</title></head><body>'
        + N'<h3>Мои записи на прием</h3><table>' + @rows + N'</table></body></html>';
END
GO
IF OBJECT_ID(N'dbo.prsys_html_WhatsAppServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_html_WhatsAppServices
GO
CREATE PROCEDURE dbo.prsys_html_WhatsAppServices
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @htmlCode nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @url nvarchar(500) = (SELECT UrlApi FROM dbo.sys_service_connections WHERE service_code = 'whatsapp');
    SET @htmlCode = N'<!DOCTYPE html><html><head><meta charset="utf-8"><title>WhatsApp Сервис</title></head><body>'
        + N'<h3>WhatsApp Сервис</h3><p>' + CASE WHEN @url IS NULL THEN N'Сервис не подключен' ELSE N'Сервис подключен' END
        + N'</p></body></html>';
END
GO
IF OBJECT_ID(N'dbo.prsys_html_telegram_Avtorization') IS NOT NULL
    DROP PROCEDURE dbo.prsys_html_telegram_Avtorization
GO
CREATE PROCEDURE dbo.prsys_html_telegram_Avtorization
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @htmlCode nvarchar(max) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @bot nvarchar(100) = (SELECT TOP 1 bot_username FROM dbo.cf_telegram_bot ORDER BY idbot);
    SET @htmlCode = N'<!DOCTYPE html><html><head><meta charset="utf-8"><title>Telegram Авторизация</title></head><body>'
        + N'<h3>Telegram Авторизация</h3><p>Код врача: ' + CAST(@idDoctor AS nvarchar(20)) + N'</p><p>Бот: @'
        + ISNULL(@bot, N'-') + N'</p></body></html>';
END
GO
