-- The status code of a record as the day grid colours it, and the records of this clinic with that code
-- (mkrtu_record_to_priem, made only when nobody made it before).
--
-- codestatus (the colour of a record in the grid): 1 preliminary record (also a record without status),
-- 2 confirmed by the client, 32 status undefined, 0 any other status.
IF OBJECT_ID(N'dbo.fn_rsp_codestatus') IS NOT NULL
    DROP FUNCTION dbo.fn_rsp_codestatus
GO
CREATE FUNCTION dbo.fn_rsp_codestatus (@id_recordstatus uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN CASE
        WHEN @id_recordstatus IS NULL THEN 1
        WHEN @id_recordstatus = 'C33F3983-8003-4BC2-A415-C268FB469DEA' THEN 1
        WHEN @id_recordstatus = 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE' THEN 2
        WHEN @id_recordstatus = '3659565B-7CFC-4F5B-85B2-BCFA134E5B06' THEN 32
        ELSE 0
    END;
END
GO
IF OBJECT_ID(N'dbo.mkrtu_record_to_priem') IS NULL
    EXEC sp_executesql N'CREATE VIEW dbo.mkrtu_record_to_priem AS
SELECT idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, dtcreate, dtsynchr, id_operator_global_clinic,
       idoperator, isRealKart, idKart, idglobal_clinic_Kart, id_recordstatus, client_fio, client_phone, pet_info,
       dbo.fn_rsp_codestatus(id_recordstatus) AS codestatus
FROM dbo.repl_mkrtu_record_to_priem WHERE idglobal_clinic = dbo.getClinicID()'
GO
