-- Records to reception: the columns the record panel adds to the record table (the note and the stored
-- state code), the record statuses, the messages queued for the clients of the records, the doctors'
-- mobile numbers and Telegram users, and the Telegram subscribers of a clinic with their
-- outgoing messages.

-- The record's note (memo of the panel) and its state code: NULL until the reception desk marks the
-- client as come (11), received (31) or not come (32); the views derive 1 and 2 from the status.
IF COL_LENGTH('dbo.repl_mkrtu_record_to_priem', 'primRecord') IS NULL
    ALTER TABLE dbo.repl_mkrtu_record_to_priem ADD primRecord nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.repl_mkrtu_record_to_priem', 'codestatus') IS NULL
    ALTER TABLE dbo.repl_mkrtu_record_to_priem ADD codestatus int NULL
GO
-- The statuses of a record (prsys_sp_statusrecord lists them).
IF OBJECT_ID(N'dbo.sp_statusrecord') IS NULL
    CREATE TABLE dbo.sp_statusrecord (
        id_recordstatus uniqueidentifier NOT NULL PRIMARY KEY,
        name_recordstatus nvarchar(100) NOT NULL
    )
GO
-- Messages to the clients of records (kind 1 new record, 11 moved to another doctor, 3 deleted), queued by
-- prsys_SaveMessageInTable_mkkvo_messages and sent by the desktop module through the messenger gateway.
IF OBJECT_ID(N'dbo.mkkvo_messages') IS NULL
    CREATE TABLE dbo.mkkvo_messages (
        idMessage uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        idrrr uniqueidentifier NOT NULL,
        idKindMessage int NOT NULL,
        dtMessage datetime NOT NULL,
        Phone nvarchar(50) NULL,
        txtMessage nvarchar(max) NULL,
        idMessSystem nvarchar(50) NULL
    )
GO
-- The doctor's mobile number (SMS about the records) and Telegram user (messages about the records).
IF COL_LENGTH('dbo.repl_mkuser', 'MobPhone') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD MobPhone nvarchar(50) NULL
GO
IF COL_LENGTH('dbo.repl_mkuser', 'idTelegrammUser') IS NULL
    ALTER TABLE dbo.repl_mkuser ADD idTelegrammUser nvarchar(150) NULL
GO
-- Telegram chats of a clinic told of every change of its records, and the messages queued for them (the
-- Telegram service sends the rows whose dtSent is NULL).
IF OBJECT_ID(N'dbo.mkrt_telegram_subscribers') IS NULL
    CREATE TABLE dbo.mkrt_telegram_subscribers (
        idSubscriber uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        chat_id nvarchar(150) NOT NULL,
        isActive bit NOT NULL
    )
GO
IF OBJECT_ID(N'dbo.mkrt_telegram_outbox') IS NULL
    CREATE TABLE dbo.mkrt_telegram_outbox (
        idMessage uniqueidentifier NOT NULL PRIMARY KEY,
        chat_id nvarchar(150) NOT NULL,
        idrrr uniqueidentifier NULL,
        idOperation int NULL,
        txtMessage nvarchar(max) NULL,
        dtMessage datetime NOT NULL,
        dtSent datetime NULL
    )
GO
