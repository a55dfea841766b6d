-- Procedures of services and materials, bills and payments, stocks and their totals.
-- The clinic of this database (the replication area keeps its own definition when it has one).
IF OBJECT_ID(N'dbo.getClinicID') IS NULL
    EXEC sp_executesql N'CREATE FUNCTION dbo.getClinicID()
RETURNS uniqueidentifier
AS
BEGIN
    RETURN CAST(N''00000000-0000-0000-0000-000000000001'' AS uniqueidentifier);
END'
GO
-- The materials of a price-list service, saved for a service of a client's visit. With @MODE 1 the
-- materials saved before for the same client, visit and service are replaced.
IF OBJECT_ID(N'dbo.SAVE_MATERIALS_FROM_SERVICES') IS NOT NULL
    DROP PROCEDURE dbo.SAVE_MATERIALS_FROM_SERVICES
GO
CREATE PROCEDURE dbo.SAVE_MATERIALS_FROM_SERVICES
    @ID_CLIENTA nvarchar(50),
    @IDZ nvarchar(500),
    @ID_VISITA int,
    @ID_SERVICE int,
    @MODE int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @ID_SERVICE)
    BEGIN
        RAISERROR(N'Услуга не найдена в прейскуранте', 16, 1);
        RETURN;
    END
    IF @MODE = 1
        DELETE FROM dbo.AA_AA_CLIENT_MATERIALS
        WHERE ID_CLIENTA = @ID_CLIENTA AND ID_VISITA = @ID_VISITA AND ID_SVC_SERVICES = @ID_SERVICE;
    INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (ID_CLIENTA, ID_VISITA, ID_SVC_SERVICES, IDZ, ID_SVC_MATERIALS,
                                            COUNTS, PRICE)
    SELECT @ID_CLIENTA, @ID_VISITA, @ID_SERVICE, @IDZ, c.ID_SVC_MATERIALS, r.MCOUNT, m.PRICE
    FROM dbo.SVC_MaterialConsumptionRate r
    JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE r.ID_SVC_SERVICES = @ID_SERVICE;
END
GO
-- The material price of a price-list service: the sum of its materials' quantities times their prices.
IF OBJECT_ID(N'dbo.RECALC_PRICE_SERVICE') IS NOT NULL
    DROP PROCEDURE dbo.RECALC_PRICE_SERVICE
GO
CREATE PROCEDURE dbo.RECALC_PRICE_SERVICE
    @ID_SVC_SERVICES int
AS
BEGIN
    DECLARE @price money;
    SELECT @price = ISNULL(SUM(ISNULL(r.MCOUNT, 0) * ISNULL(m.PRICE, 0)), 0)
    FROM dbo.SVC_MaterialConsumptionRate r
    JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE r.ID_SVC_SERVICES = @ID_SVC_SERVICES;
    UPDATE dbo.SVC_SERVICES SET PRICE_MAT = @price WHERE ID_SVC_SERVICES = @ID_SVC_SERVICES;
    INSERT INTO dbo.SVC_ServicePriceHistory (ID_SVC_SERVICES, PRICE_MAT, DT)
    VALUES (@ID_SVC_SERVICES, @price, GETDATE());
END
GO
-- A price-list service added to a document's service list with its materials; a service already in
-- the document is refused.
IF OBJECT_ID(N'dbo.CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST') IS NOT NULL
    DROP PROCEDURE dbo.CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST
GO
CREATE PROCEDURE dbo.CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST
    @IDCLIENT nvarchar(50),
    @DOCCODE nvarchar(50),
    @IDSVC int
AS
BEGIN
    DECLARE @ind int;
    IF EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE WHERE DOCCODE = @DOCCODE AND ID_SVC_SERVICES = @IDSVC)
    BEGIN
        RAISERROR(N'Услуга уже есть в документе', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @IDSVC)
    BEGIN
        RAISERROR(N'Услуга не найдена в прейскуранте', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, ID_SVC_SERVICES, SERVICE_COUNT, SERVICE_PROCENT,
                                          PRICE)
    SELECT @IDCLIENT, @DOCCODE, @IDSVC, 1, 0, PRICE FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @IDSVC;
    SET @ind = SCOPE_IDENTITY();
    INSERT INTO dbo.AA_AA_CLIENT_MATERIALS (IND_SERVICES, ID_CLIENTA, ID_SVC_SERVICES, ID_SVC_MATERIALS, COUNTS,
                                            PRICE)
    SELECT @ind, @IDCLIENT, @IDSVC, c.ID_SVC_MATERIALS, r.MCOUNT, m.PRICE
    FROM dbo.SVC_MaterialConsumptionRate r
    JOIN dbo.SVC_MATERIAL_COMB c ON c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = c.ID_SVC_MATERIALS
    WHERE r.ID_SVC_SERVICES = @IDSVC;
END
GO
-- A document's service removed with its materials; a missing row is an error.
IF OBJECT_ID(N'dbo.CVT_DELETESERVICEWITHMATERIALS_IN_SVCLIST') IS NOT NULL
    DROP PROCEDURE dbo.CVT_DELETESERVICEWITHMATERIALS_IN_SVCLIST
GO
CREATE PROCEDURE dbo.CVT_DELETESERVICEWITHMATERIALS_IN_SVCLIST
    @INDID int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE WHERE IND_SERVICES = @INDID)
    BEGIN
        RAISERROR(N'Услуга документа не найдена', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.AA_AA_CLIENT_MATERIALS WHERE IND_SERVICES = @INDID;
    DELETE FROM dbo.AA_AA_CLIENT_SERVICE WHERE IND_SERVICES = @INDID;
END
GO
-- A new quantity of a document's service; its materials follow in proportion.
IF OBJECT_ID(N'dbo.CVT_RECAL_REALCOUNT_MaterialsInServices') IS NOT NULL
    DROP PROCEDURE dbo.CVT_RECAL_REALCOUNT_MaterialsInServices
GO
CREATE PROCEDURE dbo.CVT_RECAL_REALCOUNT_MaterialsInServices
    @NewCount int,
    @IDServInd int
AS
BEGIN
    DECLARE @old float;
    IF @NewCount IS NULL OR @NewCount <= 0
    BEGIN
        RAISERROR(N'Количество услуги должно быть больше нуля', 16, 1);
        RETURN;
    END
    SELECT @old = SERVICE_COUNT FROM dbo.AA_AA_CLIENT_SERVICE WHERE IND_SERVICES = @IDServInd;
    IF @old IS NULL OR @old <= 0
        SET @old = 1;
    UPDATE dbo.AA_AA_CLIENT_MATERIALS SET COUNTS = COUNTS * @NewCount / @old WHERE IND_SERVICES = @IDServInd;
    UPDATE dbo.AA_AA_CLIENT_SERVICE SET SERVICE_COUNT = @NewCount WHERE IND_SERVICES = @IDServInd;
END
GO
-- The price of a document's service: the sum of its materials.
IF OBJECT_ID(N'dbo.CVT_RECAL_WRK_PRICE_MaterialsInServices') IS NOT NULL
    DROP PROCEDURE dbo.CVT_RECAL_WRK_PRICE_MaterialsInServices
GO
CREATE PROCEDURE dbo.CVT_RECAL_WRK_PRICE_MaterialsInServices
    @IndServ int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_AA_CLIENT_SERVICE WHERE IND_SERVICES = @IndServ)
    BEGIN
        RAISERROR(N'Услуга документа не найдена', 16, 1);
        RETURN;
    END
    UPDATE dbo.AA_AA_CLIENT_SERVICE
    SET PRICE = (SELECT ISNULL(SUM(ISNULL(COUNTS, 0) * ISNULL(PRICE, 0)), 0)
                 FROM dbo.AA_AA_CLIENT_MATERIALS WHERE IND_SERVICES = @IndServ)
    WHERE IND_SERVICES = @IndServ;
END
GO
-- A material group added to a price-list service with its quantities.
IF OBJECT_ID(N'dbo.CVT_RECALC_ALL_IN_SERVICES_MKD') IS NOT NULL
    DROP PROCEDURE dbo.CVT_RECALC_ALL_IN_SERVICES_MKD
GO
CREATE PROCEDURE dbo.CVT_RECALC_ALL_IN_SERVICES_MKD
    @IDGroups int,
    @IDServic int,
    @MCOUNT float,
    @TER_COUNT float,
    @TER_ENABLE int,
    @TER_EDISM int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIAL_COMB = @IDGroups)
       OR NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @IDServic)
    BEGIN
        RAISERROR(N'Нет такой группы материалов или услуги', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT,
                                                 TER_ENABLE, TER_EDISM)
    VALUES (@IDServic, @IDGroups, @MCOUNT, @TER_COUNT, @TER_ENABLE, @TER_EDISM);
END
GO
-- A material row of a price-list service removed; a missing row is an error.
IF OBJECT_ID(N'dbo.CVT_DELETE_MATERIAL_IN_SERVICES') IS NOT NULL
    DROP PROCEDURE dbo.CVT_DELETE_MATERIAL_IN_SERVICES
GO
CREATE PROCEDURE dbo.CVT_DELETE_MATERIAL_IN_SERVICES
    @ID_MAter int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MaterialConsumptionRate WHERE ID_RATE = @ID_MAter)
    BEGIN
        RAISERROR(N'Материал услуги не найден', 16, 1);
        RETURN;
    END
    DELETE FROM dbo.SVC_MaterialConsumptionRate WHERE ID_RATE = @ID_MAter;
END
GO
-- Every price-list service that consumes material group @p1 also gets group @p2, @p3 pieces of it,
-- unless it has that group already.
IF OBJECT_ID(N'dbo.CVT_RECALC_ALL_IN_SERVICES_NEW') IS NOT NULL
    DROP PROCEDURE dbo.CVT_RECALC_ALL_IN_SERVICES_NEW
GO
CREATE PROCEDURE dbo.CVT_RECALC_ALL_IN_SERVICES_NEW
    @p1 int,
    @p2 int,
    @p3 int
AS
BEGIN
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_MATERIAL_COMB WHERE ID_SVC_MATERIAL_COMB = @p2)
    BEGIN
        RAISERROR(N'Нет такой группы материалов', 16, 1);
        RETURN;
    END
    INSERT INTO dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT,
                                                 TER_ENABLE, TER_EDISM)
    SELECT DISTINCT r.ID_SVC_SERVICES, @p2, @p3, 0, 0, 0
    FROM dbo.SVC_MaterialConsumptionRate r
    WHERE r.ID_SVC_MATERIAL_COMB = @p1
      AND NOT EXISTS (SELECT 1 FROM dbo.SVC_MaterialConsumptionRate x
                      WHERE x.ID_SVC_SERVICES = r.ID_SVC_SERVICES AND x.ID_SVC_MATERIAL_COMB = @p2);
END
GO
-- A client's balance: the sum of the payments less the sum of the bills.
IF OBJECT_ID(N'dbo.RECALC_REST_CLIENTA') IS NOT NULL
    DROP PROCEDURE dbo.RECALC_REST_CLIENTA
GO
CREATE PROCEDURE dbo.RECALC_REST_CLIENTA
    @ID_CLIENTA nvarchar(50)
AS
BEGIN
    DECLARE @rest money;
    IF @ID_CLIENTA IS NULL OR @ID_CLIENTA = N''
    BEGIN
        RAISERROR(N'Не указан клиент', 16, 1);
        RETURN;
    END
    SET @rest = ISNULL((SELECT SUM(VL) FROM dbo.AA_B_PAYS WHERE ID_CLIENTA = @ID_CLIENTA), 0)
                - ISNULL((SELECT SUM(SUMMA) FROM dbo.AA_B_BILL WHERE ID_CLIENTA = @ID_CLIENTA), 0);
    IF EXISTS (SELECT 1 FROM dbo.AA_B_CLIENTREST WHERE ID_CLIENTA = @ID_CLIENTA)
        UPDATE dbo.AA_B_CLIENTREST SET REST = @rest, DT = GETDATE() WHERE ID_CLIENTA = @ID_CLIENTA;
    ELSE
        INSERT INTO dbo.AA_B_CLIENTREST (ID_CLIENTA, REST, DT) VALUES (@ID_CLIENTA, @rest, GETDATE());
END
GO
-- A stock document of a clinic deleted by its code, with its material positions, in one transaction; the
-- last count reported is the number of documents deleted. A document whose positions other documents drew
-- on (a receipt that was spent from) is refused and stays whole.
IF OBJECT_ID(N'dbo.repl_pr_Delete_Stock_Document') IS NOT NULL
    DROP PROCEDURE dbo.repl_pr_Delete_Stock_Document
GO
CREATE PROCEDURE dbo.repl_pr_Delete_Stock_Document
    @idglobal_clinic uniqueidentifier,
    @docum nvarchar(50)
AS
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.AA_D_MATERDOCUMS c
               WHERE c.ID_POSITION_P <> 0
                 AND c.ID_POSITION_P IN (SELECT m.ID_POSITION FROM dbo.AA_D_MATERDOCUMS m
                                         JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = m.ID_DOCUM
                                         WHERE d.DOCUM_CODE = @docum
                                           AND (d.idglobal_clinic = @idglobal_clinic OR d.idglobal_clinic IS NULL))
                 AND c.ID_DOCUM NOT IN (SELECT ID_DOCUM FROM dbo.AA_D_STOCKDOCUMS
                                        WHERE DOCUM_CODE = @docum
                                          AND (idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL)))
    BEGIN
        RAISERROR(N'Документ нельзя удалить: его позиции уже расходовались другими документами', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    DELETE FROM dbo.AA_D_MATERDOCUMS
    WHERE ID_DOCUM IN (SELECT ID_DOCUM FROM dbo.AA_D_STOCKDOCUMS
                       WHERE DOCUM_CODE = @docum
                         AND (idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL));
    DELETE FROM dbo.AA_D_STOCKDOCUMS
    WHERE DOCUM_CODE = @docum AND (idglobal_clinic = @idglobal_clinic OR idglobal_clinic IS NULL);
    COMMIT TRANSACTION;
END
GO
-- The rest of a stock position: its quantity less the quantities of the positions taken from it.
IF OBJECT_ID(N'dbo.ZKW_RECALCPOSITION_OF_STOCK') IS NOT NULL
    DROP PROCEDURE dbo.ZKW_RECALCPOSITION_OF_STOCK
GO
CREATE PROCEDURE dbo.ZKW_RECALCPOSITION_OF_STOCK
    @ID_POSITION int
AS
BEGIN
    UPDATE dbo.AA_D_MATERDOCUMS
    SET REST = ISNULL(COUNTS, 0) - ISNULL((SELECT SUM(c.COUNTS) FROM dbo.AA_D_MATERDOCUMS c
                                           WHERE c.ID_POSITION_P = @ID_POSITION), 0)
    WHERE ID_POSITION = @ID_POSITION;
END
GO
-- The stock totals from a date ('yyyy.mm.dd hh:nn:ss.zzz'): the movements of every stock and material in
-- the documents dated from then on. @MODE 1 rebuilds them; other modes leave them.
IF OBJECT_ID(N'dbo.pr_FIX_RESTOTHER') IS NOT NULL
    DROP PROCEDURE dbo.pr_FIX_RESTOTHER
GO
CREATE PROCEDURE dbo.pr_FIX_RESTOTHER
    @DTBEG nvarchar(30),
    @MODE int
AS
BEGIN
    DECLARE @d datetime;
    SET @d = CONVERT(datetime, @DTBEG, 102);
    IF @MODE <> 1
        RETURN;
    DELETE FROM dbo.AA_F_STOCKITOGS WHERE DTBEG >= @d;
    INSERT INTO dbo.AA_F_STOCKITOGS (ID_PSTOCK, ID_SVC_MATERIALS, DTBEG, COUNTS)
    SELECT d.ID_PSTOCK, m.ID_SVC_MATERIALS, @d, SUM(ISNULL(m.COUNTS, 0))
    FROM dbo.AA_D_MATERDOCUMS m
    JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = m.ID_DOCUM
    WHERE d.DT >= @d
    GROUP BY d.ID_PSTOCK, m.ID_SVC_MATERIALS;
END
GO
-- The statistics tables are prepared by pr_prepear_stat001 (2170_statistics.sql).
