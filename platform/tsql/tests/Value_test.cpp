// Conversions of values as CAST does them: datetime rounding and text forms, exact decimals, GUIDs, errors.

#include "tsql/SqlError.h"
#include "tsql/Text.h"
#include "tsql/Value.h"

#include <gtest/gtest.h>

using tsql::SqlType;
using tsql::TypeId;
using tsql::Value;

namespace {

// Goes through Convert and then FormatValue, so one expected string checks both the parsing and
// the rounding. An SqlError from a text that does not convert is not caught here and fails the
// calling test.
std::string AsDateTime(const std::string& text) {
    Value v =
        tsql::Convert(Value::Text(text), SqlType::String(TypeId::VarChar, 50), SqlType::Of(TypeId::DateTime));
    return tsql::FormatValue(v, SqlType::Of(TypeId::DateTime));
}

// A datetime holds time in steps of 1/300 second, so the milliseconds shown end in 0, 3 or 7. For
// example .005 is 1.5 steps, rounds up to 2 and shows as .007, while .999 is 299.7 steps, rounds
// to a full second and here carries the date into the next year. The texts with dots need the
// day-month-year order to be in force, which this test relies on and does not set.
TEST(Value, DateTimeTextFormsAndRounding) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"20240105", "2024-01-05 00:00:00.000"},
        {"20240105 13:45:10", "2024-01-05 13:45:10.000"},
        {"20240105 13:45:10.123", "2024-01-05 13:45:10.123"},
        {"20240105 13:45:10:123", "2024-01-05 13:45:10.123"},
        {"2024-01-05T13:45:10", "2024-01-05 13:45:10.000"},
        {"2024.05.01 13:45:10.500", "2024-01-05 13:45:10.500"}, // dmy: a year first is followed by day, month
        {"05.01.2024", "2024-01-05 00:00:00.000"},
        {"05.01.2024 08:00", "2024-01-05 08:00:00.000"},
        {"20241231 23:59:59.999", "2025-01-01 00:00:00.000"},
        {"20240105 10:00:00.996", "2024-01-05 10:00:00.997"},
        {"20240105 10:00:00.994", "2024-01-05 10:00:00.993"},
        {"20240105 10:00:00.001", "2024-01-05 10:00:00.000"},
        {"20240105 10:00:00.002", "2024-01-05 10:00:00.003"},
        {"20240105 10:00:00.005", "2024-01-05 10:00:00.007"},
        {"20240229", "2024-02-29 00:00:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsDateTime(c.text), c.expected) << c.text;
}

// The error number depends on the target type as well as on the text. 31.02.2024 gives 242 for
// datetime but 241 for date, and a number too large gives 248 for int, 244 for smallint and
// tinyint, and 8114 for bigint. With the day before the month, 2024-03-15 asks datetime for month
// 15, hence 242; smalldatetime ends in June 2079, so 2080 is out of its range.
TEST(Value, BadDatesAndNumbersRaiseSqlServerErrors) {
    struct Case {
        const char* text;
        TypeId to;
        int number;
    } cases[] = {
        {"20230229", TypeId::DateTime, 242}, {"31.02.2024", TypeId::DateTime, 242},
        {"2024-03-15", TypeId::DateTime, 242}, {"2024-03-15 10:00", TypeId::SmallDateTime, 242},
        {"2080-01-01", TypeId::SmallDateTime, 242}, {"31.02.2024", TypeId::Date, 241},
        {"2024-15-03", TypeId::Date, 241},   {"2024/03", TypeId::DateTime, 241},
        {"abc", TypeId::Date, 241},          {"12a", TypeId::Int, 245},
        {"1.5", TypeId::Int, 245},           {"x", TypeId::Decimal, 8114},
        {"1e", TypeId::Float, 8114},         {"zz", TypeId::UniqueIdentifier, 8169},
        {"3000000000", TypeId::Int, 248},    {"300", TypeId::TinyInt, 244},
        {"40000", TypeId::SmallInt, 244},    {"99999999999999999999", TypeId::BigInt, 8114},
    };
    for (const auto& c : cases) {
        try {
            tsql::Convert(Value::Text(c.text), SqlType::String(TypeId::VarChar, 20), SqlType::Of(c.to));
            // Reached only when Convert returns instead of throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << c.text << " converted";
        } catch (const tsql::SqlError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.text << ": " << e.what();
        }
    }
}

// How each SET DATEFORMAT reads the text forms of a date for datetime and for date (ISO forms with
// dashes are not language-neutral for datetime and smalldatetime, they are for date and datetime2).
TEST(Value, DateFormatsReadTextsAsSqlServerDoes) {
    using tsql::DateOrder;
    struct Case {
        DateOrder order;
        const char* text;
        // Either a bare date, meaning midnight, or a date with hours and minutes.
        const char* asDateTime;
        // Differs from asDateTime where a dashed date is read by the session's order for one type
        // and as ISO for the other: under Dmy 2024-03-11 is 3 November as smalldatetime and 11
        // March as date.
        const char* asDate;
    } cases[] = {
        {DateOrder::Dmy, "2024-03-11", "2024-11-03", "2024-03-11"},
        {DateOrder::Dmy, "2024/03/11", "2024-11-03", "2024-11-03"},
        {DateOrder::Dmy, "2024.03.11 08:15", "2024-11-03 08:15", "2024-11-03"},
        {DateOrder::Dmy, "2024-03-11T08:15:00", "2024-03-11 08:15", "2024-03-11"},
        {DateOrder::Dmy, "20240311 08:15", "2024-03-11 08:15", "2024-03-11"},
        {DateOrder::Dmy, "11.03.2024", "2024-03-11", "2024-03-11"},
        {DateOrder::Dmy, "11/03/24", "2024-03-11", "2024-03-11"},
        {DateOrder::Mdy, "2024-03-11", "2024-03-11", "2024-03-11"},
        {DateOrder::Mdy, "03/11/2024", "2024-03-11", "2024-03-11"},
        {DateOrder::Mdy, "03/11/99", "1999-03-11", "1999-03-11"},
        {DateOrder::Ymd, "24/03/11", "2024-03-11", "2024-03-11"},
        {DateOrder::Ymd, "03/11/2024", "2024-03-11", "2024-03-11"},
        {DateOrder::Ydm, "24/11/03", "2024-03-11", "2024-03-11"},
        {DateOrder::Ydm, "2024-11-03", "2024-03-11", "2024-11-03"},
        {DateOrder::Myd, "03/24/11", "2024-03-11", "2024-03-11"},
        {DateOrder::Dym, "11/24/03", "2024-03-11", "2024-03-11"},
        {DateOrder::Dym, "11/2024/03", "2024-03-11", "2024-03-11"},
    };
    // The date order outlives the test, and the other date tests expect the one they started with.
    // The member initializer saves it before the loop changes it, and the destructor puts it back
    // even when a conversion throws out of the loop.
    struct Restore {
        DateOrder saved = tsql::CurrentDateOrder();
        ~Restore() { tsql::SetCurrentDateOrder(saved); }
    } restore;
    for (const auto& c : cases) {
        // Convert takes no order argument, so the order must be set before both conversions of the
        // case.
        tsql::SetCurrentDateOrder(c.order);
        Value dt = tsql::Convert(Value::Text(c.text), SqlType::String(TypeId::VarChar, 30),
                                 SqlType::Of(TypeId::SmallDateTime));
        Value d =
            tsql::Convert(Value::Text(c.text), SqlType::String(TypeId::VarChar, 30), SqlType::Of(TypeId::Date));
        std::string got = tsql::FormatValue(dt, SqlType::Of(TypeId::SmallDateTime));
        std::string want = c.asDateTime;
        // Ten characters are a date alone: 2024-11-03 becomes 2024-11-03 00:00, while 2024-11-03
        // 08:15 already has its 16 characters and stays.
        if (want.size() == 10) want += " 00:00";
        // The first 16 characters end at the minutes, the precision of smalldatetime, so the
        // expected texts need no seconds.
        EXPECT_EQ(got.substr(0, 16), want) << c.text << " as smalldatetime";
        EXPECT_EQ(tsql::FormatValue(d, SqlType::Of(TypeId::Date)), c.asDate) << c.text << " as date";
    }
}

TEST(Value, DecimalsAreExact) {
    Value v = tsql::Convert(Value::Text("12345678901.2345"), SqlType::String(TypeId::VarChar, 30),
                            SqlType::Of(TypeId::Money));
    // Money is an integer count of ten-thousandths: 12345678901.2345 times 10000 is
    // 123456789012345, which needs 64 bits.
    EXPECT_EQ(v.AsInt(), 123456789012345LL);
    EXPECT_EQ(tsql::FormatValue(v, SqlType::Of(TypeId::Money)), "12345678901.2345");
    // A half is rounded away from zero, so 2.345 at scale 2 becomes 2.35.
    Value r =
        tsql::Convert(Value::Text("2.345"), SqlType::String(TypeId::VarChar, 10), SqlType::Decimal(10, 2));
    EXPECT_EQ(tsql::FormatValue(r, SqlType::Decimal(10, 2)), "2.35");
    // The same rule on the negative side: -0.5 at scale 0 gives -1, where rounding half to even
    // would give 0.
    Value n =
        tsql::Convert(Value::Text("-0.5"), SqlType::String(TypeId::VarChar, 10), SqlType::Decimal(5, 0));
    EXPECT_EQ(tsql::FormatValue(n, SqlType::Decimal(5, 0)), "-1");
    // money to varchar keeps 2 decimals, as CAST does
    EXPECT_EQ(tsql::Convert(v, SqlType::Of(TypeId::Money), SqlType::String(TypeId::VarChar, 30)).Str(),
              "12345678901.23");
}

// ParseGuid reports success by its result and writes one normal form, upper case without braces or
// surrounding blanks, so GUIDs written differently compare equal as plain strings.
TEST(Value, GuidsWithAndWithoutBraces) {
    std::string a, b;
    ASSERT_TRUE(tsql::ParseGuid("{65e8af5f-7643-44ab-baac-3f53e276c08b}", a));
    ASSERT_TRUE(tsql::ParseGuid("65E8AF5F-7643-44AB-BAAC-3F53E276C08B", b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "65E8AF5F-7643-44AB-BAAC-3F53E276C08B");
    ASSERT_TRUE(tsql::ParseGuid("  65e8af5f-7643-44ab-baac-3f53e276c08b ", b));
    EXPECT_EQ(b, a);
    // a digit short, a letter past F at either end, a dash missing or moved, a two-byte letter in
    // place of two digits
    for (const char* bad : {"65E8AF5F-7643-44AB-BAAC-3F53E276C08", "65E8AF5F-7643-44AB-BAAC-3F53E276C08G",
                            "g5E8AF5F-7643-44AB-BAAC-3F53E276C08B", "65E8AF5F_7643-44AB-BAAC-3F53E276C08B",
                            "-5E8AF5F-7643-44AB-BAAC-3F53E276C08B", "65E8AF5F-7643-44AB-BAAC-3F53E276C0\xD0\x91",
                            "65E8AF5F-7643-44AB-BAAC3-F53E276C08B"})
        EXPECT_FALSE(tsql::ParseGuid(bad, b)) << bad;
}

TEST(Value, ShellForms) {
    EXPECT_EQ(tsql::FormatValue(Value::Float(0.1), SqlType::Of(TypeId::Float)), "0.1");
    EXPECT_EQ(tsql::FormatValue(Value::Bit(true), SqlType::Of(TypeId::Bit)), "1");
    EXPECT_EQ(tsql::FormatValue(Value::Binary(std::string("\x01\xAB", 2)), SqlType::Of(TypeId::VarBinary)),
              "0x01AB");
    // The last argument counts units of 100 nanoseconds, so 1234567 is .1234567 of a second. The
    // same ticks are then formatted as datetime2, date and time, each showing only its own part.
    int64_t t = tsql::MakeTicks(2024, 3, 1, 8, 5, 3, 1234567);
    EXPECT_EQ(tsql::FormatValue(Value::DateTime(t), SqlType::Of(TypeId::DateTime2)),
              "2024-03-01 08:05:03.1234567");
    EXPECT_EQ(tsql::FormatValue(Value::Date(t), SqlType::Of(TypeId::Date)), "2024-03-01");
    EXPECT_EQ(tsql::FormatValue(Value::Time(t), SqlType::Of(TypeId::Time)), "08:05:03.1234567");
}

} // namespace

namespace {

// Days count from 1899-12-30 and the fraction is the time of day, so noon on 1900-01-01 is 2.5.
// Before that day the fraction still runs forward from midnight: -1.25 is one day back, 29
// December, at 06:00, not 18:00 on the 28th.
TEST(Value, TDateTimeDays) {
    struct Case {
        int64_t ticks;
        double days;
    } cases[] = {
        {tsql::MakeTicks(1899, 12, 30), 0.0},
        {tsql::MakeTicks(1900, 1, 1, 12), 2.5},
        {tsql::MakeTicks(2024, 3, 15, 6), 45366.25},
        {tsql::MakeTicks(1899, 12, 29, 6), -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tsql::TicksToOleDate(c.ticks), c.days);
        // The way back can be compared exactly because the fractions used, quarters and halves of
        // a day, have exact binary forms.
        EXPECT_EQ(tsql::OleDateToTicks(c.days), c.ticks);
    }
}

} // namespace

// The collations' order, with texts whose common head ends inside a character: a difference in the second
// or third byte of a Cyrillic or other multi-byte letter orders by the letters, not by a byte on its own.
TEST(Value, CollationsCompareTextsByTheirLetters) {
    using tsql::Collation;
    struct Case {
        const char* a;
        const char* b;
        Collation c;
        // The exact result for a against b, not just its sign: -1, 0 or 1.
        int expected;
    } cases[] = {
        {"Клиент 1", "Клиент 2", Collation::CI, -1},
        {"Клиент", "клиент", Collation::CI, 0},
        {"Клиент", "клиент", Collation::CS, -1},
        {"Кот", "Лот", Collation::BIN, -1},          // К and Л differ in their second byte only
        {"кот", "КОТ   ", Collation::CI, 0},         // trailing blanks ignored
        {"Клиент", "Клиент 2", Collation::CI, -1},
        {"Клиент 2", "Клиент", Collation::CI, 1},
        {"ежик", "ёжик", Collation::CI, -1},         // Ё right after Е
        {"ёжик", "жук", Collation::CI, -1},
        {"ёжик", "жук", Collation::BIN, 1},          // by code point
        {"Ёжик", "ёжик", Collation::CI, 0},
        {"цена €1", "цена ₽1", Collation::CI, -1},   // a three-byte letter differing in its last byte
        {"\x9A\x9A", "\x9A\x9B", Collation::CI, -1}, // stray continuation bytes compare as themselves
        {"\xD0", "\xD0\x9A", Collation::CI, -1},     // a cut letter at the end
        {"", "", Collation::CI, 0},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(tsql::CollateCompare(t.a, t.b, t.c), t.expected) << t.a << " : " << t.b;
        // Swapping the texts must negate the result, and equal texts must stay 0; a comparison
        // that broke this could not be used for sorting.
        EXPECT_EQ(tsql::CollateCompare(t.b, t.a, t.c), -t.expected) << t.b << " : " << t.a;
    }
}
