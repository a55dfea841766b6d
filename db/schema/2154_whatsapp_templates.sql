-- The texts of the clinic's WhatsApp messages: one template per kind of action.
IF OBJECT_ID(N'dbo.tmp_whatsShablones') IS NULL
    CREATE TABLE dbo.tmp_whatsShablones (
        idKindDo int NOT NULL PRIMARY KEY,
        NameKindDo nvarchar(100) NULL,
        txtWhatsAppShablone nvarchar(max) NULL
    )
GO
