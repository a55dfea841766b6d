/*
 * Checks rounding, scaled integer division and comparison with a tolerance. Round and RoundTo send
 * ties to the even digit, while SimpleRoundTo and MulDiv send them away from zero.
 */
#include "rtl/Math.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rtl;

TEST(Math, Rounding) {
    struct Case {
        double value;
        std::int64_t round, trunc;
    } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-3.5, -4, -3}, {2.4999, 2, 2}, {-0.6, -1, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.value), c.round) << c.value;
        EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
    }
    EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2);
    EXPECT_DOUBLE_EQ(RoundTo(1.125, -2), 1.12); // exact tie: to even
    // The second argument is a power of ten: 1 rounds to tens, -2 to hundredths.
    EXPECT_DOUBLE_EQ(RoundTo(1234.5, 1), 1230);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1.125), 1.13); // exact tie: away from zero
    EXPECT_DOUBLE_EQ(SimpleRoundTo(-1.125), -1.13);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1234.5, 0), 1235);
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // The value is finite but far too large for a 64-bit result.
    EXPECT_THROW(Round(1e300), EInvalidOp);
    EXPECT_THROW(RoundTo(std::numeric_limits<double>::infinity(), 0), EInvalidOp);
}

TEST(Math, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {10, 5, 4, 13}, {10, 3, 4, 8}, {-10, 5, 4, -13}, {10, 5, -4, -13},        {-10, -5, -4, -13},
        {7, 1, 2, 4},   {5, 1, 2, 3},  {1, 1, 3, 0},     {100000, 100000, 1, -1}, {1, 1, 0, -1},
    };
    // 10 * 5 / 4 is 12.5 and gives 13. A result that doesn't fit an int, such as 10000000000,
    // gives -1, as does a zero divisor, so -1 alone doesn't prove an error.
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1, 1.001));
    EXPECT_TRUE(SameValue(1, 1.001, 0.01));
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-3));
}
