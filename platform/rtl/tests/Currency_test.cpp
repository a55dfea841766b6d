/*
 * Checks a decimal money type that keeps an integer count of ten-thousandths, from parsing through
 * arithmetic to text. Results are compared as text or raw counts, so no floating-point tolerance
 * hides a wrong last digit. The rounding rule depends on the operation: products and quotients
 * send ties to the even digit, while kopeck rounding sends them away from zero.
 */
#include "rtl/Currency.h"
#include "rtl/Kopecks.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rtl;

TEST(Currency, ExactAdditionAndScaling) {
    Currency a = Currency::FromString("0.1");
    Currency sum;
    // 0.1 is held as 1000 raw units, so ten additions give exactly 10000; the same sum in doubles
    // misses 1.
    for (int i = 0; i < 10; ++i)
        sum += a;
    EXPECT_EQ(sum, Currency(1));
    EXPECT_EQ((Currency::FromString("19.99") * 3).ToString(), "59.97");
    EXPECT_EQ((Currency(5) - Currency::FromString("0.0001")).ToString(), "4.9999");
    EXPECT_EQ((-Currency::FromString("2.5")).ToString(), "-2.5");
}

TEST(Currency, RoundingTiesToEven) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;
        const char* quotient;
    } cases[] = {
        {"0.0001", "0.5", "0", "0.0002"},      // 0.00005 ties to 0.0000
        {"0.0003", "0.5", "0.0002", "0.0006"}, // 0.00015 ties to 0.0002
        {"1.2345", "1.5", "1.8518", "0.823"},  // 1.85175 -> 1.8518 (even), 0.823
        {"-0.0003", "0.5", "-0.0002", "-0.0006"}, {"10", "3", "30", "3.3333"}, {"2", "3", "6", "0.6667"},
    };
    // The product of 1.2345 and 1.5 is 18517.5 raw units, a tie that goes to the even 18518.
    for (const auto& c : cases) {
        Currency a = StrToCurr(c.a), b = StrToCurr(c.b);
        EXPECT_EQ((a * b).ToString(), c.product) << c.a << " * " << c.b;
        EXPECT_EQ((a / b).ToString(), c.quotient) << c.a << " / " << c.b;
    }
    EXPECT_EQ((Currency::FromString("0.0005") / 2).ToString(), "0.0002");
    EXPECT_EQ((Currency::FromString("0.0007") / 2).ToString(), "0.0004");
}

TEST(Currency, FromDouble) {
    struct Case {
        double value;
        std::int64_t raw;
    } cases[] = {
        {1.5, 15000}, {0.1, 1000},  {123.45, 1234500}, {-0.0001, -1},      {0.00005, 1},
        {0.00015, 1}, {0.00025, 3}, {2.71828, 27183},  {-2.71828, -27183},
    };
    // The decimal ties are not ties in binary: the double for 0.00015 lies just below it and gives
    // 1, the one for 0.00025 just above and gives 3.
    for (const auto& c : cases)
        EXPECT_EQ(Currency(c.value).Raw(), c.raw) << c.value;
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
    EXPECT_THROW(Currency(1e300), EOverflow);
    EXPECT_THROW((void)Currency(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

TEST(Currency, TextForms) {
    struct Case {
        const char* text;
        const char* invariant;
        const char* local;
    } cases[] = {
        {"123.45", "123.45", "123,45"},
        {"-0.0001", "-0.0001", "-0,0001"},
        {"7", "7", "7"},
        {"  12,50 ", "12.5", "12,5"},
        {"+3.", "3", "3"},
        {"0.00005", "0", "0"},
        {"0.00015", "0.0002", "0,0002"},
        {"0.000051", "0.0001", "0,0001"},
        {"1e2", "100", "100"},
    };
    for (const auto& c : cases) {
        // Without settings either a point or a comma is taken as the decimal separator; the calls
        // below that pass settings accept only the separator of those settings.
        Currency v = StrToCurr(c.text);
        EXPECT_EQ(v.ToString(), c.invariant) << c.text;
        EXPECT_EQ(CurrToStr(v, TFormatSettings::Russian()), c.local) << c.text;
    }
    // The twenty-digit number is well formed but out of range, and parsing reports that as
    // EConvertError, not EOverflow.
    for (const char* bad : {"", "abc", "1.2.3", "12a", "-", "99999999999999999999"}) {
        EXPECT_THROW(StrToCurr(bad), EConvertError) << bad;
        EXPECT_EQ(StrToCurrDef(bad, Currency(9)), Currency(9));
    }
    // Formatting to fewer places rounds halves away from zero: .125 becomes ,13, where ties to
    // even would give ,12. Thousands are parted by no-break spaces.
    EXPECT_EQ(CurrToStrF(StrToCurr("1234567.125"), 2, true, TFormatSettings::Russian()),
              "1\u00A0234\u00A0567,13");
    EXPECT_EQ(CurrToStrF(StrToCurr("-0.005"), 2, false, TFormatSettings::Invariant()), "-0.01");
    EXPECT_EQ(StrToCurr("1,25", TFormatSettings::Russian()).ToString(), "1.25");
    EXPECT_THROW(StrToCurr("1.25", TFormatSettings::Russian()), EConvertError);
    Currency c;
    EXPECT_FALSE(TryStrToCurr("1,25", c, TFormatSettings::Invariant()));
}

TEST(Currency, OverflowAndDivisionByZero) {
    // The largest raw value leaves no room even for one ten-thousandth more.
    Currency max = Currency::FromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(max + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(max * 2, EOverflow);
    EXPECT_THROW(max * Currency(2), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
    EXPECT_THROW(Currency(1) / 0, EZeroDivide);
    EXPECT_LT(Currency(-1), Currency::FromRaw(1));
}

TEST(Currency, RoundToKopecksHalvesAwayFromZero) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"1.005", "1.01"},  {"1.0049", "1"},   {"-0.025", "-0.03"}, {"-0.0249", "-0.02"},
                 {"89.991", "89.99"}, {"0.0050", "0.01"}, {"7", "7"},         {"0", "0"}};
    // 1.005 is 100.5 kopecks and goes to 101, while 1.0049 is 100.49 and drops to 100, printed
    // without trailing zeros.
    for (const auto& c : cases)
        EXPECT_EQ(RoundToKopecks(Currency::FromString(c.in)).ToString(), c.out) << c.in;
}
