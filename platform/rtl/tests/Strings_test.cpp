/*
 * Checks the text functions of rtl: trimming, case, Russian ordering, character positions, number
 * parsing and formatting, file names and percent encoding. The larger tests walk a table of inputs
 * and expected results in one loop and stream the input into the failure message, which is how a
 * failing row is found. The tests share no variables, but calls made without a TFormatSettings
 * argument read the global settings, and those are expected to be Russian, with a decimal comma.
 * Where a test passes its own settings, its result does not depend on that global state.
 */
#include "rtl/Strings.h"

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rtl;

TEST(Strings, TrimAndCase) {
    // Control characters such as \x01 are trimmed together with blanks, tabs and line ends.
    EXPECT_EQ(Trim(" \t\r\n abc \x01"), "abc");
    EXPECT_EQ(TrimLeft("  a b "), "a b ");
    EXPECT_EQ(TrimRight("  a b \n"), "  a b");
    EXPECT_EQ(Trim("   "), "");
    // The plain case functions change ASCII letters only, so the Cyrillic bytes come through as
    // they were.
    EXPECT_EQ(UpperCase("abc Жук"), "ABC Жук");
    EXPECT_EQ(LowerCase("ABC ЖУК"), "abc ЖУК");
    // ß stays because its upper form is two letters, and the mapping here puts one character in
    // place of one.
    EXPECT_EQ(AnsiUpperCase("ёлка, жук; straße"), "ЁЛКА, ЖУК; STRAßE");
    EXPECT_EQ(AnsiLowerCase("ЁЛКА ЖУК ЇҐ ÀÉ"), "ёлка жук їґ àé");
    EXPECT_TRUE(AnsiSameText("Иванов", "иВАНОВ"));
    EXPECT_FALSE(AnsiSameText("Иванов", "Иванова"));
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText("Жук", "жук")); // ASCII only
    // The literals are split because a hex escape takes in as many hex digits as follow it, and b
    // is a hex digit: "\xFFb" would be one oversized escape.
    EXPECT_EQ(AnsiUpperCase("a\xFF"
                            "b"),
              "A\xFF"
              "B"); // invalid bytes are kept
}

TEST(Strings, RussianOrder) {
    // ё is a letter of its own, directly after е. If the two counted as equal, "ель" and "ёлка"
    // would be decided by their third letters, ь and к, and the first row would come out the other
    // way round. Latin sorts before Cyrillic, and digits compare as characters, so "10" comes
    // before "9".
    struct Case {
        const char* a;
        const char* b;
        int text; // AnsiCompareText
        // Case breaks the tie here, lower before upper: "абв" against "АБВ" gives -1, while the
        // text comparison gives 0.
        int str;  // AnsiCompareStr
    } cases[] = {
        {"ель", "ёлка", -1, -1}, {"ёлка", "жук", -1, -1},   {"Ёлка", "ёлка", 0, 1}, {"абв", "АБВ", 0, -1},
        {"яма", "Яма", 0, -1},   {"zeta", "альфа", -1, -1}, {"10", "9", -1, -1},    {"аб", "а", 1, 1},
        {"", "", 0, 0},          {"Б", "а", 1, 1},
    };
    for (const auto& c : cases) {
        // The results must be exactly -1, 0 or 1. For CompareText below only the sign or zero is
        // relied on.
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.text) << c.a << " / " << c.b;
        EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.str) << c.a << " / " << c.b;
    }
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
}

TEST(Strings, PositionsCountCharacters) {
    // Nine Cyrillic letters of two bytes plus a comma and a blank make 20 bytes but 11 characters,
    // so a function that counted bytes would fail the checks below.
    std::string s = "Привет, мир";
    EXPECT_EQ(Length(s), 11u);
    EXPECT_EQ(Pos("мир", s), 9);
    // Positions start at 1, which leaves 0 free to mean "not found"; an empty pattern counts as
    // not found too.
    EXPECT_EQ(Pos("x", s), 0);
    EXPECT_EQ(Pos("", s), 0);
    EXPECT_EQ(PosEx("и", s, 1), 3);
    // The search starts at character 4 and so passes the и at 3. The result still counts from the
    // beginning of the text, not from the start position.
    EXPECT_EQ(PosEx("и", s, 4), 10);
    // A start below 1 or past the end gives 0 and does not raise.
    EXPECT_EQ(PosEx("и", s, 0), 0);
    EXPECT_EQ(PosEx("и", s, 50), 0);
    // An index below 1 is treated as 1 and the count is not shortened for it: {0, 2} still gives
    // two characters. A count past the end stops at the end, and a zero or negative count gives an
    // empty text.
    struct Case {
        int index, count;
        const char* result;
    } cases[] = {
        {1, 6, "Привет"}, {9, 100, "мир"}, {0, 2, "Пр"}, {-5, 1, "П"}, {12, 1, ""}, {3, 0, ""}, {3, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copy(s, c.index, c.count), c.result) << c.index << "," << c.count;
    std::string t = s;
    Delete(t, 7, 5);
    EXPECT_EQ(t, "Привет");
    // Unlike Copy, Delete does not move index 0 up to 1: a start outside the text changes nothing.
    Delete(t, 0, 3);
    Delete(t, 10, 3);
    EXPECT_EQ(t, "Привет");
    // Position 7 is one past the six characters, so the text is appended.
    Insert(" всем", t, 7);
    EXPECT_EQ(t, "Привет всем");
    // Insert pulls its position into range: 100 means the end, and -3 further down means the
    // front.
    Insert("!", t, 100);
    EXPECT_EQ(t, "Привет всем!");
    Insert("«", t, -3);
    EXPECT_EQ(t, "«Привет всем!");
}

TEST(Strings, Replace) {
    // Without rfReplaceAll only the first match changes. Replaced text is not searched again, so
    // "aaa" with "a" to "aa" stops at six letters. An empty search text leaves the input as it is,
    // and rfIgnoreCase covers Cyrillic too.
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* result;
    } cases[] = {
        {"a-b-c", "-", "+", rfNone, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"Жук жук ЖУК", "жук", "кот", rfReplaceAll | rfIgnoreCase, "кот кот кот"},
        {"Жук жук", "жук", "кот", rfReplaceAll, "Жук кот"},
        {"aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"O'Brien", "'", "''", rfReplaceAll, "O''Brien"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.result) << c.s;
}

TEST(Strings, Quoting) {
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiDequotedStr("'O''Brien'", '\''), "O'Brien");
    // Text that does not open with the quote, or never closes it, comes back whole, including the
    // stray quote.
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiDequotedStr("'open", '\''), "'open");
}

TEST(Strings, Integers) {
    // A blank is accepted before the number but not after it. Both $ and 0x introduce hexadecimal,
    // and a lone sign is no number.
    struct Case {
        const char* text;
        bool ok;
        // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
        // before the minus is applied.
        std::int32_t value;
    } cases[] = {
        {"12", true, 12},         {" 12", true, 12},
        {"12 ", false, 0},        {"-7", true, -7},
        {"+7", true, 7},          {"$FF", true, 255},
        {"0x10", true, 16},       {"", false, 0},
        {"1.5", false, 0},        {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
        {"abc", false, 0},        {"-", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // The default must come back in exactly the rows where TryStrToInt refuses, so one table
        // serves both functions.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
    try {
        StrToInt("12a");
        // Reached only if nothing was thrown; without it a silent success would pass the test.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(IntToStr(-42), "-42");
    // The second argument is a minimum width. 255 is padded to four digits, while -1 is taken as
    // 64 bits and keeps its sixteen digits although two were asked for.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(Strings, Floats) {
    // Without settings both the point and the comma are decimal separators, and blanks around the
    // number are ignored. Grouped digits, an exponent without digits before or after it, values
    // too large for a double, and the words nan and inf are refused.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},      {"1,5", true, 1.5}, {" -2,25 ", true, -2.25}, {"1e3", true, 1000},
        {"1,5E-2", true, 0.015}, {".5", true, 0.5},  {"5.", true, 5},          {"1.2.3", false, 0},
        {"1 000", false, 0},     {"", false, 0},     {"e5", false, 0},         {"1e", false, 0},
        {"1e999", false, 0},     {"nan", false, 0},  {"inf", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToFloat("x"), EConvertError);
    EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
    // With settings only the settings' separator counts.
    TFormatSettings ru = TFormatSettings::Russian();
    EXPECT_EQ(StrToFloat("1,5", ru), 1.5);
    EXPECT_THROW(StrToFloat("1.5", ru), EConvertError);
    EXPECT_EQ(StrToFloatDef("1,5", 0, TFormatSettings::Invariant()), 0);
    EXPECT_EQ(StrToFloat("-2.5e1", TFormatSettings::Invariant()), -25);
}

TEST(Strings, FloatToStrShortestForm) {
    TFormatSettings ru = TFormatSettings::Russian();
    // Fifteen significant digits are kept and trailing zeros dropped, so 0.1 + 0.2, which is
    // slightly above 0.3 in binary, prints as 0,3. The rows pin the switch to exponent form:
    // 0.0001 is still plain and 0.00001 is not; fifteen integer digits are plain and 1e15 is not.
    // Minus zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},           {1.5, "1,5"},
        {-2.25, "-2,25"},   {0.1 + 0.2, "0,3"},
        {100, "100"},       {1.0 / 3, "0,333333333333333"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},     {1234567.891, "1234567,891"},
        {-0.0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, ru), c.text) << c.value;
    EXPECT_EQ(FloatToStr(2.5, TFormatSettings::Invariant()), "2.5");
}

TEST(Strings, FloatToStrFForms) {
    TFormatSettings ru = TFormatSettings::Russian();
    // An ordinary blank replaces the non-breaking space of the Russian settings, so the expected
    // texts can be typed plainly.
    ru.ThousandSeparator = " ";
    struct Case {
        double value;
        TFloatFormat format;
        // The meaning depends on the format. Precision counts significant digits; digits counts
        // decimals for the fixed forms, but the least number of exponent digits for ffExponent,
        // where 3 gives E+003. When the integer part needs more digits than the precision,
        // exponent form takes over: 123456 with precision 3 becomes 1,23E+5.
        int precision, digits;
        const char* text;
    } cases[] = {
        {1234.5, ffGeneral, 15, 0, "1234,5"},         {1234.5, ffGeneral, 3, 0, "1,23E3"},
        {1234.5, ffExponent, 5, 3, "1,2345E+003"},    {-0.00012, ffExponent, 2, 0, "-1,2E-4"},
        {1234.567, ffFixed, 15, 2, "1234,57"},        {1234.567, ffNumber, 15, 1, "1 234,6"},
        {-1234.5, ffCurrency, 15, 2, "-1 234,50 р."}, {0.125, ffFixed, 15, 2, "0,13"},
        {123456.0, ffFixed, 3, 2, "1,23E+5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, ru), c.text) << c.value;
    // Values that are not finite print as words, without separator or exponent.
    EXPECT_EQ(FloatToStrF(std::nan(""), ffExponent, 15, 2), "NAN");
    EXPECT_EQ(Format("%e", {std::numeric_limits<double>::infinity()}), "INF");
}

TEST(Strings, FormatFloatSections) {
    TFormatSettings ru = TFormatSettings::Russian();
    ru.ThousandSeparator = " ";
    // Sections separated by semicolons serve positive, negative and zero values. The choice
    // follows the rounded value: 0.001 with two decimals becomes zero and takes the third section.
    // A negative section shows the value without its minus, so (,0.00) turns -5 into (5,00). An
    // empty negative section falls back to the first one with a minus, and a missing zero section
    // falls back to the first as well.
    struct Case {
        // 0 forces a digit and # shows one only where needed, so "#.##" gives ",5" for 0.5 and "#"
        // gives nothing for 0. Quoted text is copied as it stands, and an empty format gives the
        // general form.
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 1.5, "1,50"},
        {"0.00", 0.125, "0,13"}, // half away from zero
        {"0.00", -0.125, "-0,13"},
        {"0.00", 1.005, "1,00"}, // 1.005 is just below in binary
        {"0.00", 2.675, "2,67"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234567.891, "1 234 567,89"},
        {"#,##0.00", 12.3, "12,30"},
        {",0.00;-,0.00", -1234.5, "-1 234,50"},
        {",0.00;-,0.00", 1234.5, "1 234,50"},
        {",0.00;(,0.00);'ноль'", -5, "(5,00)"},
        {",0.00;(,0.00);'ноль'", 0.001, "ноль"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 2, "2"},
        {"0.###", 1.23456, "1,235"},
        {"#.##", 0.5, ",5"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0 'руб.'", 12, "12 руб."},
        {"\"№\"0", 5, "№5"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.00;;'zero'", -3, "-3,00"},
        {"", 1.5, "1,5"},
        {"0.00", 999.999, "1000,00"},
        {"#,##0", 999999.5, "1 000 000"},
        {",0.000;(,0.000)", -1234.5678, "(1 234,568)"},
        {",0.000;(,0.000)", 0, "0,000"},
        {"########.##", 12.345, "12,35"},
        {"########.##", 0.5, ",5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, ru), c.text) << c.format << " " << c.value;
    EXPECT_EQ(FormatFloat("0.00", 3.14159, TFormatSettings::Invariant()), "3.14");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1\u00A0234,50"); // global Russian settings
}

TEST(Strings, FormatArguments) {
    TFormatSettings ru = TFormatSettings::Russian();
    // Width and precision of %s count characters: "%6s" pads "жук" with three blanks although it
    // has six bytes. An index such as "%1:s" counts from 0, and * takes the width from the
    // argument list, so {4, 7} prints 7 in four places. Without a precision, %f gives two decimals
    // and %e fifteen significant digits.
    struct Case {
        const char* format;
        std::vector<Variant> args;
        const char* text;
    };
    std::vector<Case> cases = {
        {"%s = %d", {"a", 5}, "a = 5"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3d", {7}, "007"},
        {"%f", {1.5}, "1,50"},
        {"%.2f", {2.675}, "2,67"}, // just below 2.675 in binary
        {"%.2f", {0.125}, "0,13"},
        {"%.0f", {2.5}, "3"},
        {"%8.3f", {-3.14159}, "  -3,142"},
        {"%x %X %.4x", {255, 255, 10}, "FF FF 000A"},
        {"100%%", {}, "100%"},
        {"%s", {Variant(Currency::FromString("12.5"))}, "12,5"},
        {"%s|%s", {Null(), true}, "|True"},
        {"%.2s", {"Привет"}, "Пр"},
        {"%6s|", {"жук"}, "   жук|"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%*d", {4, 7}, "   7"},
        {"%n", {1234567.5}, "1\u00A0234\u00A0567,50"},
        {"%m", {-5.5}, "-5,50 р."},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%g", {0.5}, "0,5"},
        {"%d", {static_cast<long long>(5000000000LL)}, "5000000000"},
    };
    for (const auto& c : cases) {
        std::string out;
        // A braced list has its length fixed where it is written, so each size needs its own call.
        // The default branch passes three arguments; a row with four would lose its last one.
        switch (c.args.size()) {
        case 0:
            out = Format(c.format, {}, ru);
            break;
        case 1:
            out = Format(c.format, {c.args[0]}, ru);
            break;
        case 2:
            out = Format(c.format, {c.args[0], c.args[1]}, ru);
            break;
        default:
            out = Format(c.format, {c.args[0], c.args[1], c.args[2]}, ru);
            break;
        }
        EXPECT_EQ(out, c.text) << c.format;
    }
    EXPECT_EQ(Format("%.2f", {1.5}, TFormatSettings::Invariant()), "1.50");
    // %d takes no fractional number and no text, not even one that reads as a number.
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    EXPECT_THROW(Format("%d", {"12"}), EConvertError);
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
    EXPECT_THROW(Format("%", {1}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(Strings, Booleans) {
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool(" FALSE "));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("yes"), EConvertError);
    // "yes" is not understood, as the line above shows, so the true here is the default.
    EXPECT_TRUE(StrToBoolDef("yes", true));
}

TEST(Strings, IdentifiersAndFileNames) {
    EXPECT_TRUE(IsValidIdent("_abc1"));
    EXPECT_FALSE(IsValidIdent("1abc"));
    EXPECT_FALSE(IsValidIdent(""));
    EXPECT_FALSE(IsValidIdent("a.b"));
    // The second argument allows dots between parts, but each part must be an identifier itself;
    // "a." fails for its empty last part.
    EXPECT_TRUE(IsValidIdent("a.b", true));
    EXPECT_FALSE(IsValidIdent("a.", true));
    EXPECT_FALSE(IsValidIdent("жук"));

    EXPECT_EQ(ExtractFileName("c:\\corvalt\\logs\\a.txt"), "a.txt");
    EXPECT_EQ(ExtractFileName("/var/log/b.log"), "b.log");
    // The drive colon ends the path part just as either slash does.
    EXPECT_EQ(ExtractFileName("c:a.txt"), "a.txt");
    EXPECT_EQ(ExtractFilePath("c:\\corvalt\\logs\\a.txt"), "c:\\corvalt\\logs\\");
    EXPECT_EQ(ExtractFilePath("dir/a.txt"), "dir/");
    EXPECT_EQ(ExtractFilePath("a.txt"), "");
    EXPECT_EQ(ExtractFileDir("c:\\corvalt\\a.txt"), "c:\\corvalt");
    // The trailing delimiter is dropped except at a root, where removing it would change the
    // meaning: "c:" is not the same directory as "c:\".
    EXPECT_EQ(ExtractFileDir("c:\\a.txt"), "c:\\");
    EXPECT_EQ(ExtractFileDir("/a.txt"), "/");
    EXPECT_EQ(ExtractFileExt("c:\\dir.v2\\file.TXT"), ".TXT");
    // Only a dot after the last delimiter starts an extension; the one in dir.v2 belongs to the
    // directory.
    EXPECT_EQ(ExtractFileExt("c:\\dir.v2\\file"), "");
    EXPECT_EQ(ChangeFileExt("c:\\a\\b.xml", ".cds"), "c:\\a\\b.cds");
    EXPECT_EQ(ChangeFileExt("dir.x/b", ".txt"), "dir.x/b.txt");
    EXPECT_EQ(ChangeFileExt("b.txt", ""), "b");
    // The added delimiter follows the style already in the path, and one that is present is not
    // doubled.
    EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\corvalt"), "c:\\corvalt\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\BASE\\"), "C:\\BASE\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
}

TEST(Strings, PercentEncoding) {
    // The second argument lists the characters kept besides ASCII letters and digits. ~ is not in
    // the list, so it becomes %7E in the next check.
    EXPECT_EQ(PercentEncode("a b&c", "-._"), "a%20b%26c");
    EXPECT_EQ(PercentEncode("Жук-1.x_y~", "-._"), "%D0%96%D1%83%D0%BA-1.x_y%7E");
    EXPECT_EQ(PercentEncode("a b", "", true), "a+b");
    // Hex digits are read in either case. + turns into a blank only when the flag is set, so the
    // call below leaves it alone.
    EXPECT_EQ(PercentDecode("%D0%96%d1%83+x", true), "Жу x");
    EXPECT_EQ(PercentDecode("a+b"), "a+b");
    // An escape that is cut short or has a wrong digit raises and is not passed through as text.
    for (const char* bad : {"%", "%4", "%G1", "abc%"})
        EXPECT_THROW(PercentDecode(bad), EConvertError) << bad;
}
