-- The waiting list: a card put on it (kindPut: how it came, 1 by the reception), with its document, the
-- reason of the visit and the specialist; taken off (isdell) when the client is seen or by the reception.
IF OBJECT_ID(N'dbo.repl_wait_sheet') IS NULL
    CREATE TABLE dbo.repl_wait_sheet (
        idglobal_Clinic uniqueidentifier NOT NULL,
        docum_code nvarchar(50) NOT NULL,
        idKart varchar(13) NOT NULL,
        kindPut int NULL,
        dtput datetime NULL,
        Prichina nvarchar(250) NULL,
        Spetial nvarchar(150) NULL,
        isdell bit NULL,
        userdell nvarchar(50) NULL,
        PRIMARY KEY (docum_code, idglobal_Clinic)
    )
GO
-- The status of a record's client on the day: 1 came, 2 did not come.
IF COL_LENGTH(N'dbo.repl_mkrtu_record_to_priem', N'waitStatus') IS NULL
    ALTER TABLE dbo.repl_mkrtu_record_to_priem ADD waitStatus int NULL
GO
