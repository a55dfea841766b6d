-- Notes of a doctor's day, the change history of the records to reception and the default flag of the
-- working-time categories.

-- A note of a day: free text of one doctor on one day of this clinic. Times keep milliseconds exactly
-- (datetime2(3)): a note at 23:59:56.999 must stay before the end of the listed day, which datetime
-- would round to 23:59:57.000.
IF OBJECT_ID(N'dbo.mkrtu_notes') IS NULL
    CREATE TABLE dbo.mkrtu_notes (
        idr uniqueidentifier NOT NULL PRIMARY KEY,
        dt datetime2(3) NULL,
        IDDoctor int NULL,
        txt nvarchar(max) NULL
    )
GO
-- Every change of a record to reception, one row per change: what was done (NameSost), when, by which
-- operator, and the record as it stood after the change. There are no triggers: whoever changes a record
-- (the status procedures, the fixtures) adds the row, best through dbo.prsys_rasp_AddHistoryOfRecord.
IF OBJECT_ID(N'dbo.repl_mkrtu_record_history') IS NULL
    CREATE TABLE dbo.repl_mkrtu_record_history (
        idhist uniqueidentifier NOT NULL PRIMARY KEY,
        idrrr uniqueidentifier NOT NULL,
        idglobal_clinic uniqueidentifier NOT NULL,
        dtChangeSost datetime NOT NULL,
        NameSost nvarchar(50) NOT NULL,
        idoperator int NULL,
        id_operator_global_clinic uniqueidentifier NULL,
        iddoctor int NULL,
        dtbeg datetime NULL,
        dtend datetime NULL,
        client_fio nvarchar(250) NULL,
        client_phone nvarchar(50) NULL,
        pet_info nvarchar(250) NULL,
        id_recordstatus uniqueidentifier NULL,
        name_recordstatus nvarchar(100) NULL
    )
GO
-- The category that new working time takes when the user picks none.
IF COL_LENGTH('dbo.cfg_CategorRSP', 'isDef') IS NULL
    ALTER TABLE dbo.cfg_CategorRSP ADD isDef bit NULL
GO
