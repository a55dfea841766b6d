/*
 * Implements money as a 64-bit count of ten-thousandths, with conversions from and to text.
 * Products and quotients pass through 128-bit integers and DivRoundEven, so no precision is lost
 * before the one rounding. Arithmetic and parsing round ties to even, while CurrToStrF and
 * RoundToKopecks round halves away from zero. Results out of range raise EOverflow in arithmetic;
 * the TryStrToCurr functions return false instead.
 */
#include "rtl/Currency.h"
#include "rtl/Kopecks.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <cmath>
#include <limits>

namespace rtl {

namespace {

[[noreturn]] void Overflow() {
    throw EOverflow("Currency value out of range");
}

std::int64_t FromUnits(long long units) {
    std::int64_t r;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(units), Currency::Scale, &r)) Overflow();
    return r;
}

// Rounds num / den to the nearest integer, ties to even (den != 0).
std::int64_t DivRoundEven(__int128 num, __int128 den) {
    // With a positive divisor the remainder has the sign of the whole quotient, and the comparison
    // with den below works.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r != 0) {
        // Division cuts toward zero, so the remainder decides: 25 / 10 stays 2, 35 / 10 becomes 4,
        // -35 / 10 becomes -4. The sign comes from r because q may be 0, as in -7 / 10, which
        // gives -1.
        __int128 twice = (r < 0 ? -r : r) * 2;
        bool neg = r < 0;
        if (twice > den || (twice == den && (q % 2 != 0))) q += neg ? -1 : 1;
    }
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        Overflow();
    return static_cast<std::int64_t>(q);
}

} // namespace

Currency::Currency(int units) : raw_(FromUnits(units)) {}
Currency::Currency(long units) : raw_(FromUnits(units)) {}
Currency::Currency(long long units) : raw_(FromUnits(units)) {}

Currency::Currency(double value) {
    // Must come before the range check, since a NaN compares false with both limits and would
    // reach the cast.
    if (!std::isfinite(value)) throw EInvalidOp("Invalid floating point operation");
    long double scaled = static_cast<long double>(value) * Scale;
    // Converting a floating value outside the integer's range is undefined, so the limits are
    // checked before the cast.
    if (scaled >= 9223372036854775807.0L || scaled < -9223372036854775808.0L) Overflow();
    // 0.03125 scales to exactly 312.5 and becomes 312, that is 0.0312.
    raw_ = static_cast<std::int64_t>(std::nearbyintl(scaled)); // default rounding: to nearest, ties to even
}

Currency Currency::FromString(std::string_view text) {
    Currency c;
    if (!TryStrToCurr(text, c))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return c;
}

std::string Currency::ToString() const {
    return CurrToStr(*this, TFormatSettings::Invariant());
}

Currency Currency::operator-() const {
    // The smallest raw value has no positive counterpart in 64 bits.
    if (raw_ == std::numeric_limits<std::int64_t>::min()) Overflow();
    return FromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other) {
    if (__builtin_add_overflow(raw_, other.raw_, &raw_)) Overflow();
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    if (__builtin_sub_overflow(raw_, other.raw_, &raw_)) Overflow();
    return *this;
}

Currency& Currency::operator*=(Currency other) {
    // The product of two raw values carries the scale twice, so one is divided out: 1.5 * 2.25 is
    // 15000 * 22500 / 10000 = 33750, or 3.375.
    raw_ = DivRoundEven(static_cast<__int128>(raw_) * other.raw_, Scale);
    return *this;
}

Currency& Currency::operator/=(Currency other) {
    if (other.raw_ == 0) throw EZeroDivide("Division by zero");
    // Scaling the dividend first keeps the four decimals: 1 / 3 is 100000000 / 30000, rounded to
    // 3333, or 0.3333.
    raw_ = DivRoundEven(static_cast<__int128>(raw_) * Scale, other.raw_);
    return *this;
}

Currency& Currency::operator*=(std::int64_t factor) {
    // A plain integer factor carries no scale, so the product needs no division or rounding.
    if (__builtin_mul_overflow(raw_, factor, &raw_)) Overflow();
    return *this;
}

Currency& Currency::operator/=(std::int64_t divisor) {
    if (divisor == 0) throw EZeroDivide("Division by zero");
    raw_ = DivRoundEven(raw_, divisor);
    return *this;
}

std::string CurrToStr(Currency value) {
    return CurrToStr(value, FormatSettings());
}

std::string CurrToStr(Currency value, const TFormatSettings& settings) {
    std::int64_t raw = value.Raw();
    bool neg = raw < 0;
    // Negated as unsigned, because the smallest value cannot be negated as a signed one.
    unsigned long long mag =
        neg ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
    std::string r = neg ? "-" : "";
    r += std::to_string(mag / 10000);
    unsigned frac = static_cast<unsigned>(mag % 10000);
    if (frac != 0) {
        std::string f = std::to_string(frac);
        // The fraction needs its leading zeros back: raw 10500 leaves 500, padded to "0500" and
        // trimmed to "05", giving 1.05. The trimming stops because frac is not zero.
        f.insert(0, 4 - f.size(), '0');
        while (f.back() == '0')
            f.pop_back();
        r.push_back(settings.DecimalSeparator);
        r += f;
    }
    return r;
}

std::string CurrToStrF(Currency value, int digits, bool thousands) {
    return CurrToStrF(value, digits, thousands, FormatSettings());
}

std::string CurrToStrF(Currency value, int digits, bool thousands, const TFormatSettings& settings) {
    if (digits < 0) digits = 0;
    if (digits > 4) digits = 4;
    static const std::int64_t pow10[] = {10000, 1000, 100, 10, 1};
    // How many raw units the last digit shown is worth: 100 for two decimals.
    std::int64_t unit = pow10[digits];
    std::int64_t rounded = value.Raw();
    if (unit > 1) {
        // Text rounding is half away from zero, as the class library's formatting does.
        __int128 q = rounded / unit, rem = rounded % unit;
        // 1.005 with two digits: 10050 / 100 is 100, remainder 50, so it becomes 101 and prints as
        // 1.01. Ties to even would give 1.00.
        if (2 * (rem < 0 ? -rem : rem) >= unit) q += rounded < 0 ? -1 : 1;
        rounded = static_cast<std::int64_t>(q);
    }
    // The sign is taken after rounding, so -0.004 with two digits prints as 0.00 without a minus.
    bool neg = rounded < 0;
    unsigned long long mag =
        neg ? 0ULL - static_cast<unsigned long long>(rounded) : static_cast<unsigned long long>(rounded);
    unsigned long long div = 1;
    for (int i = 0; i < digits; ++i)
        div *= 10;
    std::string ip = std::to_string(mag / div);
    if (thousands && !settings.ThousandSeparator.empty() && ip.size() > 3) {
        std::string g;
        for (std::size_t i = 0; i < ip.size(); ++i) {
            g.push_back(ip[i]);
            std::size_t left = ip.size() - i - 1;
            // A separator goes wherever a multiple of three digits is still to come: in 1234567
            // after the 1 and the 4.
            if (left > 0 && left % 3 == 0) g += settings.ThousandSeparator;
        }
        ip = g;
    }
    std::string r = neg ? "-" + ip : ip;
    if (digits > 0) {
        std::string f = std::to_string(mag % div);
        f.insert(0, static_cast<std::size_t>(digits) - f.size(), '0');
        r.push_back(settings.DecimalSeparator);
        r += f;
    }
    return r;
}

namespace {

// Parses exactly, without floating point unless there is an exponent. Either separator may serve
// as the decimal point, but only once, so "1.234,56" is refused. On failure value stays as it was.
bool ParseCurr(std::string_view text, Currency& value, char sep1, char sep2) {
    std::string t = Trim(text);
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    __int128 mag = 0;
    int decimals = 0;
    bool point = false, digits = false;
    int roundDigit = -1; // the fifth decimal
    bool sticky = false; // anything non-zero after it
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (!point || decimals < 4) {
                mag = mag * 10 + (c - '0');
                if (point) ++decimals;
                // Keeps mag far from the limits of 128 bits however many digits follow; the exact
                // range check comes at the end.
                if (mag > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) * 10) return false;
            } else if (roundDigit < 0) {
                roundDigit = c - '0';
            } else if (c != '0') {
                sticky = true;
            }
        } else if ((c == sep1 || c == sep2) && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Refuses an empty text, a lone sign and a lone separator.
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        double d;
        if (!TryStrToFloat(t, d)) return false; // the separator was checked above
        // A number too large for Currency makes the constructor throw, which becomes false here.
        try {
            value = Currency(d);
        } catch (const Exception&) {
            return false;
        }
        return true;
    }
    if (i != t.size()) return false;
    // Fills up to four decimals: "1.5" arrives as 15 with one decimal and becomes 15000.
    for (; decimals < 4; ++decimals)
        mag *= 10;
    // Ties go to even, and any later non-zero digit breaks the tie: 0.00025 gives 2 units, 0.00035
    // gives 4, 0.000251 gives 3.
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || mag % 2 != 0))) ++mag;
    if (neg) mag = -mag;
    // Checked after the sign is applied, as the negative range reaches one unit further.
    if (mag > std::numeric_limits<std::int64_t>::max() || mag < std::numeric_limits<std::int64_t>::min())
        return false;
    value = Currency::FromRaw(static_cast<std::int64_t>(mag));
    return true;
}

} // namespace

bool TryStrToCurr(std::string_view text, Currency& value) {
    return ParseCurr(text, value, '.', ',');
}

bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings) {
    // Passing the same separator twice leaves only the one from the settings valid.
    return ParseCurr(text, value, settings.DecimalSeparator, settings.DecimalSeparator);
}

Currency StrToCurr(std::string_view text) {
    return Currency::FromString(text);
}

Currency StrToCurr(std::string_view text, const TFormatSettings& settings) {
    Currency c;
    if (!TryStrToCurr(text, c, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return c;
}

Currency StrToCurrDef(std::string_view text, Currency def) {
    Currency c;
    return TryStrToCurr(text, c) ? c : def;
}

Currency RoundToKopecks(Currency value) {
    const std::int64_t raw = value.Raw();
    const std::int64_t magnitude = raw < 0 ? -raw : raw;
    // A kopeck is 100 raw units. Working on the magnitude rounds halves away from zero on both
    // sides: 1.005 is (10050 + 50) / 100 = 101 kopecks, and -1.005 gives -101.
    const std::int64_t kopecks = (magnitude + 50) / 100;
    return Currency::FromRaw((raw < 0 ? -kopecks : kopecks) * 100);
}

} // namespace rtl
