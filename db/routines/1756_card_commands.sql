-- The card window's commands: the services of the documents of a client's cards (the cards of the given
-- clinic; their documents in any clinic) that are in no bill of their document, one row per document
-- with the sum of its services and the document's clinic.
IF OBJECT_ID(N'dbo.pr_xumnew_karta_list_services_without_bills') IS NOT NULL
    DROP PROCEDURE dbo.pr_xumnew_karta_list_services_without_bills
GO
CREATE PROCEDURE dbo.pr_xumnew_karta_list_services_without_bills
    @idglobal_clinic uniqueidentifier,
    @id_client nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT D.IDKART AS idkart, P.SHORTNAME AS PetINfo, D.DatDoc, K.HH_DOC_NAME AS hh_doc_name,
           S.sumserv, D.docum_code, D.idglobal_clinic
    FROM dbo.repl_hh_history_documents D
    JOIN dbo.repl_Pacients P ON P.IDKART = D.IDKART AND P.idglobal_clinic = @idglobal_clinic
    LEFT JOIN dbo.cfg_HH_DOC_CODES K ON K.HH_DOC_CODE = D.HH_DOC_CODE
    JOIN (SELECT docum_code, idglobal_clinic, SUM(ISNULL(SERVICE_COUNT, 0) * ISNULL(PRICE, 0)) AS sumserv
          FROM dbo.repl_AA_AA_CLIENT_SERVICE
          GROUP BY docum_code, idglobal_clinic) S
        ON S.docum_code = D.docum_code AND S.idglobal_clinic = D.idglobal_clinic
    WHERE P.ID_CLIENT = @id_client AND ISNULL(D.isDell, 0) = 0
      AND NOT EXISTS (SELECT 1 FROM dbo.repl_AA_B_BILL B
                      WHERE B.docum_code = D.docum_code AND B.idglobal_clinic = D.idglobal_clinic
                        AND ISNULL(B.isDell, 0) = 0)
    ORDER BY D.DatDoc DESC;
END
GO
