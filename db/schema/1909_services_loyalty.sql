-- The operations a visit document's lines went through at the loyalty service: one row per posted
-- purchase (its nonce as the key), the request and the reply as sent and received (Base64), the service's
-- operation id, the points written off, and whether it was refunded.
IF OBJECT_ID(N'dbo.AA_UDS_OPERATIONS') IS NULL
    CREATE TABLE dbo.AA_UDS_OPERATIONS (
        iduds_uuid uniqueidentifier NOT NULL PRIMARY KEY,
        docum_code nvarchar(50) NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        jsonIn nvarchar(max) NULL,
        jsonOut nvarchar(max) NULL,
        idTransation nvarchar(150) NULL,
        points money NULL,
        dtOperation datetime NULL,
        isReturned bit NOT NULL DEFAULT 0,
        dtReturned datetime NULL
    )
GO
