-- The register sessions of the cash register module, the cash operations and correction receipts recorded
-- against them, the database's balance of a session, and the lists of the sessions, their operations and
-- their receipts. A session is active while it has no dtClose (dbo.fn_getActiveKKMSession); opening a
-- session leaves the closing of the register's earlier ones to pr_CloseAutoActiveKKMSessions. Cash
-- operations and corrections are recorded once by their key: a second call with the same key changes
-- nothing.
IF OBJECT_ID(N'dbo.pr_OpenKKMSession') IS NOT NULL
    DROP PROCEDURE dbo.pr_OpenKKMSession
GO
CREATE PROCEDURE dbo.pr_OpenKKMSession
    @nkassa nvarchar(50),
    @idglobal_clinic uniqueidentifier,
    @dtopen datetime,
    @dtclose datetime,
    @ncash nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    INSERT INTO dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, isClose, dtPlanClose, ncash)
    VALUES (NEWID(), @idglobal_clinic, @nkassa, @dtopen, NULL, 0, @dtclose, @ncash);
END
GO
IF OBJECT_ID(N'dbo.pr_CloseAutoActiveKKMSessions') IS NOT NULL
    DROP PROCEDURE dbo.pr_CloseAutoActiveKKMSessions
GO
CREATE PROCEDURE dbo.pr_CloseAutoActiveKKMSessions
    @nkassa nvarchar(150),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_KKM_SESSIONS SET dtClose = GETDATE(), isClose = 1
    WHERE SNKKM = @nkassa AND idglobal_clinic = @idglobal_clinic AND dtClose IS NULL;
END
GO
-- The session's balance as the database sees it: the session's receipts (sales count, the returns of
-- kinds 3, 4, 5 and 11 count against it; a kind-2 return is stored negative) plus cash put in less cash
-- paid out. An unknown session gives 0.
IF OBJECT_ID(N'dbo.prsys_kassa_getSumsOfKKM_bySession') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kassa_getSumsOfKKM_bySession
GO
CREATE PROCEDURE dbo.prsys_kassa_getSumsOfKKM_bySession
    @idsession uniqueidentifier,
    @sums money OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @receipts money, @cash money;
    SELECT @receipts = SUM(CASE WHEN idkindoper IN (3, 4, 5, 11) THEN -ABS(ISNULL(sumsale, 0))
                                ELSE ISNULL(sumsale, 0) END)
    FROM dbo.AA_MKASSA WHERE idSession = @idsession;
    SELECT @cash = SUM(ISNULL(cashinput, 0) - ISNULL(cashoutput, 0)) FROM dbo.aa_kkmcash WHERE idsession = @idsession;
    SET @sums = ISNULL(@receipts, 0) + ISNULL(@cash, 0);
END
GO
IF OBJECT_ID(N'dbo.pr_kkm_inputCorrectirovka') IS NOT NULL
    DROP PROCEDURE dbo.pr_kkm_inputCorrectirovka
GO
CREATE PROCEDURE dbo.pr_kkm_inputCorrectirovka
    @newid uniqueidentifier,
    @idDoctor int,
    @idglobal_Clinic uniqueidentifier,
    @idPrihodRashod int,
    @Summa money,
    @ncash nvarchar(50),
    @DtChecka datetime,
    @idsession uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    IF EXISTS (SELECT 1 FROM dbo.aa_kkmcorrection WHERE idcorrection = @newid)
        RETURN;
    INSERT INTO dbo.aa_kkmcorrection (idcorrection, idDoctor, idglobal_Clinic, idPrihodRashod, Summa, ncash, DtChecka,
                                      idsession)
    VALUES (@newid, @idDoctor, @idglobal_Clinic, @idPrihodRashod, @Summa, @ncash, @DtChecka, @idsession);
END
GO
-- The operations of the sessions: cash in and out (idkindop 1, 2) and correction receipts (3 income,
-- 4 expense, their sums on the debit or credit side).
IF OBJECT_ID(N'dbo.VV_AA_KKMCASH') IS NOT NULL
    DROP VIEW dbo.VV_AA_KKMCASH
GO
CREATE VIEW dbo.VV_AA_KKMCASH
AS
SELECT c.idkkmcash, c.idsession, c.idkindop,
       CAST(CASE c.idkindop WHEN 1 THEN N'Внесение наличных' WHEN 2 THEN N'Выплата наличных' END AS nvarchar(50))
           AS nkindopcash,
       c.ncash, c.cashinput, c.cashoutput, c.dtcash,
       CAST(COALESCE(i.ncashinput, o.ncashoutput) AS nvarchar(150)) AS nreason
FROM dbo.aa_kkmcash c
LEFT JOIN dbo.sp_cashinput i ON i.idcashinput = c.idcahinput
LEFT JOIN dbo.sp_cashoutput o ON o.idcashoutput = c.idcashoutput
UNION ALL
SELECT k.idcorrection, k.idsession, 2 + k.idPrihodRashod,
       CAST(CASE k.idPrihodRashod WHEN 1 THEN N'Чек коррекции прихода' ELSE N'Чек коррекции расхода' END
            AS nvarchar(50)),
       k.ncash, CASE WHEN k.idPrihodRashod = 1 THEN k.Summa END, CASE WHEN k.idPrihodRashod = 2 THEN k.Summa END,
       k.DtChecka, CAST(NULL AS nvarchar(150))
FROM dbo.aa_kkmcorrection k
GO
-- The clinic's fiscal receipts with the client's name; sumoplat is what the client paid (given less change).
IF OBJECT_ID(N'dbo.VV_AA_MKASSA') IS NOT NULL
    DROP VIEW dbo.VV_AA_MKASSA
GO
CREATE VIEW dbo.VV_AA_MKASSA
AS
SELECT m.idcheck, m.idkindoper, m.idclient, c.FAMIL AS FIO, m.docum_code, m.idbill, m.sumsale, m.sumpay,
       m.sumback, CAST(ISNULL(m.sumpay, 0) - ISNULL(m.sumback, 0) AS money) AS sumoplat, m.ncheck, m.dtcheck,
       m.SNKKM, m.idSession
FROM dbo.AA_MKASSA m
LEFT JOIN dbo.Clients c ON c.ID_Client = m.idclient
LEFT JOIN dbo.AA_KKM_SESSIONS s ON s.idSession = m.idSession
WHERE COALESCE(m.idglobal_clinic, s.idglobal_clinic, dbo.getClinicID()) = dbo.getClinicID()
GO
-- The sessions of a clinic opened in a period; dtclose is the close, or the planned one while open.
IF OBJECT_ID(N'dbo.prsys_kkm_seeListAllSessionsDT') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_seeListAllSessionsDT
GO
CREATE PROCEDURE dbo.prsys_kkm_seeListAllSessionsDT
    @idglobal_Clinic uniqueidentifier,
    @dtbeg datetime,
    @dtend datetime
AS
BEGIN
    SET NOCOUNT ON;
    SELECT idSession AS idsession, SNKKM AS nkassa, dtOpen AS dtopen, ISNULL(dtClose, dtPlanClose) AS dtclose,
           CAST(CASE WHEN dtClose IS NULL THEN 0 ELSE 1 END AS bit) AS isClose, idglobal_clinic AS idglobal_Clinic
    FROM dbo.AA_KKM_SESSIONS
    WHERE idglobal_clinic = @idglobal_Clinic AND dtOpen BETWEEN @dtbeg AND @dtend
    ORDER BY dtOpen DESC;
END
GO
IF OBJECT_ID(N'dbo.prsys_kkm_seeOperationInSession') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kkm_seeOperationInSession
GO
CREATE PROCEDURE dbo.prsys_kkm_seeOperationInSession
    @idglobal_Clinic uniqueidentifier,
    @idsession uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT v.nkindopcash, v.dtcash, v.ncash, v.cashinput, v.cashoutput, v.idkindop
    FROM dbo.VV_AA_KKMCASH v
    INNER JOIN dbo.AA_KKM_SESSIONS s ON s.idSession = v.idsession
    WHERE v.idsession = @idsession AND s.idglobal_clinic = @idglobal_Clinic
    ORDER BY v.dtcash, v.ncash;
END
GO
IF OBJECT_ID(N'dbo.prsys_kassa_listChecksOfKKMSession') IS NOT NULL
    DROP PROCEDURE dbo.prsys_kassa_listChecksOfKKMSession
GO
CREATE PROCEDURE dbo.prsys_kassa_listChecksOfKKMSession
    @idsession uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT dtcheck, ncheck, idclient, docum_code, idbill, sumsale, sumpay, sumback,
           CAST(ISNULL(sumpay, 0) - ISNULL(sumback, 0) AS money) AS sumoplat, SNKKM AS snkkm
    FROM dbo.AA_MKASSA WHERE idSession = @idsession
    ORDER BY dtcheck;
END
GO
