-- The statistics grids of the administration: the cards taking part in an action, the incoming calls of
-- the call centre with who answered them and their categories, and the columns of vaccinations,
-- diagnoses and documents that the grids and the universal statistics read.
-- The cards of an action; isclose marks a card that left the action before its end.
IF OBJECT_ID(N'dbo.AA_MK_ACTIONS_KART') IS NULL
BEGIN
    CREATE TABLE dbo.AA_MK_ACTIONS_KART (
        id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idaction uniqueidentifier NOT NULL,
        IDKart nvarchar(50) NOT NULL,
        isclose bit NULL,
        dtclose datetime NULL
    );
    CREATE INDEX IX_AA_MK_ACTIONS_KART_action ON dbo.AA_MK_ACTIONS_KART (idaction);
END
GO
-- Categories of the calls (the group a call is addressed to).
IF OBJECT_ID(N'dbo.SPA_KATEGOR') IS NULL
    CREATE TABLE dbo.SPA_KATEGOR (
        idkategor int NOT NULL PRIMARY KEY,
        nkategor nvarchar(150) NULL
    )
GO
-- Incoming calls: when the call came and when it was answered, the operator who took it, the doctor it
-- was addressed to (none for a call to the clinic), who answered and the category.
IF OBJECT_ID(N'dbo.AAZ_NACALLS') IS NULL
BEGIN
    CREATE TABLE dbo.AAZ_NACALLS (
        idcall uniqueidentifier NOT NULL DEFAULT NEWID() PRIMARY KEY,
        DTCall datetime NULL,
        DTAnswer datetime NULL,
        idoperator int NULL,
        iddoctor int NULL,
        IDAnswer int NULL,
        idkategor int NULL,
        txtcall nvarchar(500) NULL
    );
    CREATE INDEX IX_AAZ_NACALLS_DTCall ON dbo.AAZ_NACALLS (DTCall);
END
GO
-- The assistant of a document.
IF COL_LENGTH(N'dbo.HH_HISTORY_DOCUMENTS', N'IDASSISTENT') IS NULL
    ALTER TABLE dbo.HH_HISTORY_DOCUMENTS ADD IDASSISTENT int NULL
GO
-- A vaccination row: the vaccine, its serial number and expiry, and isleft for a row left out of the
-- vaccination (a dose not given).
IF COL_LENGTH(N'dbo.HH_VACTIN', N'ID_VACTIN') IS NULL
    ALTER TABLE dbo.HH_VACTIN ADD ID_VACTIN int NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN', N'SN') IS NULL
    ALTER TABLE dbo.HH_VACTIN ADD SN nvarchar(50) NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN', N'DTSROK') IS NULL
    ALTER TABLE dbo.HH_VACTIN ADD DTSROK datetime NULL
GO
IF COL_LENGTH(N'dbo.HH_VACTIN', N'isleft') IS NULL
    ALTER TABLE dbo.HH_VACTIN ADD isleft bit NULL
GO
-- The kind of a diagnosis in the reference book: 1 an infectious disease.
IF COL_LENGTH(N'dbo.mk_Diagnos', N'KindDiagnos') IS NULL
    ALTER TABLE dbo.mk_Diagnos ADD KindDiagnos int NULL
GO
