-- Views of the working time, the records to reception and the rights of the interface classes.

IF OBJECT_ID(N'dbo.repl_VAV_LISTGWORK') IS NOT NULL
    DROP VIEW dbo.repl_VAV_LISTGWORK
GO
CREATE VIEW dbo.repl_VAV_LISTGWORK
AS
SELECT idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd, idCategorRSP, KindPriema, Prim
FROM dbo.repl_AAV_LISTGWORK
GO
IF OBJECT_ID(N'dbo.vsh_repl_mkrtu_record_to_priem') IS NOT NULL
    DROP VIEW dbo.vsh_repl_mkrtu_record_to_priem
GO
CREATE VIEW dbo.vsh_repl_mkrtu_record_to_priem
AS
SELECT idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, dtcreate, dtsynchr, id_operator_global_clinic,
       idoperator, isRealKart, idKart, idglobal_clinic_Kart, id_recordstatus, client_fio, client_phone, pet_info,
       primRecord,
       -- the stored state of the reception desk (11 came, 31 received, 32 did not come), else 2 for a
       -- record confirmed by the client and 1 for every other (as dbo.fn_rsp_codestatus, made later)
       CASE WHEN codestatus IN (11, 31, 32) THEN codestatus
            WHEN id_recordstatus = 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE' THEN 2 ELSE 1 END AS codestatus
FROM dbo.repl_mkrtu_record_to_priem
GO
-- The records of the current clinic, the same columns.
IF OBJECT_ID(N'dbo.mkrtu_record_to_priem') IS NOT NULL
    DROP VIEW dbo.mkrtu_record_to_priem
GO
CREATE VIEW dbo.mkrtu_record_to_priem
AS
SELECT idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, dtcreate, dtsynchr, id_operator_global_clinic,
       idoperator, isRealKart, idKart, idglobal_clinic_Kart, id_recordstatus, client_fio, client_phone, pet_info,
       primRecord, codestatus
FROM dbo.vsh_repl_mkrtu_record_to_priem
WHERE idglobal_clinic = dbo.getClinicID()
GO
-- The interface classes granted to each group (id: the group key, mkuser.id).
IF OBJECT_ID(N'dbo.V_AA_CLASSES') IS NOT NULL
    DROP VIEW dbo.V_AA_CLASSES
GO
CREATE VIEW dbo.V_AA_CLASSES
AS
SELECT g.id, c.classname, c.idobject, c.idobject_p, CAST(ISNULL(g.isenable, 0) AS bit) AS enable, c.nameobject,
       c.idicon, c.codobject, c.pnomber
FROM dbo.mkuscl g
INNER JOIN dbo.mkclasses c ON c.idobject = g.idclass
GO
