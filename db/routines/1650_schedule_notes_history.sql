-- Notes of the clinics, the working time of this clinic and the record lists and histories.

-- The notes as the clinics' common copy: this database holds its own clinic's notes.
IF OBJECT_ID(N'dbo.repl_mkrtu_notes') IS NOT NULL
    DROP VIEW dbo.repl_mkrtu_notes
GO
CREATE VIEW dbo.repl_mkrtu_notes
AS
SELECT idr, dt, IDDoctor, txt, dbo.getClinicID() AS idglobal_clinic
FROM dbo.mkrtu_notes
GO
-- Working time of this clinic's doctors (the intervals of every clinic are in repl_AAV_LISTGWORK and
-- repl_VAV_LISTGWORK).
IF OBJECT_ID(N'dbo.AAV_LISTGWORK') IS NOT NULL
    DROP VIEW dbo.AAV_LISTGWORK
GO
CREATE VIEW dbo.AAV_LISTGWORK
AS
SELECT idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd, idCategorRSP, KindPriema, Prim
FROM dbo.repl_AAV_LISTGWORK
WHERE idglobal_Clinic = dbo.getClinicID()
GO
IF OBJECT_ID(N'dbo.VAV_LISTGWORK') IS NOT NULL
    DROP VIEW dbo.VAV_LISTGWORK
GO
CREATE VIEW dbo.VAV_LISTGWORK
AS
SELECT idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd, idCategorRSP, KindPriema, Prim
FROM dbo.repl_VAV_LISTGWORK
WHERE idglobal_Clinic = dbo.getClinicID()
GO
-- Adds the history row of one change of a record: the record as it stands now (a deleted record: pass
-- the row's values before deleting it, or they stay empty), the operator of the record and the time.
IF OBJECT_ID(N'dbo.prsys_rasp_AddHistoryOfRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_AddHistoryOfRecord
GO
CREATE PROCEDURE dbo.prsys_rasp_AddHistoryOfRecord
    @idrrr uniqueidentifier,
    @idglobal_clinic uniqueidentifier,
    @NameSost nvarchar(50),
    @name_recordstatus nvarchar(100) = NULL
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.repl_mkrtu_record_history (idhist, idrrr, idglobal_clinic, dtChangeSost, NameSost, idoperator,
        id_operator_global_clinic, iddoctor, dtbeg, dtend, client_fio, client_phone, pet_info, id_recordstatus,
        name_recordstatus)
    SELECT NEWID(), r.idrrr, r.idglobal_clinic, GETDATE(), @NameSost, r.idoperator, r.id_operator_global_clinic,
           r.iddoctor, r.dtbeg, r.dtend, r.client_fio, r.client_phone, r.pet_info, r.id_recordstatus,
           @name_recordstatus
    FROM dbo.repl_mkrtu_record_to_priem r
    WHERE r.idrrr = @idrrr AND r.idglobal_clinic = @idglobal_clinic;
    IF @@ROWCOUNT = 0
        INSERT INTO dbo.repl_mkrtu_record_history (idhist, idrrr, idglobal_clinic, dtChangeSost, NameSost,
            name_recordstatus)
        VALUES (NEWID(), @idrrr, @idglobal_clinic, GETDATE(), @NameSost, @name_recordstatus);
END
GO
-- Every change of one record, oldest first.
IF OBJECT_ID(N'dbo.prsys_rasp_SeeHistoryOfRecord') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_SeeHistoryOfRecord
GO
CREATE PROCEDURE dbo.prsys_rasp_SeeHistoryOfRecord
    @idRec uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT h.idhist, h.idrrr, h.NameSost, o.NameDoc AS Operator, h.client_fio, h.client_phone, h.pet_info,
           d.NameDoc AS Doctor, h.dtbeg, h.dtend, h.dtChangeSost, h.name_recordstatus
    FROM dbo.repl_mkrtu_record_history h
    LEFT JOIN dbo.repl_mkuser o ON o.ID = h.idoperator AND o.idglobal_clinic = h.id_operator_global_clinic
    LEFT JOIN dbo.repl_mkuser d ON d.IDDoctor = h.iddoctor AND d.idglobal_clinic = h.idglobal_clinic
    WHERE h.idrrr = @idRec
    ORDER BY h.dtChangeSost, h.idhist;
END
GO
-- The records to reception of this clinic beginning within a period, with their last known status.
IF OBJECT_ID(N'dbo.prsys_rasp_SeeAllRecordsByDT') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_SeeAllRecordsByDT
GO
CREATE PROCEDURE dbo.prsys_rasp_SeeAllRecordsByDT
    @dtBeg datetime,
    @dtEnd datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT r.idrrr, o.NameDoc AS Operator, r.client_fio, r.client_phone, r.pet_info, d.NameDoc AS Doctor,
           r.dtbeg, r.dtend, r.dtcreate AS dtCreate, r.dtrec,
           (SELECT TOP 1 h.name_recordstatus FROM dbo.repl_mkrtu_record_history h
            WHERE h.idrrr = r.idrrr AND h.idglobal_clinic = r.idglobal_clinic
            ORDER BY h.dtChangeSost DESC) AS name_recordstatus
    FROM dbo.repl_mkrtu_record_to_priem r
    LEFT JOIN dbo.repl_mkuser o ON o.ID = r.idoperator AND o.idglobal_clinic = r.id_operator_global_clinic
    LEFT JOIN dbo.repl_mkuser d ON d.IDDoctor = r.iddoctor AND d.idglobal_clinic = r.idglobal_clinic
    WHERE r.idglobal_clinic = dbo.getClinicID() AND r.dtbeg BETWEEN @dtBeg AND @dtEnd
    ORDER BY r.dtbeg, d.NameDoc;
END
GO
-- The changes of the records of this clinic made within a period, newest first.
IF OBJECT_ID(N'dbo.prsys_rasp_SeeHistoryOfOperatorsRecords') IS NOT NULL
    DROP PROCEDURE dbo.prsys_rasp_SeeHistoryOfOperatorsRecords
GO
CREATE PROCEDURE dbo.prsys_rasp_SeeHistoryOfOperatorsRecords
    @dtBeg datetime,
    @dtEnd datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT h.idhist, h.idrrr, h.NameSost, o.NameDoc AS Operator, h.client_fio, h.client_phone, h.pet_info,
           d.NameDoc AS Doctor, h.dtbeg, h.dtend, h.dtChangeSost, h.name_recordstatus
    FROM dbo.repl_mkrtu_record_history h
    LEFT JOIN dbo.repl_mkuser o ON o.ID = h.idoperator AND o.idglobal_clinic = h.id_operator_global_clinic
    LEFT JOIN dbo.repl_mkuser d ON d.IDDoctor = h.iddoctor AND d.idglobal_clinic = h.idglobal_clinic
    WHERE h.idglobal_clinic = dbo.getClinicID() AND h.dtChangeSost BETWEEN @dtBeg AND @dtEnd
    ORDER BY h.dtChangeSost DESC, h.idhist;
END
GO
