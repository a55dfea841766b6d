-- The rests of the stocks. A rest is kept per receipt position (a line of AA_D_MATERDOCUMS whose
-- ID_POSITION_P is 0): REST in the position's unit of account (ID_EDISM) and REST_MIN in the minimal
-- unit of that unit; every expense is a line whose ID_POSITION_P names the receipt position it took
-- from. AA_F_REALOST keeps, per stock, material and unit of account, the sum of the positions' minimal
-- units (IDP_PARENT 0, KOF the unit's factor). The rest procedures rebuild both from the lines and never
-- leave a rest below 0.
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'REST_MIN') IS NULL
BEGIN
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD REST_MIN float NULL;
    CREATE INDEX IX_AA_D_MATERDOCUMS_rest ON dbo.AA_D_MATERDOCUMS (ID_PSTOCK, ID_SVC_MATERIALS, ID_EDISM);
END
GO
IF COL_LENGTH('dbo.AA_F_REALOST', 'idglobal_clinic') IS NULL
    ALTER TABLE dbo.AA_F_REALOST ADD idglobal_clinic uniqueidentifier NULL
GO
-- The minimum rest of a material in a unit on a stock, with its reserve percentage.
IF OBJECT_ID(N'dbo.AA_D_MINREST') IS NULL
BEGIN
    CREATE TABLE dbo.AA_D_MINREST (
        IDDD int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        ID_PSTOCK int NOT NULL,
        ID_SVC_MATERIALS int NOT NULL,
        ID_E_P int NOT NULL,
        COUNTMIN float NULL,
        PRRESERV numeric(18, 2) NULL
    );
    CREATE INDEX IX_AA_D_MINREST_rest ON dbo.AA_D_MINREST (ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P);
END
GO
-- The marking codes of a document position: the code (Base64 text of its bytes), when it came in and
-- went out, its state and the code of entry.
IF OBJECT_ID(N'dbo.repl_AA_D_MARKING_CODES') IS NULL
BEGIN
    CREATE TABLE dbo.repl_AA_D_MARKING_CODES (
        id_marking_code uniqueidentifier NOT NULL PRIMARY KEY,
        gl_id_position uniqueidentifier NOT NULL,
        marking_code64 nvarchar(max) NULL,
        dt_input datetime NULL,
        dt_output datetime NULL,
        state_marking_code int NULL,
        kiz64 nvarchar(max) NULL
    );
    CREATE INDEX IX_repl_AA_D_MARKING_CODES_position ON dbo.repl_AA_D_MARKING_CODES (gl_id_position);
END
GO
-- The list of material rests a report procedure is handed (a clinic, a stock, a material and its unit).
IF NOT EXISTS (SELECT 1 FROM sys.types WHERE name = N'ustab_lsitMaterialLinks')
    CREATE TYPE dbo.ustab_lsitMaterialLinks AS TABLE (
        idglobal_clinic uniqueidentifier NULL,
        id_stock int NULL,
        id_svc_materials int NULL,
        id_e_p int NULL
    )
GO
-- The totals of a stock: one row per period end, with the materials' movement of the period.
IF OBJECT_ID(N'dbo.AA_F_ITOGS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_F_ITOGS (
        id_itog uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        id_stock int NOT NULL,
        dt_itog datetime NOT NULL,
        name_itog nvarchar(150) NULL,
        dt_calc datetime NULL,
        dtActual datetime NULL,
        isNotActual bit NULL
    );
    CREATE INDEX IX_AA_F_ITOGS_stock ON dbo.AA_F_ITOGS (idglobal_clinic, id_stock, dt_itog);
END
GO
IF OBJECT_ID(N'dbo.AA_F_ITOGS_MATERIALS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_F_ITOGS_MATERIALS (
        id_itog uniqueidentifier NOT NULL,
        id_svc_material int NOT NULL,
        id_edism int NOT NULL,
        RestBegin float NULL,
        SumBegin money NULL,
        in_count_01 float NULL, in_prin_01 money NULL, in_prout_01 money NULL,
        in_count_02 float NULL, in_prin_02 money NULL, in_prout_02 money NULL,
        out_count_05 float NULL, out_prin_05 money NULL, out_prout_05 money NULL,
        out_count_06 float NULL, out_prin_06 money NULL, out_prout_06 money NULL,
        out_count_07 float NULL, out_prin_07 money NULL, out_prout_07 money NULL,
        RestEnd float NULL,
        SumEnd money NULL
    );
    CREATE INDEX IX_AA_F_ITOGS_MATERIALS_itog ON dbo.AA_F_ITOGS_MATERIALS (id_itog);
END
GO
-- The fixed rests of a stock on the first day of a month, and the materials of each.
IF OBJECT_ID(N'dbo.AA_F_FIXRESTS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_F_FIXRESTS (
        idFix uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        idStock int NOT NULL,
        dtFix datetime NOT NULL,
        dtCalc datetime NULL
    );
    CREATE INDEX IX_AA_F_FIXRESTS_stock ON dbo.AA_F_FIXRESTS (idglobal_clinic, idStock, dtFix);
END
GO
IF OBJECT_ID(N'dbo.AA_F_FIXRESTS_MATERIALS') IS NULL
BEGIN
    CREATE TABLE dbo.AA_F_FIXRESTS_MATERIALS (
        idFix uniqueidentifier NOT NULL,
        id_svc_material int NOT NULL,
        id_edism int NOT NULL,
        Counts float NULL,
        SumRest money NULL
    );
    CREATE INDEX IX_AA_F_FIXRESTS_MATERIALS_fix ON dbo.AA_F_FIXRESTS_MATERIALS (idFix);
END
GO
