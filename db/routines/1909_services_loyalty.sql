-- The loyalty service on the services tab of a visit document: the sums of the preliminary bill with and
-- without the service, whether points may be written off, the client's phone, the readers of the
-- service's replies (Base64 of the reply's Windows-1251 text, read with JSON_VALUE), storing a posted
-- operation with the lines it took, the points as a discount on those lines, and the refund.
IF OBJECT_ID(N'dbo.prsys_admin_getValueOfParametrSettingMenu') IS NOT NULL
    DROP PROCEDURE dbo.prsys_admin_getValueOfParametrSettingMenu
GO
-- A menu parameter: its key and its value.
CREATE PROCEDURE dbo.prsys_admin_getValueOfParametrSettingMenu
    @idmenu_param uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idmenu_param, ValuePar FROM dbo.cfg_menu_params WHERE idmenu_param = @idmenu_param;
END
GO
IF OBJECT_ID(N'dbo.fnsys_uds_SummaPredBill') IS NOT NULL
    DROP FUNCTION dbo.fnsys_uds_SummaPredBill
GO
-- The total of the document's lines without a bill and without a loyalty operation whose service takes
-- part in the loyalty programme.
CREATE FUNCTION dbo.fnsys_uds_SummaPredBill (@docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS money
AS
BEGIN
    RETURN ISNULL((SELECT SUM(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) - ISNULL(s.SKIDKA_SUM, 0))
                   FROM dbo.AA_AA_CLIENT_SERVICE s
                   INNER JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
                   WHERE s.docum_code = @docum_code AND s.idglobal_clinic = @idglobal_clinic AND s.IDBILL IS NULL
                     AND s.iduds_uuid IS NULL AND ISNULL(v.useUDSCanSpis, 0) = 1), 0);
END
GO
IF OBJECT_ID(N'dbo.fnsys_uds_SummaPredBill_nonUds') IS NOT NULL
    DROP FUNCTION dbo.fnsys_uds_SummaPredBill_nonUds
GO
-- The same total of the lines whose service takes no part in it.
CREATE FUNCTION dbo.fnsys_uds_SummaPredBill_nonUds (@docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS money
AS
BEGIN
    RETURN ISNULL((SELECT SUM(ROUND(s.PRICE * ISNULL(s.SERVICE_COUNT, 0), 2) - ISNULL(s.SKIDKA_SUM, 0))
                   FROM dbo.AA_AA_CLIENT_SERVICE s
                   LEFT JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
                   WHERE s.docum_code = @docum_code AND s.idglobal_clinic = @idglobal_clinic AND s.IDBILL IS NULL
                     AND s.iduds_uuid IS NULL AND ISNULL(v.useUDSCanSpis, 0) = 0), 0);
END
GO
IF OBJECT_ID(N'dbo.fnsys_isCanSpisanieUDSBallov') IS NOT NULL
    DROP FUNCTION dbo.fnsys_isCanSpisanieUDSBallov
GO
-- Points may be written off when no free line of the programme carries a discount of its own.
CREATE FUNCTION dbo.fnsys_isCanSpisanieUDSBallov (@docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS bit
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE s
               INNER JOIN dbo.SVC_SERVICES v ON v.ID_SVC_SERVICES = s.ID_SVC_SERVICES
               WHERE s.docum_code = @docum_code AND s.idglobal_clinic = @idglobal_clinic AND s.IDBILL IS NULL
                 AND s.iduds_uuid IS NULL AND ISNULL(v.useUDSCanSpis, 0) = 1
                 AND (ISNULL(s.SKIDKA_SUM, 0) <> 0 OR ISNULL(s.SERVICE_PROCENT, 0) <> 0))
        RETURN 0;
    RETURN 1;
END
GO
IF OBJECT_ID(N'dbo.fnsys_getClientPhoneNomber') IS NOT NULL
    DROP FUNCTION dbo.fnsys_getClientPhoneNomber
GO
-- The client's mobile number without the blanks around it.
CREATE FUNCTION dbo.fnsys_getClientPhoneNomber (@id_clienta nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS nvarchar(50)
AS
BEGIN
    RETURN (SELECT TOP 1 LTRIM(RTRIM(tel_sot)) FROM dbo.Clients WHERE ID_Client = @id_clienta);
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_readDataFromJSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_readDataFromJSON
GO
-- The reply of a customer look-up: the customer's name, phone, points, discount and cashback rates, the
-- points the purchase may take and the one-time code. ErrCode 0 for a reply with a customer, 1 otherwise.
CREATE PROCEDURE dbo.prsys_uds_readDataFromJSON
    @idPath int,
    @uds_JSON nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) = CAST(CAST(dbo.fn_base64_decode(@uds_JSON) AS varchar(max)) AS nvarchar(max));
    IF ISJSON(@json) = 1 AND JSON_QUERY(@json, '$.user') IS NOT NULL
        SELECT 0 AS ErrCode, JSON_VALUE(@json, '$.user.displayName') AS nameClient,
               JSON_VALUE(@json, '$.user.phone') AS Phone,
               JSON_VALUE(@json, '$.user.participant.points') AS Points,
               JSON_VALUE(@json, '$.purchase.maxPoints') AS maxPoints,
               JSON_VALUE(@json, '$.user.participant.id') AS idClient,
               JSON_VALUE(@json, '$.user.participant.discountRate') AS discountRate,
               JSON_VALUE(@json, '$.user.participant.cashbackRate') AS cashbackRate,
               JSON_VALUE(@json, '$.code') AS code;
    ELSE
        SELECT 1 AS ErrCode, CAST(NULL AS nvarchar(150)) AS nameClient, CAST(NULL AS nvarchar(50)) AS Phone,
               CAST(NULL AS nvarchar(50)) AS Points, CAST(NULL AS nvarchar(50)) AS maxPoints,
               CAST(NULL AS nvarchar(50)) AS idClient, CAST(NULL AS nvarchar(50)) AS discountRate,
               CAST(NULL AS nvarchar(50)) AS cashbackRate, CAST(NULL AS nvarchar(50)) AS code;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_parserErrorDataFromJSON') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_parserErrorDataFromJSON
GO
-- The error code of an error reply ("notFound", ...); NULL when the body is no such reply.
CREATE PROCEDURE dbo.prsys_uds_parserErrorDataFromJSON
    @idPath int,
    @uds_JSON_base64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @json nvarchar(max) =
        CAST(CAST(dbo.fn_base64_decode(@uds_JSON_base64) AS varchar(max)) AS nvarchar(max));
    SELECT CASE WHEN ISJSON(@json) = 1 THEN JSON_VALUE(@json, '$.errorCode') END AS ErrorName;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_insertSetQueryes') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_insertSetQueryes
GO
-- Stores a posted operation with its request and reply and binds the document's free lines of the
-- programme to it, in one transaction. Storing the same operation again changes nothing.
CREATE PROCEDURE dbo.prsys_uds_insertSetQueryes
    @iduds_uuid uniqueidentifier,
    @docum_Code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @jsonUDS_In_base64 nvarchar(max),
    @jsonUDS_Out_base64 nvarchar(max)
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.AA_UDS_OPERATIONS WHERE iduds_uuid = @iduds_uuid)
        RETURN;
    DECLARE @in nvarchar(max) =
        CAST(CAST(dbo.fn_base64_decode(@jsonUDS_In_base64) AS varchar(max)) AS nvarchar(max));
    DECLARE @out nvarchar(max) =
        CAST(CAST(dbo.fn_base64_decode(@jsonUDS_Out_base64) AS varchar(max)) AS nvarchar(max));
    DECLARE @id nvarchar(150);
    DECLARE @points money;
    IF ISJSON(@out) = 1
        SET @id = JSON_VALUE(@out, '$.id');
    IF ISJSON(@in) = 1
        SET @points = CAST(JSON_VALUE(@in, '$.receipt.points') AS money);
    BEGIN TRANSACTION;
    INSERT INTO dbo.AA_UDS_OPERATIONS (iduds_uuid, docum_code, idglobal_Clinic, jsonIn, jsonOut, idTransation,
                                       points, dtOperation, isReturned)
    VALUES (@iduds_uuid, @docum_Code, @idglobal_Clinic, @jsonUDS_In_base64, @jsonUDS_Out_base64, @id, @points,
            GETDATE(), 0);
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET iduds_uuid = @iduds_uuid
    WHERE docum_code = @docum_Code AND idglobal_clinic = @idglobal_Clinic AND IDBILL IS NULL
      AND iduds_uuid IS NULL
      AND EXISTS (SELECT 1 FROM dbo.SVC_SERVICES v
                  WHERE v.ID_SVC_SERVICES = dbo.AA_AA_CLIENT_SERVICE.ID_SVC_SERVICES AND ISNULL(v.useUDSCanSpis, 0) = 1);
    COMMIT TRANSACTION;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_SetSkidkaOnServices_forUDS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_SetSkidkaOnServices_forUDS
GO
-- The points written off become the discount of the lines the document's last operation took, spread over
-- them with the last line taking the rounding rest, so the lines come down by the points exactly.
CREATE PROCEDURE dbo.prsys_kartadocum_SetSkidkaOnServices_forUDS
    @idglobal_Clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @SumUDSPayBalls money
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @op uniqueidentifier;
    SELECT TOP 1 @op = iduds_uuid FROM dbo.AA_UDS_OPERATIONS
    WHERE docum_code = @docum_code AND idglobal_Clinic = @idglobal_Clinic AND isReturned = 0
    ORDER BY dtOperation DESC;
    IF @op IS NULL
    BEGIN
        RAISERROR(N'Нет операции UDS по документу', 16, 1);
        RETURN;
    END
    IF ISNULL(@SumUDSPayBalls, 0) < 0
    BEGIN
        RAISERROR(N'Неверная сумма баллов', 16, 1);
        RETURN;
    END
    EXEC dbo.prsys_services_spreadDiscount @docum_code, NULL, @SumUDSPayBalls, @op;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_getidTransation') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_getidTransation
GO
-- The service's id of a stored operation.
CREATE PROCEDURE dbo.prsys_uds_getidTransation
    @iduds_uuid uniqueidentifier,
    @idTransation nvarchar(150) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    SELECT @idTransation = idTransation FROM dbo.AA_UDS_OPERATIONS WHERE iduds_uuid = @iduds_uuid;
END
GO
IF OBJECT_ID(N'dbo.prsys_uds_ReturnUDS') IS NOT NULL
    DROP PROCEDURE dbo.prsys_uds_ReturnUDS
GO
-- A refunded operation: marked returned; its lines without a bill are freed of it and of its discount.
CREATE PROCEDURE dbo.prsys_uds_ReturnUDS
    @docum_Code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @idUDS_uuid uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    BEGIN TRANSACTION;
    UPDATE dbo.AA_UDS_OPERATIONS SET isReturned = 1, dtReturned = GETDATE()
    WHERE iduds_uuid = @idUDS_uuid AND docum_code = @docum_Code AND idglobal_Clinic = @idglobal_Clinic;
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET iduds_uuid = NULL, SKIDKA_SUM = NULL, nw_is_SkidkaOnAllInput = NULL
    WHERE iduds_uuid = @idUDS_uuid AND docum_code = @docum_Code AND IDBILL IS NULL;
    COMMIT TRANSACTION;
END
GO
