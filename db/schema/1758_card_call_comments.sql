-- The comments that call-centre operators leave about a client.
IF OBJECT_ID(N'dbo.cfg_call_recordquestions') IS NULL
    CREATE TABLE dbo.cfg_call_recordquestions (
        idcallrec uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic_client uniqueidentifier NULL,
        id_client nvarchar(50) NULL,
        idglobal_clinic_record uniqueidentifier NULL,
        id_avtor_record int NULL,
        dtput datetime NULL,
        dtcallrecord datetime NULL,
        txt_tema_record nvarchar(250) NULL,
        text_record nvarchar(max) NULL
    )
GO
