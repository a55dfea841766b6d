-- The templates of SMS messages.
IF OBJECT_ID(N'dbo.cfg_sms_shablones') IS NULL
    CREATE TABLE dbo.cfg_sms_shablones (
        id_sms_shablone uniqueidentifier NOT NULL PRIMARY KEY,
        name_sms_shablone nvarchar(250) NULL,
        text_sms_shablone nvarchar(2000) NULL
    )
GO
