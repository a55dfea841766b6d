-- The sources the standard indicators read: the bills with the clinic and the doctor of their document,
-- and the documents themselves (one per row, for counts).
IF OBJECT_ID(N'dbo.vv_pokas_bills') IS NOT NULL
    DROP VIEW dbo.vv_pokas_bills
GO
CREATE VIEW dbo.vv_pokas_bills
AS
SELECT b.ID_BILL, b.DATE_BILL, h.IDCLINIK_P AS IDCLINIK, ISNULL(b.IDDOCTOR, h.IDDoctor) AS IDDOCTOR,
       ISNULL(b.SUMMA_BILL, b.SUMMA) AS SUMMA_BILL
FROM dbo.AA_B_BILL b LEFT JOIN dbo.HH_HISTORY_DOCUMENTS h ON h.DOCUM_CODE = b.docum_code
GO
IF OBJECT_ID(N'dbo.vv_pokas_documents') IS NOT NULL
    DROP VIEW dbo.vv_pokas_documents
GO
CREATE VIEW dbo.vv_pokas_documents
AS
SELECT h.DOCUM_CODE, h.DatDoc, h.IDCLINIK_P AS IDCLINIK, h.IDDoctor AS IDDOCTOR, 1 AS ONE
FROM dbo.HH_HISTORY_DOCUMENTS h
GO
