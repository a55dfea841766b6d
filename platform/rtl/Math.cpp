/*
 * Rounds doubles to integers or to a power of ten, scales integers and compares doubles with a
 * tolerance. Conversions to int64 pass through one range check that raises EInvalidOp.
 */
#include "rtl/Math.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <cmath>

namespace rtl {

namespace {

std::int64_t ToInt64(double r) {
    // The upper bound is excluded because 2^63 is a valid double but one more than the largest
    // int64; -2^63 itself fits.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<std::int64_t>(r);
}

double Power10(int digit) {
    return std::pow(10.0, digit);
}

} // namespace

std::int64_t Round(double value) {
    return ToInt64(std::nearbyint(value));
}
std::int64_t Trunc(double value) {
    return ToInt64(std::trunc(value));
}
double Frac(double value) {
    return value - std::trunc(value);
}
double Int(double value) {
    return std::trunc(value);
}

double RoundTo(double value, int digit) {
    if (!std::isfinite(value)) throw EInvalidOp("Invalid floating point operation");
    double factor = Power10(digit);
    // A tie goes to the even multiple: 1250 with digit 2 is 12.5 hundreds and gives 1200, where
    // SimpleRoundTo gives 1300.
    return std::nearbyint(value / factor) * factor;
}

double SimpleRoundTo(double value, int digit) {
    if (!std::isfinite(value)) throw EInvalidOp("Invalid floating point operation");
    double factor = Power10(digit);
    double scaled = value / factor;
    return (value < 0 ? std::trunc(scaled - 0.5) : std::trunc(scaled + 0.5)) * factor;
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long n = static_cast<long long>(a) * b;
    long long d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    long long q = n / d, r = n % d;
    // The sign comes from n because q may be 0: -1 * 1 / 2 has q = 0 and r = -1, and rounds to -1.
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    if (q < -2147483648LL || q > 2147483647LL) return -1;
    return static_cast<int>(q);
}

bool SameValue(double a, double b, double epsilon) {
    if (epsilon == 0) epsilon = std::max(std::fabs(a), std::fabs(b)) * 1e-12;
    if (a > b) return a - b <= epsilon;
    return b - a <= epsilon;
}

bool IsZero(double value, double epsilon) {
    return std::fabs(value) <= (epsilon == 0 ? 1e-12 : epsilon);
}

} // namespace rtl
