-- The string, number and NULL functions at their edges, each row as SQL Server's documentation gives it
-- QUOTENAME: the pairs it knows, the closing character doubled, NULL for another quote or past 128 characters
select quotename('a]b') as brackets, quotename('ab', ']') as closing, quotename('it''s', '''') as apostrophes,
       quotename('a"b', '"') as quotes, quotename('f(x)', '(') as parens, quotename('a>b', '<') as angles,
       quotename('ab', '{') as braces, quotename('ab', '`') as backticks
select quotename('ab', 'x') as other_quote, quotename(replicate('x', 129)) as past_128,
       len(quotename(replicate('x', 128))) as len_128, quotename(null) as null_name, quotename('ab', null) as null_quote
GO
-- STR: right-aligned in its length, a half rounded away from zero, stars when the integer part does not fit
select str(0.5) as half, str(2.5, 3) as two_and_half, str(-0.5, 4) as minus_half, str(1.25, 4, 1) as one_decimal,
       str(123.45, 6, 1) as doc_example, str(123.45, 2, 2) as stars, str(-12, 3) as fits, str(1, 0) as no_length,
       str(null) as null_value
GO
-- CONCAT takes 2 to 254 values (NULL as empty)
select concat('a', null, 1, 2.5) as mixed, concat(null, null) as nulls
GO
select concat('a') as one
GO
-- characters and code points
select char(65) as c65, char(256) as c256, ascii('') as empty, unicode(N'Я') as ya, nchar(1071) as n1071,
       unicode(nchar(65535)) as top_ucs2, nchar(65536) as past_ucs2, nchar(-1) as negative
GO
-- lengths, positions, pieces
select len('ab  ') as trailing_spaces, datalength('ab  ') as bytes, charindex('b', 'abcb', 3) as from_3,
       charindex('a', 'bab', -5) as from_negative, charindex('B', 'abcb') as ci, patindex('%[^0-9]%', '123a') as not_digit,
       stuff('abcdef', 2, 3, 'XY') as stuffed, stuff('abc', 4, 1, 'X') as past_end, stuff('abc', 0, 1, 'X') as at_0,
       stuff('abc', 1, 1, null) as deleted
select replicate('ab', 0) + '|' as none, replicate('ab', -1) as negative, space(-1) as space_negative,
       substring('abc', 0, 2) as from_0, substring('abc', -1, 3) as from_minus_1, substring('abc', 5, 1) + '|' as past_end,
       left('abc', 5) as long_left, reverse(N'абв') as reversed, ltrim(char(9) + 'a') as tab_kept
GO
-- NULL-handling: ISNULL takes the first value's type (and length), COALESCE the highest of all
declare @v varchar(2) = null
select isnull(@v, 'abcd') as isnull_cut, coalesce(@v, 'abcd') as coalesce_whole, isnull(cast(null as int), 1.5) as isnull_int,
       nullif('a', 'A') as nullif_ci, coalesce(null, null, 3) as third, iif(null = null, 1, 2) as iif_unknown,
       choose(0, 'a') as choose_0, choose(1.9, 'a', 'b') as choose_cut, isjson(null) as isjson_null,
       isjson('[1,2') as isjson_cut
GO
-- numbers: the argument's type decides (POWER, RADIANS, DEGREES of integers are integers)
select power(2, 10) as p10, power(2, -1) as p_neg, power(2.0, -1) as p_dec, power(2.5, 2) as p_quirk,
       power(2, 0.5) as p_int_root, round(123.456, -1) as r_neg, round(123.456, 2, 1) as r_cut, round(-2.5, 0) as r_half,
       ceiling(-0.5) as ceil, floor(-1.2) as fl, sign(-3.5) as sg, abs(-1.50) as ab
select radians(180) as rad_int, degrees(1) as deg_int, degrees(pi()) as deg_float, radians(180e0) as rad_float,
       cast(atn2(1, 1) * 4 as decimal(10, 8)) as atn2_pi, cast(asin(1) * 2 as decimal(10, 8)) as asin_pi,
       cast(acos(-1) as decimal(10, 8)) as acos_pi, cast(cot(pi() / 4) as decimal(10, 8)) as cot_45
GO
select power(-8.0, 1.0 / 3) as no_value
GO
select asin(2) as out_of_range
GO
select cot(0) as at_zero
GO
select exp(1000) as past_float
GO
select power(10, 10) as past_int
GO
select 'the batch after goes on' as s
GO
