-- The cash register module: the register models' cashier, settings and serial number, the sessions'
-- closing flag, planned close and opening document, the cash operations of a session with their reasons,
-- the correction receipts, the register departments of the modules and the names of the register models.
IF COL_LENGTH('dbo.cfg_kkm_models', 'kkm_user_name') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD kkm_user_name nvarchar(150) NULL
GO
IF COL_LENGTH('dbo.cfg_kkm_models', 'kkm_user_inn') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD kkm_user_inn nvarchar(20) NULL
GO
IF COL_LENGTH('dbo.cfg_kkm_models', 'kkmProperts') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD kkmProperts nvarchar(max) NULL
GO
IF COL_LENGTH('dbo.cfg_kkm_models', 'sn_KKM') IS NULL
    ALTER TABLE dbo.cfg_kkm_models ADD sn_KKM nvarchar(50) NULL
GO
-- A session is active while dtClose is NULL; dtPlanClose is the close planned when it was opened, ncash
-- the register document that opened the shift.
IF COL_LENGTH('dbo.AA_KKM_SESSIONS', 'isClose') IS NULL
    ALTER TABLE dbo.AA_KKM_SESSIONS ADD isClose bit NULL
GO
IF COL_LENGTH('dbo.AA_KKM_SESSIONS', 'dtPlanClose') IS NULL
    ALTER TABLE dbo.AA_KKM_SESSIONS ADD dtPlanClose datetime NULL
GO
IF COL_LENGTH('dbo.AA_KKM_SESSIONS', 'ncash') IS NULL
    ALTER TABLE dbo.AA_KKM_SESSIONS ADD ncash nvarchar(50) NULL
GO
IF OBJECT_ID(N'dbo.sp_cashinput') IS NULL
    CREATE TABLE dbo.sp_cashinput (
        idcashinput int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ncashinput nvarchar(150) NULL
    )
GO
IF OBJECT_ID(N'dbo.sp_cashoutput') IS NULL
    CREATE TABLE dbo.sp_cashoutput (
        idcashoutput int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        ncashoutput nvarchar(150) NULL
    )
GO
-- One row per cash operation of a register session: idkindop 1 cash in (cashinput), 2 cash out (cashoutput);
-- ncash and dtcash are the register's document number and time.
IF OBJECT_ID(N'dbo.aa_kkmcash') IS NULL
BEGIN
    CREATE TABLE dbo.aa_kkmcash (
        idkkmcash uniqueidentifier NOT NULL PRIMARY KEY,
        cashinput money NULL,
        cashoutput money NULL,
        ncash nvarchar(50) NULL,
        dtcash datetime NULL,
        idkindop int NULL,
        idsession uniqueidentifier NULL,
        idcahinput int NULL,
        idcashoutput int NULL
    );
    CREATE INDEX IX_aa_kkmcash_session ON dbo.aa_kkmcash (idsession);
END
GO
-- The correction receipts of a register session: idPrihodRashod 1 income, 2 expense.
IF OBJECT_ID(N'dbo.aa_kkmcorrection') IS NULL
BEGIN
    CREATE TABLE dbo.aa_kkmcorrection (
        idcorrection uniqueidentifier NOT NULL PRIMARY KEY,
        idDoctor int NULL,
        idglobal_Clinic uniqueidentifier NULL,
        idPrihodRashod int NULL,
        Summa money NULL,
        ncash nvarchar(50) NULL,
        DtChecka datetime NULL,
        idsession uniqueidentifier NULL
    );
    CREATE INDEX IX_aa_kkmcorrection_session ON dbo.aa_kkmcorrection (idsession);
END
GO
-- The register departments of a module: for cash (IdNal) and card (IdBesnal) payments.
IF OBJECT_ID(N'dbo.AA_KKMSETT') IS NULL
    CREATE TABLE dbo.AA_KKMSETT (
        IdKKMModul nvarchar(10) NOT NULL PRIMARY KEY,
        IdNal int NULL,
        IdBesnal int NULL
    )
GO
-- The register models by the driver's model code.
IF OBJECT_ID(N'dbo.cfg_kkmnameslist') IS NULL
    CREATE TABLE dbo.cfg_kkmnameslist (
        idkkm int NOT NULL PRIMARY KEY,
        nkkm nvarchar(100) NULL
    )
GO
-- Whether a user is locked out of the cash module and has the admission (read when the module opens).
IF COL_LENGTH('dbo.mkuser', 'Lock') IS NULL
    ALTER TABLE dbo.mkuser ADD Lock bit NULL
GO
IF COL_LENGTH('dbo.mkuser', 'HaveDopusk') IS NULL
    ALTER TABLE dbo.mkuser ADD HaveDopusk bit NULL
GO
