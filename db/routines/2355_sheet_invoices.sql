-- The lines of an invoice read from a spreadsheet as the import screen shows them: the invoice's own
-- names, count and price, and beside them the linked material and unit with the count and price in the
-- linked unit (the count times the factor, the price divided by it) and the sum with VAT worked out.
IF OBJECT_ID(N'dbo.VV_AA_TT_NAKDET') IS NOT NULL
    DROP VIEW dbo.VV_AA_TT_NAKDET
GO
CREATE VIEW dbo.VV_AA_TT_NAKDET
AS
SELECT d.iddet, d.idn, d.idStock, d.vNPP, d.vNameMat, d.vED, d.Counts AS vCount, d.Price AS vPrice, d.vbesNDS,
       d.vNDSst, d.vNDSsumm, d.vSumsNDS, d.ID_SVC_MATERIALS, d.ID_EDISM, d.KOF,
       ISNULL(ISNULL(m.NameMaterial, m.NAME_MATERIAL), d.vNameMat) AS myNameMat,
       ISNULL(e.N_EDISM, d.vED) AS myED,
       d.Counts * ISNULL(d.KOF, 1) AS myCount,
       CASE WHEN ISNULL(d.KOF, 0) = 0 THEN d.Price ELSE d.Price / d.KOF END AS myPrice,
       ROUND(d.Counts * d.Price * (100 + ISNULL(d.vNDSst, 0)) / 100, 2) AS myvSumsNDS
FROM dbo.AA_TT_NAKDET d
LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = d.ID_SVC_MATERIALS
LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = d.ID_EDISM
GO
-- The links applied to the lines of an invoice: each line takes the material, unit and factor of the
-- newest link of its (trimmed) names; a line without one loses what it had.
IF OBJECT_ID(N'dbo.pr_mkrt_TT_DETNAKLSEE') IS NOT NULL
    DROP PROCEDURE dbo.pr_mkrt_TT_DETNAKLSEE
GO
CREATE PROCEDURE dbo.pr_mkrt_TT_DETNAKLSEE
    @idn nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    UPDATE dbo.AA_TT_NAKDET
    SET ID_SVC_MATERIALS = (SELECT TOP 1 l.ID_SVC_MATERIALS FROM dbo.AA_TT_NAKLLINKS l
                            WHERE l.MaterialNKLname = LTRIM(RTRIM(AA_TT_NAKDET.vNameMat))
                              AND l.EdNKLName = LTRIM(RTRIM(AA_TT_NAKDET.vED)) ORDER BY l.idLink DESC),
        ID_EDISM = (SELECT TOP 1 l.ID_EDISM FROM dbo.AA_TT_NAKLLINKS l
                    WHERE l.MaterialNKLname = LTRIM(RTRIM(AA_TT_NAKDET.vNameMat))
                      AND l.EdNKLName = LTRIM(RTRIM(AA_TT_NAKDET.vED)) ORDER BY l.idLink DESC),
        KOF = (SELECT TOP 1 l.KOF FROM dbo.AA_TT_NAKLLINKS l
               WHERE l.MaterialNKLname = LTRIM(RTRIM(AA_TT_NAKDET.vNameMat))
                 AND l.EdNKLName = LTRIM(RTRIM(AA_TT_NAKDET.vED)) ORDER BY l.idLink DESC)
    WHERE idn = CAST(@idn AS uniqueidentifier);
END
GO
-- The supplier of an invoice: found in this clinic by its taxpayer number (or, without one, by its name)
-- or added (its short name, or else its name, as the list's name, cut to the list's 250 characters), and
-- noted on the invoice's header. A text that named neither registers nobody.
IF OBJECT_ID(N'dbo.fn_ins_newPostav') IS NOT NULL
    DROP PROCEDURE dbo.fn_ins_newPostav
GO
CREATE PROCEDURE dbo.fn_ins_newPostav
    @name nvarchar(500),
    @shortName nvarchar(500),
    @inn nvarchar(20),
    @idn nvarchar(50)
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @clinic uniqueidentifier;
    DECLARE @id int;
    SET @clinic = dbo.getClinicID();
    IF ISNULL(@name, N'') = N'' AND ISNULL(@inn, N'') = N''
        RETURN;
    IF ISNULL(@inn, N'') <> N''
        SELECT @id = MIN(ID_POSTAV) FROM dbo.AA_D_POSTAVLIST WHERE INN = @inn AND idglobal_Clinic = @clinic;
    ELSE
        SELECT @id = MIN(ID_POSTAV) FROM dbo.AA_D_POSTAVLIST
        WHERE N_POSTAV_L = @name AND ISNULL(INN, N'') = N'' AND idglobal_Clinic = @clinic;
    IF @id IS NULL
    BEGIN
        SELECT @id = ISNULL(MAX(ID_POSTAV), 0) + 1 FROM dbo.AA_D_POSTAVLIST;
        INSERT INTO dbo.AA_D_POSTAVLIST (ID_POSTAV, gl_id_postav, idglobal_Clinic, N_POSTAV, N_POSTAV_L, INN)
        VALUES (@id, newid(), @clinic, LEFT(CASE WHEN ISNULL(@shortName, N'') = N'' THEN @name ELSE @shortName END, 250),
                @name, @inn);
    END
    UPDATE dbo.AA_TT_NAKLIST SET ID_POSTAV = @id WHERE idn = CAST(@idn AS uniqueidentifier);
END
GO
-- A receipt from the supplier made from an invoice read from a spreadsheet, in one transaction: every line
-- in its linked material and unit, the count times the factor and the price divided by it, on the
-- invoice's stock, dated with the invoice. Refused when the invoice is unknown, has made its receipt
-- already, has no lines or holds a line without its link. @idf is the workstation's branch number; this
-- database keeps one clinic, whose key the receipt takes.
IF OBJECT_ID(N'dbo.pr_ConvertAutoNAKLAD_ToStockPrihod') IS NOT NULL
    DROP PROCEDURE dbo.pr_ConvertAutoNAKLAD_ToStockPrihod
GO
CREATE PROCEDURE dbo.pr_ConvertAutoNAKLAD_ToStockPrihod
    @idn nvarchar(50),
    @idf int
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @id uniqueidentifier;
    DECLARE @clinic uniqueidentifier;
    DECLARE @stock int;
    DECLARE @dt datetime;
    DECLARE @code nvarchar(50);
    DECLARE @new int;
    SET @id = CAST(@idn AS uniqueidentifier);
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_TT_NAKLIST WHERE idn = @id)
    BEGIN
        RAISERROR(N'Накладная не найдена', 16, 1);
        RETURN;
    END
    IF NOT EXISTS (SELECT 1 FROM dbo.AA_TT_NAKDET WHERE idn = @id)
    BEGIN
        RAISERROR(N'В накладной нет позиций', 16, 1);
        RETURN;
    END
    IF EXISTS (SELECT 1 FROM dbo.AA_TT_NAKDET WHERE idn = @id
               AND (ID_SVC_MATERIALS IS NULL OR ID_EDISM IS NULL OR KOF IS NULL OR KOF = 0 OR Counts IS NULL))
    BEGIN
        RAISERROR(N'Не все позиции накладной связаны с материалами справочника', 16, 1);
        RETURN;
    END
    BEGIN TRANSACTION;
    UPDATE dbo.AA_TT_NAKLIST SET ID_DOCUM = -1 WHERE idn = @id AND ID_DOCUM IS NULL;
    IF @@ROWCOUNT = 0
    BEGIN
        ROLLBACK;
        RAISERROR(N'Приходная накладная по этому документу уже создана', 16, 1);
        RETURN;
    END
    SELECT @clinic = ISNULL(idglobal_clinic, dbo.getClinicID()), @stock = IdStock, @dt = ISNULL(txDataN, getdate())
    FROM dbo.AA_TT_NAKLIST WHERE idn = @id;
    EXEC dbo.prsys_GeneratorStockDocumCode @clinic, 1, 1, @dt, @new_Docum_Code = @code OUTPUT;
    INSERT INTO dbo.AA_D_STOCKDOCUMS (ID_DOCUM_P, DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, TYPE_DOC, SUBTYPE_DOC, DT, NB,
                                      OSNOVANIE, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM)
    SELECT 0, @code, newid(), @clinic, 1, 1, @dt, N'Пр-' + @code, n.txOsnovanie, @stock, n.ID_POSTAV, 0
    FROM dbo.AA_TT_NAKLIST n WHERE n.idn = @id;
    SET @new = SCOPE_IDENTITY();
    INSERT INTO dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, REST,
                                      DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position)
    SELECT 0, @new, d.ID_SVC_MATERIALS, d.ID_EDISM, d.Counts * d.KOF, 0, @stock, d.Counts * d.KOF, @code,
           d.Price / d.KOF, ISNULL(d.vNDSst, 0), @clinic, newid()
    FROM dbo.AA_TT_NAKDET d WHERE d.idn = @id ORDER BY d.vNPP, d.id;
    UPDATE dbo.AA_TT_NAKLIST SET ID_DOCUM = @new WHERE idn = @id;
    COMMIT;
END
GO
