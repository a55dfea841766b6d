-- Procedures and functions over one record to reception: the statuses, the client's message, the state
-- changes of the reception desk, the crossing and working-time checks, the doctor's and the subscribers'
-- notifications, the search of a caller by phone, the messages of a record and the client look-ups.

-- The client's phones (the mobile one).
IF OBJECT_ID(N'dbo.fn_getphones') IS NOT NULL
    DROP FUNCTION dbo.fn_getphones
GO
CREATE FUNCTION dbo.fn_getphones (@idClient varchar(13))
RETURNS nvarchar(150)
AS
BEGIN
    RETURN (SELECT ISNULL(tel_sot, N'') FROM dbo.Clients WHERE ID_Client = @idClient);
END
GO
IF OBJECT_ID(N'dbo.fn_getClientPhones') IS NOT NULL
    DROP FUNCTION dbo.fn_getClientPhones
GO
CREATE FUNCTION dbo.fn_getClientPhones (@idClient varchar(13))
RETURNS nvarchar(150)
AS
BEGIN
    RETURN dbo.fn_getphones(@idClient);
END
GO
IF OBJECT_ID(N'dbo.fn_getadress') IS NOT NULL
    DROP FUNCTION dbo.fn_getadress
GO
CREATE FUNCTION dbo.fn_getadress (@idClient varchar(13))
RETURNS nvarchar(1000)
AS
BEGIN
    RETURN (SELECT ISNULL(adress_full, ISNULL(Adress, N'')) FROM dbo.Clients WHERE ID_Client = @idClient);
END
GO
IF OBJECT_ID(N'dbo.prsys_sp_statusrecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sp_statusrecord
GO
CREATE PROCEDURE dbo.prsys_sp_statusrecord
AS
BEGIN
    SET NOCOUNT ON;
    SELECT id_recordstatus, name_recordstatus FROM dbo.sp_statusrecord ORDER BY name_recordstatus;
END
GO
-- The reception desk's marks: the client came (11), the client did not come (32). Each status change
-- answers the record's new state (the desktop module opens it as a result set).
-- The reception desk's state of a record with its history row; the record's new state as the answer.
IF OBJECT_ID(N'dbo.prsys_waitSheet_SetState') IS NOT NULL
    DROP PROCEDURE dbo.prsys_waitSheet_SetState
GO
CREATE PROCEDURE dbo.prsys_waitSheet_SetState
    @idRecord uniqueidentifier,
    @codestatus int,
    @NameSost nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier = (SELECT TOP 1 idglobal_clinic FROM dbo.repl_mkrtu_record_to_priem
                                        WHERE idrrr = @idRecord);
    UPDATE dbo.repl_mkrtu_record_to_priem SET codestatus = @codestatus, dtsynchr = getdate() WHERE idrrr = @idRecord;
    IF @clinic IS NOT NULL
        EXEC dbo.prsys_rasp_AddHistoryOfRecord @idRecord, @clinic, @NameSost, @NameSost;
    SELECT idrrr, idglobal_clinic, codestatus, id_recordstatus FROM dbo.vsh_repl_mkrtu_record_to_priem
    WHERE idrrr = @idRecord;
END
GO
IF OBJECT_ID(N'dbo.prsys_waitSheet_ClientCome') IS NOT NULL
    DROP PROCEDURE dbo.prsys_waitSheet_ClientCome
GO
CREATE PROCEDURE dbo.prsys_waitSheet_ClientCome
    @idRecord uniqueidentifier
AS
    EXEC dbo.prsys_waitSheet_SetState @idRecord, 11, N'Клиент пришел';
GO
IF OBJECT_ID(N'dbo.prsys_waitSheet_ClientNonCome') IS NOT NULL
    DROP PROCEDURE dbo.prsys_waitSheet_ClientNonCome
GO
CREATE PROCEDURE dbo.prsys_waitSheet_ClientNonCome
    @idRecord uniqueidentifier
AS
    EXEC dbo.prsys_waitSheet_SetState @idRecord, 32, N'Клиент не пришел';
GO
-- Confirmed by the client (the operator and his clinic are the caller's; the history keeps the record's).
IF OBJECT_ID(N'dbo.prsys_raspisanie_ChangeSostRecordToConferm') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspisanie_ChangeSostRecordToConferm
GO
CREATE PROCEDURE dbo.prsys_raspisanie_ChangeSostRecordToConferm
    @self_idRecord uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idOperator int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier = (SELECT TOP 1 idglobal_clinic FROM dbo.repl_mkrtu_record_to_priem
                                        WHERE idrrr = @self_idRecord);
    UPDATE dbo.repl_mkrtu_record_to_priem
    SET id_recordstatus = 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE', codestatus = NULL, dtsynchr = getdate()
    WHERE idrrr = @self_idRecord;
    IF @clinic IS NOT NULL
        EXEC dbo.prsys_rasp_AddHistoryOfRecord @self_idRecord, @clinic, N'Запись подтверждена клиентом',
            N'Запись подтверждена клиентом';
    SELECT idrrr, idglobal_clinic, codestatus, id_recordstatus FROM dbo.vsh_repl_mkrtu_record_to_priem
    WHERE idrrr = @self_idRecord;
END
GO
-- Another record of the doctor in the clinic meets the interval (both ends included; the caller narrows
-- the interval by 3 seconds at each end, so that records that only touch do not cross).
IF OBJECT_ID(N'dbo.prsys_raspisanie_CheckCrossTime') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspisanie_CheckCrossTime
GO
CREATE PROCEDURE dbo.prsys_raspisanie_CheckCrossTime
    @self_idRecord uniqueidentifier,
    @idglobal_Clinic uniqueidentifier,
    @idDoctor int,
    @dtReg1_beg datetime,
    @dtReg1_end datetime,
    @isCross bit OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @isCross = 0;
    IF EXISTS (SELECT 1 FROM dbo.repl_mkrtu_record_to_priem
               WHERE idrrr <> @self_idRecord AND idglobal_clinic = @idglobal_Clinic AND iddoctor = @idDoctor
                 AND dtbeg <= @dtReg1_end AND dtend >= @dtReg1_beg)
        SET @isCross = 1;
END
GO
-- One working-time interval of the doctor in the clinic holds the whole interval.
IF OBJECT_ID(N'dbo.prsys_raspisanie_CheckWorkTimeofDoctorForRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_raspisanie_CheckWorkTimeofDoctorForRecord
GO
CREATE PROCEDURE dbo.prsys_raspisanie_CheckWorkTimeofDoctorForRecord
    @idglobal_clinic uniqueidentifier,
    @idDoctor int,
    @dtbeg datetime,
    @dtend datetime,
    @isWorkTimeDoctor bit OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SET @isWorkTimeDoctor = 0;
    IF EXISTS (SELECT 1 FROM dbo.repl_AAV_LISTGWORK
               WHERE idglobal_Clinic = @idglobal_clinic AND IDDoctor = @idDoctor AND DTBeg <= @dtbeg
                 AND DTEnd >= @dtend)
        SET @isWorkTimeDoctor = 1;
END
GO
-- The text about a record for its doctor (operation 1 new, 2 changed, 3 deleted), his mobile number and
-- his Telegram user. @ErrorCode: 0 ready, 1 no such record, 100 the doctor has no mobile number.
IF OBJECT_ID(N'dbo.prsys_sms_raspisanie_SendToDoctor') IS NOT NULL
    DROP PROCEDURE dbo.prsys_sms_raspisanie_SendToDoctor
GO
CREATE PROCEDURE dbo.prsys_sms_raspisanie_SendToDoctor
    @idOperation int,
    @idRecord uniqueidentifier,
    @ErrorCode int OUTPUT,
    @Mobnomber nvarchar(50) OUTPUT,
    @textSend nvarchar(max) OUTPUT,
    @isHaveTelega bit OUTPUT,
    @idTelegrammUser nvarchar(150) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @iddoctor int;
    DECLARE @clinic uniqueidentifier;
    DECLARE @dtbeg datetime;
    DECLARE @fio nvarchar(250);
    DECLARE @pet nvarchar(250);
    SET @ErrorCode = 1;
    SET @isHaveTelega = 0;
    SELECT TOP 1 @iddoctor = iddoctor, @clinic = idglobal_clinic, @dtbeg = dtbeg, @fio = client_fio, @pet = pet_info
    FROM dbo.repl_mkrtu_record_to_priem WHERE idrrr = @idRecord;
    IF @iddoctor IS NULL
        RETURN;
    SELECT TOP 1 @Mobnomber = NULLIF(MobPhone, N''), @idTelegrammUser = NULLIF(idTelegrammUser, N'')
    FROM dbo.repl_mkuser WHERE IDDoctor = @iddoctor AND idglobal_clinic = @clinic;
    IF @idTelegrammUser IS NOT NULL
        SET @isHaveTelega = 1;
    SET @textSend = CASE @idOperation WHEN 1 THEN N'Новая запись на прием: ' WHEN 3 THEN N'Отменена запись на прием: '
                                      ELSE N'Изменена запись на прием: ' END
        + CONVERT(nvarchar(10), @dtbeg, 104) + N' ' + LEFT(CONVERT(nvarchar(8), @dtbeg, 108), 5) + N', '
        + ISNULL(@fio, N'') + N', ' + ISNULL(@pet, N'');
    IF @Mobnomber IS NULL
    BEGIN
        SET @ErrorCode = 100;
        RETURN;
    END;
    SET @ErrorCode = 0;
END
GO
-- Every active subscriber of the record's clinic gets the doctor's text in the Telegram outbox.
IF OBJECT_ID(N'dbo.prsys_telegram_raspisanie_SendMessagesSubscribers') IS NOT NULL
    DROP PROCEDURE dbo.prsys_telegram_raspisanie_SendMessagesSubscribers
GO
CREATE PROCEDURE dbo.prsys_telegram_raspisanie_SendMessagesSubscribers
    @idOperation int,
    @idRecord uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @ErrorCode int;
    DECLARE @phone nvarchar(50);
    DECLARE @text nvarchar(max);
    DECLARE @hasTelega bit;
    DECLARE @tgUser nvarchar(150);
    EXEC dbo.prsys_sms_raspisanie_SendToDoctor @idOperation, @idRecord, @ErrorCode OUTPUT, @phone OUTPUT,
        @text OUTPUT, @hasTelega OUTPUT, @tgUser OUTPUT;
    IF @text IS NULL
        RETURN;
    INSERT INTO dbo.mkrt_telegram_outbox (idMessage, chat_id, idrrr, idOperation, txtMessage, dtMessage, dtSent)
    SELECT newid(), s.chat_id, @idRecord, @idOperation, @text, getdate(), NULL
    FROM dbo.mkrt_telegram_subscribers s
    WHERE s.isActive = 1
      AND s.idglobal_clinic IN (SELECT idglobal_clinic FROM dbo.repl_mkrtu_record_to_priem WHERE idrrr = @idRecord);
END
GO
-- Queues the message to the client of a record (kind 1 new, 11 moved to another doctor, 3 deleted).
-- @ErrCode: 0 queued, 1 no such record, 2 the record has no phone.
IF OBJECT_ID(N'dbo.prsys_SaveMessageInTable_mkkvo_messages') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SaveMessageInTable_mkkvo_messages
GO
CREATE PROCEDURE dbo.prsys_SaveMessageInTable_mkkvo_messages
    @idglobal_Clinic uniqueidentifier,
    @idrrr uniqueidentifier,
    @idKindMessage int,
    @ErrCode int OUTPUT,
    @idMessage uniqueidentifier OUTPUT,
    @MessageText nvarchar(max) OUTPUT,
    @Phone nvarchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @iddoctor int;
    DECLARE @clinic uniqueidentifier;
    DECLARE @dtbeg datetime;
    DECLARE @doctor nvarchar(150);
    DECLARE @clinicName nvarchar(150);
    SET @ErrCode = 1;
    SELECT TOP 1 @iddoctor = iddoctor, @clinic = idglobal_clinic, @dtbeg = dtbeg, @Phone = NULLIF(client_phone, N'')
    FROM dbo.repl_mkrtu_record_to_priem WHERE idrrr = @idrrr;
    IF @clinic IS NULL
        RETURN;
    IF @Phone IS NULL
    BEGIN
        SET @ErrCode = 2;
        RETURN;
    END;
    SELECT TOP 1 @doctor = NameDoc FROM dbo.repl_mkuser WHERE IDDoctor = @iddoctor AND idglobal_clinic = @clinic;
    SELECT TOP 1 @clinicName = namefilial FROM dbo.repl_listfilials WHERE idglobal_Clinic = @clinic;
    SET @MessageText = CASE @idKindMessage
                           WHEN 3 THEN N'Ваша запись на прием ' + CONVERT(nvarchar(10), @dtbeg, 104) + N' в '
                                       + LEFT(CONVERT(nvarchar(8), @dtbeg, 108), 5) + N' отменена.'
                           WHEN 11 THEN N'Ваша запись перенесена: ' + CONVERT(nvarchar(10), @dtbeg, 104) + N' в '
                                        + LEFT(CONVERT(nvarchar(8), @dtbeg, 108), 5) + N', врач ' + ISNULL(@doctor, N'')
                                        + N'.'
                           ELSE N'Вы записаны на прием ' + CONVERT(nvarchar(10), @dtbeg, 104) + N' в '
                                + LEFT(CONVERT(nvarchar(8), @dtbeg, 108), 5) + N', врач ' + ISNULL(@doctor, N'') + N'.'
                       END + ISNULL(N' ' + @clinicName, N'');
    SET @idMessage = newid();
    INSERT INTO dbo.mkkvo_messages (idMessage, idglobal_clinic, idrrr, idKindMessage, dtMessage, Phone, txtMessage,
                                    idMessSystem)
    VALUES (@idMessage, ISNULL(@idglobal_Clinic, @clinic), @idrrr, @idKindMessage, getdate(), @Phone, @MessageText,
            N'WhatsApp');
    SET @ErrCode = 0;
END
GO
IF OBJECT_ID(N'dbo.prsys_LoadListMessagesOfRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_LoadListMessagesOfRecord
GO
CREATE PROCEDURE dbo.prsys_LoadListMessagesOfRecord
    @idrec uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dtMessage, Phone, txtMessage, idMessSystem, idKindMessage, idMessage
    FROM dbo.mkkvo_messages WHERE idrrr = @idrec ORDER BY dtMessage;
END
GO
-- The cards whose client has the phone (blanks, "-", "(", ")" and "+" ignored on both sides), with the
-- client, the address, the animal and the clinic of this database.
IF OBJECT_ID(N'dbo.prsys_findform_findByPhone') IS NOT NULL
    DROP PROCEDURE dbo.prsys_findform_findByPhone
GO
CREATE PROCEDURE dbo.prsys_findform_findByPhone
    @Phone nvarchar(150)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @digits nvarchar(150) = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(ISNULL(@Phone, N''), N' ', N''), N'-', N''),
                                                            N'(', N''), N')', N''), N'+', N'');
    DECLARE @clinic uniqueidentifier = dbo.getClinicID();
    SELECT dbo.fn_getphones(c.ID_Client) AS client_phone, c.FAMIL AS client_fio, dbo.fn_getadress(c.ID_Client) AS adress_full,
           p.IDKART AS idKart, dbo.fn_getPETInfo(p.IDKART) AS pet_info, f.namefilial, @clinic AS idglobal_Clinic
    FROM dbo.Clients c
    INNER JOIN dbo.Pacients p ON p.ID_Client = c.ID_Client
    LEFT JOIN dbo.repl_listfilials f ON f.idglobal_Clinic = @clinic
    WHERE @digits <> N''
      AND REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(ISNULL(c.tel_sot, N''), N' ', N''), N'-', N''), N'(', N''), N')', N''),
                  N'+', N'') LIKE N'%' + @digits + N'%'
    ORDER BY c.FAMIL, p.IDKART;
END
GO
