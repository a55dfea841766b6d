-- The status code of a record as the day grid colours it, and the records of this clinic with that code
-- (mkrtu_record_to_priem, made only when nobody made it before).
--
-- codestatus (the colour of a record in the grid): the state the reception desk stored in the record (11
-- come, 31 received, 32 not come), else 2 for a record confirmed by the client and 1 for every other.
IF OBJECT_ID(N'dbo.fn_rsp_codestatus') IS NOT NULL
    DROP FUNCTION dbo.fn_rsp_codestatus
GO
CREATE FUNCTION dbo.fn_rsp_codestatus (@codestatus int, @id_recordstatus uniqueidentifier)
RETURNS int
AS
BEGIN
    RETURN CASE
        WHEN @codestatus IN (11, 31, 32) THEN @codestatus
        WHEN @id_recordstatus = 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE' THEN 2
        ELSE 1
    END;
END
GO
IF OBJECT_ID(N'dbo.mkrtu_record_to_priem') IS NULL
    EXEC sp_executesql N'CREATE VIEW dbo.mkrtu_record_to_priem AS
SELECT idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, dtcreate, dtsynchr, id_operator_global_clinic,
       idoperator, isRealKart, idKart, idglobal_clinic_Kart, id_recordstatus, client_fio, client_phone, pet_info,
       dbo.fn_rsp_codestatus(codestatus, id_recordstatus) AS codestatus
FROM dbo.repl_mkrtu_record_to_priem WHERE idglobal_clinic = dbo.getClinicID()'
GO
-- The journal entries as the day grid reads them (the caller adds the client's and the animal's texts).
IF OBJECT_ID(N'dbo.vvj_mkj_priem') IS NOT NULL
    DROP VIEW dbo.vvj_mkj_priem
GO
CREATE VIEW dbo.vvj_mkj_priem
AS
SELECT idrecz, idclient, IDKART, iddoc, idoper, DTREC, DT, DTE, PRICH
FROM dbo.mkj_priem
GO
