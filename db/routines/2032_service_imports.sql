-- The spreadsheet imports of services: the lock of a staging table, closing a clinic's active services,
-- and the three final procedures, each reading only its own staging table (the price list's import only
-- the rows of its clinic).
IF OBJECT_ID(N'dbo.prsys_import_TakeLock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_import_TakeLock
GO
-- isTaken 1 when the caller holds the table now (also when it held it already), else 0 with the holder.
CREATE PROCEDURE dbo.prsys_import_TakeLock
    @table_name nvarchar(128),
    @login nvarchar(100),
    @idOwner uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.tmp_import_locks WHERE table_name = @table_name)
        INSERT INTO dbo.tmp_import_locks (table_name, login, dtLock, idOwner)
        VALUES (@table_name, @login, GETDATE(), @idOwner);
    SELECT CASE WHEN idOwner = @idOwner THEN 1 ELSE 0 END AS isTaken, login, dtLock
    FROM dbo.tmp_import_locks WHERE table_name = @table_name;
END
GO
IF OBJECT_ID(N'dbo.prsys_import_ReleaseLock') IS NOT NULL
    DROP PROCEDURE dbo.prsys_import_ReleaseLock
GO
CREATE PROCEDURE dbo.prsys_import_ReleaseLock
    @table_name nvarchar(128),
    @idOwner uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    DELETE FROM dbo.tmp_import_locks WHERE table_name = @table_name AND idOwner = @idOwner;
END
GO
IF OBJECT_ID(N'dbo.pr_serv_close_all_serv') IS NOT NULL
    DROP PROCEDURE dbo.pr_serv_close_all_serv
GO
-- The services of the clinic valid at the close moment end then.
CREATE PROCEDURE dbo.pr_serv_close_all_serv
    @idglobal_Clinic uniqueidentifier,
    @dtclose datetime
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.SVC_SERVICES SET DTEND = @dtclose
    WHERE idglobal_clinic = @idglobal_Clinic AND ISNULL(kind, 0) = 0
      AND (DTBEG IS NULL OR DTBEG <= @dtclose) AND (DTEND IS NULL OR DTEND > @dtclose);
END
GO
IF OBJECT_ID(N'dbo.pr_import_services') IS NOT NULL
    DROP PROCEDURE dbo.pr_import_services
GO
-- The clinic's staged rows: a group by name (made when missing), a service by code in the clinic (made
-- when missing; the last row of a code wins), its name, group and cost of work from the row, valid from
-- @dtopen, the total as the recalculation counts it.
CREATE PROCEDURE dbo.pr_import_services
    @dtopen datetime,
    @idglobal_Clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    -- the clinic's rows with a group, the last of each code
    CREATE TABLE #rows (codeserv nvarchar(50) NOT NULL PRIMARY KEY, id_row int, groupname nvarchar(250),
                         servname nvarchar(250), price money, idgroup int NULL, idservice int NULL);
    INSERT INTO #rows (codeserv, id_row, groupname, servname, price)
    SELECT ISNULL(LTRIM(RTRIM(t.codeserv)), N''), t.id_row, LTRIM(RTRIM(t.groupname)), t.servname, t.price
    FROM dbo.tmp_price_serv t
    INNER JOIN (SELECT MAX(id_row) AS id_row FROM dbo.tmp_price_serv
                WHERE idglobal_Clinic = @idglobal_Clinic AND groupname IS NOT NULL AND LTRIM(RTRIM(groupname)) <> N''
                GROUP BY ISNULL(LTRIM(RTRIM(codeserv)), N'')) last ON last.id_row = t.id_row;
    -- groups by name, made when missing
    CREATE TABLE #groups (groupname nvarchar(250) NOT NULL PRIMARY KEY, idgroup int NULL);
    INSERT INTO #groups (groupname) SELECT DISTINCT groupname FROM #rows;
    UPDATE g SET idgroup = (SELECT MIN(s.ID_SVC_SERVICES) FROM dbo.SVC_SERVICES s
                            WHERE s.idglobal_clinic = @idglobal_Clinic AND s.kind = 1 AND s.NameServices = g.groupname)
    FROM #groups g;
    DECLARE @base int;
    SELECT @base = ISNULL(MAX(ID_SVC_SERVICES), 0) FROM dbo.SVC_SERVICES;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, NameServices, IsCommon)
    SELECT @base + ROW_NUMBER() OVER (ORDER BY g.groupname), NEWID(), @idglobal_Clinic, 1, g.groupname, 1
    FROM #groups g WHERE g.idgroup IS NULL;
    UPDATE g SET idgroup = s.ID_SVC_SERVICES
    FROM #groups g
    INNER JOIN dbo.SVC_SERVICES s ON s.idglobal_clinic = @idglobal_Clinic AND s.kind = 1 AND s.NameServices = g.groupname
    WHERE g.idgroup IS NULL;
    UPDATE r SET idgroup = g.idgroup FROM #rows r INNER JOIN #groups g ON g.groupname = r.groupname;
    -- services by code in the clinic: updated, or made when missing
    UPDATE r SET idservice = s.ID_SVC_SERVICES
    FROM #rows r
    INNER JOIN dbo.SVC_SERVICES s ON s.CodeServicesFull = r.codeserv
    WHERE s.idglobal_clinic = @idglobal_Clinic AND ISNULL(s.kind, 0) = 0;
    UPDATE s
    SET NameServices = r.servname, PriceWork = ISNULL(r.price, 0), DTBEG = @dtopen, DTEND = NULL,
        ID_SVC_SERVICES_P = r.idgroup
    FROM dbo.SVC_SERVICES s
    INNER JOIN #rows r ON r.idservice = s.ID_SVC_SERVICES;
    SELECT @base = ISNULL(MAX(ID_SVC_SERVICES), 0) FROM dbo.SVC_SERVICES;
    UPDATE r SET idservice = @base + n.rn
    FROM #rows r
    INNER JOIN (SELECT codeserv, ROW_NUMBER() OVER (ORDER BY id_row) AS rn FROM #rows WHERE idservice IS NULL) n
        ON n.codeserv = r.codeserv;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, CodeServicesFull,
                                  NameServices, ID_SVC_SERVICES_P, IsCommon, PriceWork, DTBEG, PrintMat,
                                  DntPrintService, idTypeChangePriceWrk)
    SELECT r.idservice, NEWID(), @idglobal_Clinic, 0, r.codeserv, r.servname, r.idgroup, 1, ISNULL(r.price, 0), @dtopen,
           0, 0, 0
    FROM #rows r
    WHERE r.idservice > @base;
    -- the total as the recalculation counts it
    UPDATE s
    SET PriceServices = ROUND(ISNULL(s.PriceWork, 0)
                              + CASE WHEN ISNULL(s.KofMaterials, 0) <> 0 THEN ISNULL(s.PriceMaterials, 0) ELSE 0 END
                              + CASE WHEN ISNULL(s.isCalcSumWrk, 0) = 1 THEN ISNULL(s.PriceOther, 0) ELSE 0 END, 2)
    FROM dbo.SVC_SERVICES s
    INNER JOIN #rows r ON r.idservice = s.ID_SVC_SERVICES;
    DROP TABLE #groups;
    DROP TABLE #rows;
END
GO
IF OBJECT_ID(N'dbo.prsxum_ImportStorServicesFromXLS') IS NOT NULL
    DROP PROCEDURE dbo.prsxum_ImportStorServicesFromXLS
GO
-- The staged rows as services of the organisation: by code, name and price updated, new codes added open.
CREATE PROCEDURE dbo.prsxum_ImportStorServicesFromXLS
    @idOrg uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.sxum_StorOrgList WHERE id_StorOrg = @idOrg)
    BEGIN
        RAISERROR(N'Организация не найдена', 16, 1);
        RETURN;
    END
    UPDATE o SET name_StorOrgServices = t.servname, Price_StorOrgServices = t.price
    FROM dbo.sxum_StorOrgServices o
    INNER JOIN dbo.tmp_price_serv t ON t.codeserv = o.Code_StorOrgServices
    WHERE o.id_StorOrg = @idOrg;
    INSERT INTO dbo.sxum_StorOrgServices (id_StorOrgServices, id_StorOrg, Code_StorOrgServices, name_StorOrgServices,
                                          Price_StorOrgServices, isClose)
    SELECT NEWID(), @idOrg, t.codeserv, t.servname, t.price, 0
    FROM dbo.tmp_price_serv t
    WHERE t.codeserv IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM dbo.sxum_StorOrgServices o
                      WHERE o.id_StorOrg = @idOrg AND o.Code_StorOrgServices = t.codeserv);
END
GO
IF OBJECT_ID(N'dbo.prsxum_ImportStorServicesLabFromXLS') IS NOT NULL
    DROP PROCEDURE dbo.prsxum_ImportStorServicesLabFromXLS
GO
-- The staged laboratory rows: the supplier's services by code (price updated, new ones added), and the
-- clinic's services of the group by code, whose cost of work is the supplier's price plus the margin.
CREATE PROCEDURE dbo.prsxum_ImportStorServicesLabFromXLS
    @idglobal_Clinic uniqueidentifier,
    @idgroup int,
    @idPostavServ uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES WHERE ID_SVC_SERVICES = @idgroup AND kind = 1
                                                     AND idglobal_clinic = @idglobal_Clinic)
    BEGIN
        RAISERROR(N'Группа услуг не найдена', 16, 1);
        RETURN;
    END
    UPDATE o SET name_StorOrgServices = t.servname, Price_StorOrgServices = t.price
    FROM dbo.sxum_StorOrgServices o
    INNER JOIN dbo.tmp_price_serv_lab t ON t.codeserv = o.Code_StorOrgServices
    WHERE o.id_StorOrg = @idPostavServ;
    INSERT INTO dbo.sxum_StorOrgServices (id_StorOrgServices, id_StorOrg, Code_StorOrgServices, name_StorOrgServices,
                                          Price_StorOrgServices, isClose)
    SELECT NEWID(), @idPostavServ, t.codeserv, t.servname, t.price, 0
    FROM dbo.tmp_price_serv_lab t
    WHERE t.codeserv IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM dbo.sxum_StorOrgServices o
                      WHERE o.id_StorOrg = @idPostavServ AND o.Code_StorOrgServices = t.codeserv);
    UPDATE s
    SET NameServices = t.servname, PriceWork = ISNULL(t.price, 0) + ISNULL(t.priceAdd, 0),
        PriceServices = ISNULL(t.price, 0) + ISNULL(t.priceAdd, 0)
    FROM dbo.SVC_SERVICES s
    INNER JOIN dbo.tmp_price_serv_lab t ON t.codeserv = s.CodeServicesFull
    WHERE s.idglobal_clinic = @idglobal_Clinic AND s.ID_SVC_SERVICES_P = @idgroup AND ISNULL(s.kind, 0) = 0;
    DECLARE @base int;
    SELECT @base = ISNULL(MAX(ID_SVC_SERVICES), 0) FROM dbo.SVC_SERVICES;
    INSERT INTO dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, CodeServicesFull,
                                  NameServices, ID_SVC_SERVICES_P, IsCommon, PriceWork, PriceServices, isHaveStatus)
    SELECT @base + ROW_NUMBER() OVER (ORDER BY t.id_row), NEWID(), @idglobal_Clinic, 0, t.codeserv, t.servname,
           @idgroup, 0, ISNULL(t.price, 0) + ISNULL(t.priceAdd, 0), ISNULL(t.price, 0) + ISNULL(t.priceAdd, 0), 1
    FROM dbo.tmp_price_serv_lab t
    WHERE t.codeserv IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM dbo.SVC_SERVICES s
                      WHERE s.idglobal_clinic = @idglobal_Clinic AND s.ID_SVC_SERVICES_P = @idgroup
                        AND ISNULL(s.kind, 0) = 0 AND s.CodeServicesFull = t.codeserv);
END
GO
