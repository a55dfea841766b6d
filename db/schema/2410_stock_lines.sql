-- The lines of stock documents as the goods entry, the write-offs and the visit write-off make them: the
-- producer's key of a line, the visit material a line writes off, the taxes and producers the goods entry
-- offers, and the stock keeper's own settings of the goods entry per clinic.
--
-- Rests: a receipt position (a line with ID_POSITION_P 0) keeps its rest in REST, in its own unit (the
-- unit of account); every expense line names the position it draws on (ID_POSITION_P) and counts in the
-- position's unit or in the minimal unit of it (dbo.fn_GetKOF gives how many minimal units one unit holds).
-- A position's rest is always its quantity less what its lines drew, in minimal units divided by its
-- factor (dbo.prsys_stock_recalcPositionRest); it never goes below 0.
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'idproisv') IS NULL
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD idproisv nvarchar(250) NULL
GO
IF COL_LENGTH('dbo.AA_D_MATERDOCUMS', 'PARENT_POS') IS NULL
BEGIN
    ALTER TABLE dbo.AA_D_MATERDOCUMS ADD PARENT_POS int NULL;
    CREATE INDEX IX_AA_D_MATERDOCUMS_visit ON dbo.AA_D_MATERDOCUMS (PARENT_POS);
    CREATE INDEX IX_AA_D_MATERDOCUMS_position ON dbo.AA_D_MATERDOCUMS (gl_id_position);
    CREATE INDEX IX_AA_D_MATERDOCUMS_stock ON dbo.AA_D_MATERDOCUMS (ID_PSTOCK, ID_SVC_MATERIALS, ID_EDISM);
END
GO
-- The tax rates: the key is the rate in percent.
IF OBJECT_ID(N'dbo.sp_tax') IS NULL
    CREATE TABLE dbo.sp_tax (
        idtax int NOT NULL PRIMARY KEY,
        ntax nvarchar(50) NULL
    )
GO
-- The producers of materials.
IF OBJECT_ID(N'dbo.spsp_proisv') IS NULL
    CREATE TABLE dbo.spsp_proisv (
        idproisv nvarchar(250) NOT NULL PRIMARY KEY,
        nproisv nvarchar(250) NULL
    )
GO
-- A user's settings of the stock's screens in a clinic, by the setting's id, as texts.
IF OBJECT_ID(N'dbo.cfg_stock_UserSettings') IS NULL
    CREATE TABLE dbo.cfg_stock_UserSettings (
        userLogin nvarchar(50) NOT NULL,
        idglobal_Clinic uniqueidentifier NOT NULL,
        idParametr uniqueidentifier NOT NULL,
        ValueParametr nvarchar(50) NULL,
        PRIMARY KEY (userLogin, idglobal_Clinic, idParametr)
    )
GO
