-- The call-centre operators' comments about a client: the list with the author's name, and the row
-- procedures of the table (insert, update, delete).
IF OBJECT_ID(N'dbo.pr_select_v01_cfg_call_recordquestions') IS NOT NULL
    DROP PROCEDURE dbo.pr_select_v01_cfg_call_recordquestions
GO
CREATE PROCEDURE dbo.pr_select_v01_cfg_call_recordquestions @id_client nvarchar(50), @idglobal_clinic uniqueidentifier
AS
    SELECT R.idcallrec, R.dtcallrecord, R.txt_tema_record, R.text_record,
           (SELECT TOP 1 U.NameDoc FROM dbo.repl_mkuser U
            WHERE U.IDDoctor = R.id_avtor_record AND U.idglobal_clinic = R.idglobal_clinic_record) AS avtor
    FROM dbo.cfg_call_recordquestions R
    WHERE R.id_client = @id_client AND R.idglobal_clinic_client = @idglobal_clinic
    ORDER BY R.dtcallrecord DESC
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_ins_cfg_call_recordquestions') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_ins_cfg_call_recordquestions
GO
CREATE PROCEDURE dbo.pr_cl_tab_ins_cfg_call_recordquestions
    @idcallrec uniqueidentifier,
    @idglobal_clinic_client uniqueidentifier,
    @id_client nvarchar(50),
    @idglobal_clinic_record uniqueidentifier,
    @id_avtor_record int,
    @dtput datetime,
    @dtcallrecord datetime,
    @txt_tema_record nvarchar(250),
    @text_record nvarchar(max)
AS
    INSERT INTO dbo.cfg_call_recordquestions (idcallrec, idglobal_clinic_client, id_client, idglobal_clinic_record,
        id_avtor_record, dtput, dtcallrecord, txt_tema_record, text_record)
    VALUES (@idcallrec, @idglobal_clinic_client, @id_client, @idglobal_clinic_record, @id_avtor_record, @dtput,
        @dtcallrecord, @txt_tema_record, @text_record)
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_upd_cfg_call_recordquestions') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_upd_cfg_call_recordquestions
GO
CREATE PROCEDURE dbo.pr_cl_tab_upd_cfg_call_recordquestions
    @idcallrec uniqueidentifier,
    @idglobal_clinic_client uniqueidentifier,
    @id_client nvarchar(50),
    @idglobal_clinic_record uniqueidentifier,
    @id_avtor_record int,
    @dtput datetime,
    @dtcallrecord datetime,
    @txt_tema_record nvarchar(250),
    @text_record nvarchar(max)
AS
    UPDATE dbo.cfg_call_recordquestions SET idglobal_clinic_client = @idglobal_clinic_client, id_client = @id_client,
        idglobal_clinic_record = @idglobal_clinic_record, id_avtor_record = @id_avtor_record, dtput = @dtput,
        dtcallrecord = @dtcallrecord, txt_tema_record = @txt_tema_record, text_record = @text_record
    WHERE idcallrec = @idcallrec
GO
IF OBJECT_ID(N'dbo.pr_cl_tab_del_cfg_call_recordquestions') IS NOT NULL
    DROP PROCEDURE dbo.pr_cl_tab_del_cfg_call_recordquestions
GO
CREATE PROCEDURE dbo.pr_cl_tab_del_cfg_call_recordquestions @idcallrec uniqueidentifier
AS
    DELETE FROM dbo.cfg_call_recordquestions WHERE idcallrec = @idcallrec
GO
