-- The small reference screens both module windows open: the series of numbered blanks, the discounts
-- with their periods, the actions, and the mail settings' parameters.

-- A series of numbered blanks: its print run and the blanks printed so far.
IF OBJECT_ID(N'dbo.BB_BLSER') IS NULL
    CREATE TABLE dbo.BB_BLSER (
        idser uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        nser nvarchar(20) NOT NULL,
        dtreg datetime NULL,
        tircount int NULL,
        ncount int NULL
    )
GO
-- A discount: its validity, its size in per cent and what it takes into account.
IF OBJECT_ID(N'dbo.SPMK_SKIDS') IS NULL
    CREATE TABLE dbo.SPMK_SKIDS (
        idskid uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        dtb datetime NULL,
        dte datetime NULL,
        namesk nvarchar(150) NULL,
        vcount numeric(9, 2) NULL,
        usTime bit NULL,
        usPeople bit NULL,
        usServices bit NULL,
        usMaterials bit NULL
    )
GO
-- The periods of a discount (udskid: SPMK_SKIDS.idskid): a weekday (1 Monday .. 7, null every day) and
-- the hours.
IF OBJECT_ID(N'dbo.SPRA_TIME') IS NULL
BEGIN
    CREATE TABLE dbo.SPRA_TIME (
        idtime uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        udskid uniqueidentifier NOT NULL,
        nday int NULL,
        tbeg nvarchar(5) NULL,
        tend nvarchar(5) NULL
    );
    CREATE INDEX IX_SPRA_TIME_udskid ON dbo.SPRA_TIME (udskid);
END
GO
-- Actions: campaigns limited in time.
IF OBJECT_ID(N'dbo.AA_MK_ACTIONS') IS NULL
    CREATE TABLE dbo.AA_MK_ACTIONS (
        idaction uniqueidentifier NOT NULL DEFAULT newid() PRIMARY KEY,
        nameaction nvarchar(150) NULL,
        dtbeg datetime NULL,
        dtend datetime NULL
    )
GO
-- The mail settings, one row per parameter.
IF OBJECT_ID(N'dbo.mk_mailset') IS NULL
    CREATE TABLE dbo.mk_mailset (
        nampar nvarchar(50) NOT NULL PRIMARY KEY,
        ruspar nvarchar(150) NULL,
        valuepar nvarchar(255) NULL
    )
GO
