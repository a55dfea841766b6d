-- The words of a number from 0 to 999, the units in the feminine for thousands (@fem 1).
IF OBJECT_ID(N'dbo.fn_RubPhraseTriad') IS NOT NULL
    DROP FUNCTION dbo.fn_RubPhraseTriad
GO
CREATE FUNCTION dbo.fn_RubPhraseTriad (@n int, @fem bit)
RETURNS nvarchar(200)
AS
BEGIN
    DECLARE @h int;
    DECLARE @t int;
    DECLARE @u int;
    DECLARE @r nvarchar(200);
    SET @h = @n / 100;
    SET @t = (@n / 10) % 10;
    SET @u = @n % 10;
    SET @r = CASE @h WHEN 1 THEN N'сто ' WHEN 2 THEN N'двести ' WHEN 3 THEN N'триста ' WHEN 4 THEN N'четыреста '
                     WHEN 5 THEN N'пятьсот ' WHEN 6 THEN N'шестьсот ' WHEN 7 THEN N'семьсот ' WHEN 8 THEN N'восемьсот '
                     WHEN 9 THEN N'девятьсот ' ELSE N'' END;
    IF @t = 1
        RETURN @r + CASE @u WHEN 0 THEN N'десять ' WHEN 1 THEN N'одиннадцать ' WHEN 2 THEN N'двенадцать '
                             WHEN 3 THEN N'тринадцать ' WHEN 4 THEN N'четырнадцать ' WHEN 5 THEN N'пятнадцать '
                             WHEN 6 THEN N'шестнадцать ' WHEN 7 THEN N'семнадцать ' WHEN 8 THEN N'восемнадцать '
                             ELSE N'девятнадцать ' END;
    SET @r = @r + CASE @t WHEN 2 THEN N'двадцать ' WHEN 3 THEN N'тридцать ' WHEN 4 THEN N'сорок '
                          WHEN 5 THEN N'пятьдесят ' WHEN 6 THEN N'шестьдесят ' WHEN 7 THEN N'семьдесят '
                          WHEN 8 THEN N'восемьдесят ' WHEN 9 THEN N'девяносто ' ELSE N'' END;
    SET @r = @r + CASE @u WHEN 1 THEN CASE WHEN @fem = 1 THEN N'одна ' ELSE N'один ' END
                          WHEN 2 THEN CASE WHEN @fem = 1 THEN N'две ' ELSE N'два ' END
                          WHEN 3 THEN N'три ' WHEN 4 THEN N'четыре ' WHEN 5 THEN N'пять ' WHEN 6 THEN N'шесть '
                          WHEN 7 THEN N'семь ' WHEN 8 THEN N'восемь ' WHEN 9 THEN N'девять ' ELSE N'' END;
    RETURN @r;
END
GO
-- The form of a noun after a number: @one after 1 (21, 31 ...), @few after 2-4, @many otherwise and after
-- 11-14.
IF OBJECT_ID(N'dbo.fn_RubPhraseNoun') IS NOT NULL
    DROP FUNCTION dbo.fn_RubPhraseNoun
GO
CREATE FUNCTION dbo.fn_RubPhraseNoun (@n bigint, @one nvarchar(20), @few nvarchar(20), @many nvarchar(20))
RETURNS nvarchar(20)
AS
BEGIN
    IF @n % 100 BETWEEN 11 AND 14
        RETURN @many;
    RETURN CASE @n % 10 WHEN 1 THEN @one WHEN 2 THEN @few WHEN 3 THEN @few WHEN 4 THEN @few ELSE @many END;
END
GO
-- A sum of money in words: the roubles in words (up to 999 999 999 999), the kopecks in two digits, the
-- first letter capital ("Одна тысяча двести рублей 50 копеек").
IF OBJECT_ID(N'dbo.RubPhrase') IS NOT NULL
    DROP FUNCTION dbo.RubPhrase
GO
CREATE FUNCTION dbo.RubPhrase (@sum money)
RETURNS nvarchar(500)
AS
BEGIN
    DECLARE @rub bigint;
    DECLARE @kop int;
    DECLARE @b int;
    DECLARE @m int;
    DECLARE @t int;
    DECLARE @u int;
    DECLARE @r nvarchar(500);
    SET @sum = ABS(ISNULL(@sum, 0));
    SET @rub = CAST(FLOOR(@sum) AS bigint);
    SET @kop = CAST(ROUND((@sum - @rub) * 100, 0) AS int);
    SET @b = CAST((@rub / 1000000000) % 1000 AS int);
    SET @m = CAST((@rub / 1000000) % 1000 AS int);
    SET @t = CAST((@rub / 1000) % 1000 AS int);
    SET @u = CAST(@rub % 1000 AS int);
    SET @r = N'';
    IF @b > 0
        SET @r = @r + dbo.fn_RubPhraseTriad(@b, 0) + dbo.fn_RubPhraseNoun(@b, N'миллиард', N'миллиарда', N'миллиардов') + N' ';
    IF @m > 0
        SET @r = @r + dbo.fn_RubPhraseTriad(@m, 0) + dbo.fn_RubPhraseNoun(@m, N'миллион', N'миллиона', N'миллионов') + N' ';
    IF @t > 0
        SET @r = @r + dbo.fn_RubPhraseTriad(@t, 1) + dbo.fn_RubPhraseNoun(@t, N'тысяча', N'тысячи', N'тысяч') + N' ';
    IF @rub = 0
        SET @r = N'ноль ';
    ELSE
        SET @r = @r + dbo.fn_RubPhraseTriad(@u, 0);
    SET @r = @r + dbo.fn_RubPhraseNoun(@rub, N'рубль', N'рубля', N'рублей') + N' '
             + RIGHT(N'0' + CAST(@kop AS nvarchar(2)), 2) + N' '
             + dbo.fn_RubPhraseNoun(@kop, N'копейка', N'копейки', N'копеек');
    RETURN UPPER(LEFT(@r, 1)) + SUBSTRING(@r, 2, 500);
END
GO
-- The sum with tax of the receipt positions of a stock document of a clinic.
IF OBJECT_ID(N'dbo.prsys_torg12SumOfDocument') IS NOT NULL
    DROP FUNCTION dbo.prsys_torg12SumOfDocument
GO
CREATE FUNCTION dbo.prsys_torg12SumOfDocument (@docum_code nvarchar(50), @idglobal_clinic uniqueidentifier)
RETURNS money
AS
BEGIN
    RETURN (SELECT ISNULL(SUM(ROUND(p.COUNTS * ISNULL(p.PRICE_INPUT, 0) * (100 + ISNULL(p.VALUE_TAX, 0)) / 100, 2)), 0)
            FROM dbo.AA_D_MATERDOCUMS p
            INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = p.ID_DOCUM
            WHERE d.DOCUM_CODE = @docum_code AND d.idglobal_clinic = @idglobal_clinic);
END
GO
-- The lines of a stock document for the delivery note, in their order: the material, the unit with its
-- code, the count, the price with tax and the sum with tax.
IF OBJECT_ID(N'dbo.prsys_SeeMatersInTorg12') IS NOT NULL
    DROP PROCEDURE dbo.prsys_SeeMatersInTorg12
GO
CREATE PROCEDURE dbo.prsys_SeeMatersInTorg12
    @docum_code nvarchar(50),
    @idglobal_clinic uniqueidentifier
AS
BEGIN
    SET NOCOUNT ON;
    SELECT ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NameMaterial, e.N_EDISM AS N_E, e.CodeEdism, p.COUNTS AS counts,
           CAST(ISNULL(p.PRICE_INPUT, 0) * (100 + ISNULL(p.VALUE_TAX, 0)) / 100 AS money) AS price,
           CAST(ROUND(p.COUNTS * ISNULL(p.PRICE_INPUT, 0) * (100 + ISNULL(p.VALUE_TAX, 0)) / 100, 2) AS money) AS summ_ptax
    FROM dbo.AA_D_MATERDOCUMS p
    INNER JOIN dbo.AA_D_STOCKDOCUMS d ON d.ID_DOCUM = p.ID_DOCUM
    LEFT JOIN dbo.SVC_MATERIALS m ON m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS
    LEFT JOIN dbo.AA_D_EDISMLIST e ON e.ID_E = p.ID_EDISM
    WHERE d.DOCUM_CODE = @docum_code AND d.idglobal_clinic = @idglobal_clinic
    ORDER BY p.ID_POSITION;
END
GO
