-- The registers a visit document's lines without a bill are sold through, in the order of their first
-- line; lines bound to no register give none.
IF OBJECT_ID(N'dbo.prsys_kkm_bill_getListidkkmsOfDocument') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_bill_getListidkkmsOfDocument
GO
CREATE PROCEDURE dbo.prsys_kkm_bill_getListidkkmsOfDocument
    @docum_code nvarchar(150),
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT '{' + CONVERT(nvarchar(36), idkkm) + '}' AS idkkm
    FROM dbo.VV_SERVICES_IN_CHECK
    WHERE DOCUM_CODE = @docum_code AND idkkm IS NOT NULL
    GROUP BY idkkm
    ORDER BY MIN(nrow);
END
GO
