-- Discounts of a document's lines without a bill. A discount is kept per line in money (kopecks); a line
-- total is the price times the count rounded to kopecks, less its discount. A sum spread over lines goes
-- by their shares, each share rounded half away from zero to kopecks, the last line (in line order)
-- taking the rest, so that the lines add up to the spread sum exactly.
IF OBJECT_ID(N'dbo.prsys_services_spreadDiscount') IS NOT NULL
    DROP PROCEDURE dbo.prsys_services_spreadDiscount
GO
-- Spreads @discount over the free lines of the document (a negative one is a mark-up); the lines' own
-- percentages are cleared, since their discounts are now sums. With @iduds_uuid: over the lines without a
-- bill that loyalty operation took.
CREATE PROCEDURE dbo.prsys_services_spreadDiscount
    @docum_code nvarchar(50),
    @gl_ind_services uniqueidentifier,
    @discount money,
    @iduds_uuid uniqueidentifier = NULL
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @total money;
    DECLARE @rest money;
    DECLARE @ind int;
    DECLARE @last int;
    DECLARE @sum money;
    DECLARE @share money;
    SELECT @total = SUM(ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2)), @last = MAX(IND_SERVICES)
    FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE docum_code = @docum_code AND IDBILL IS NULL
      AND ((@iduds_uuid IS NULL AND iduds_uuid IS NULL) OR iduds_uuid = @iduds_uuid)
      AND (@gl_ind_services IS NULL OR gl_IND_SERVICES = @gl_ind_services);
    IF @total IS NULL
        RETURN;
    IF @discount > @total
    BEGIN
        RAISERROR(N'Скидка больше суммы услуг', 16, 1);
        RETURN;
    END
    SET @rest = @discount;
    SET @ind = 0;
    WHILE 1 = 1
    BEGIN
        SELECT TOP 1 @ind = IND_SERVICES, @sum = ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2)
        FROM dbo.AA_AA_CLIENT_SERVICE
        WHERE docum_code = @docum_code AND IDBILL IS NULL AND IND_SERVICES > @ind
          AND ((@iduds_uuid IS NULL AND iduds_uuid IS NULL) OR iduds_uuid = @iduds_uuid)
          AND (@gl_ind_services IS NULL OR gl_IND_SERVICES = @gl_ind_services)
        ORDER BY IND_SERVICES;
        IF @@ROWCOUNT = 0
            BREAK;
        IF @ind = @last OR @total = 0
            SET @share = @rest;
        ELSE
            SET @share = ROUND(@discount * @sum / @total, 2);
        UPDATE dbo.AA_AA_CLIENT_SERVICE SET SKIDKA_SUM = @share, SERVICE_PROCENT = NULL, nw_is_SkidkaOnAllInput = 1
        WHERE IND_SERVICES = @ind;
        SET @rest = @rest - @share;
    END
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_serv_SetPodborSkidki_OneServOnlyWrk') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_serv_SetPodborSkidki_OneServOnlyWrk
GO
-- The discount of one line fitted so that the line comes to @waitSumma.
CREATE PROCEDURE dbo.prsys_karta_serv_SetPodborSkidki_OneServOnlyWrk
    @idglobal_Clinic uniqueidentifier,
    @gl_ind_services uniqueidentifier,
    @waitSumma money
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @doc nvarchar(50);
    DECLARE @sum money;
    SELECT @doc = docum_code, @sum = ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2) FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE gl_IND_SERVICES = @gl_ind_services AND IDBILL IS NULL AND iduds_uuid IS NULL;
    IF @doc IS NULL
    BEGIN
        RAISERROR(N'Услуга вошла в счет', 16, 1);
        RETURN;
    END
    IF @waitSumma < 0
    BEGIN
        RAISERROR(N'Сумма не может быть отрицательной', 16, 1);
        RETURN;
    END
    DECLARE @discount money;
    SET @discount = @sum - @waitSumma;
    EXEC dbo.prsys_services_spreadDiscount @doc, @gl_ind_services, @discount;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_serv_SetPodborSkidki_AllServOnlyWrk') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_serv_SetPodborSkidki_AllServOnlyWrk
GO
-- The discounts of the document's free lines fitted so that they come to @waitSum together.
CREATE PROCEDURE dbo.prsys_karta_serv_SetPodborSkidki_AllServOnlyWrk
    @idglobal_Clinic uniqueidentifier,
    @docum_code nvarchar(50),
    @waitSum money
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @sum money;
    IF @waitSum < 0
    BEGIN
        RAISERROR(N'Сумма не может быть отрицательной', 16, 1);
        RETURN;
    END
    SELECT @sum = SUM(ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2)) FROM dbo.AA_AA_CLIENT_SERVICE
    WHERE docum_code = @docum_code AND IDBILL IS NULL AND iduds_uuid IS NULL;
    IF @sum IS NULL
        RETURN;
    DECLARE @discount money;
    SET @discount = @sum - @waitSum;
    EXEC dbo.prsys_services_spreadDiscount @docum_code, NULL, @discount;
END
GO
IF OBJECT_ID(N'dbo.prsys_karta_serv_SetSkidki_onlyWrk') IS NOT NULL
    DROP PROCEDURE dbo.prsys_karta_serv_SetSkidki_onlyWrk
GO
-- A percentage on the works of every free line (negative: a mark-up), each line's discount rounded.
CREATE PROCEDURE dbo.prsys_karta_serv_SetSkidki_onlyWrk
    @docum_code nvarchar(50),
    @idglobal_Clinic uniqueidentifier,
    @percent float
AS
BEGIN
    SET NOCOUNT ON;
    IF @percent > 100
    BEGIN
        RAISERROR(N'Скидка больше 100%%', 16, 1);
        RETURN;
    END
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET SERVICE_PROCENT = @percent, nw_is_SkidkaOnAllInput = 1,
        SKIDKA_SUM = ROUND(CAST(ROUND(PRICE * ISNULL(SERVICE_COUNT, 0), 2) AS decimal(18, 4)) * CAST(@percent AS decimal(18, 6)) / 100, 2)
    WHERE docum_code = @docum_code AND IDBILL IS NULL AND iduds_uuid IS NULL;
END
GO
IF OBJECT_ID(N'dbo.prsys_kartadocum_SetProcentOnServices') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kartadocum_SetProcentOnServices
GO
-- A percentage on the works and on the materials of the document's free lines.
CREATE PROCEDURE dbo.prsys_kartadocum_SetProcentOnServices
    @idglobal_clinic uniqueidentifier,
    @documCode nvarchar(50),
    @procentValue real
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @p float;
    SET @p = ROUND(@procentValue, 4);
    EXEC dbo.prsys_karta_serv_SetSkidki_onlyWrk @documCode, @idglobal_clinic, @p;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS SET skidka_price = @p
    WHERE docum_code = @documCode AND EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE s
                                              WHERE s.gl_IND_SERVICES = dbo.AA_AA_CLIENT_MATERIALS.gl_IND_SERVICES
                                                AND s.IDBILL IS NULL AND s.iduds_uuid IS NULL);
END
GO
IF OBJECT_ID(N'dbo.fn_getValueSkidkiClienta') IS NOT NULL
    DROP FUNCTION dbo.fn_getValueSkidkiClienta
GO
-- The client's discount percentage (0 without one).
CREATE FUNCTION dbo.fn_getValueSkidkiClienta (@idclienta nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS float
AS
BEGIN
    RETURN ISNULL((SELECT TOP 1 CAST(Discont AS float) FROM dbo.Clients WHERE ID_Client = @idclienta), 0);
END
GO
