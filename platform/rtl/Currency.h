#pragma once
// Currency: a fixed-point amount with four decimals, held as an int64 scaled by 10000 (the class library's
// Currency and SQL Server's money).
//
// Addition, subtraction and multiplication by an integer are exact. Multiplication and division by a
// Currency, division by an integer and conversion from double round to the nearest 0.0001 with ties to even,
// as the class library's floating-point unit does. Results outside the range raise EOverflow; division by
// zero raises EZeroDivide.

#include "rtl/FormatSettings.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    explicit Currency(int units);
    explicit Currency(long units);
    explicit Currency(long long units);
    explicit Currency(double value); // rounded to 4 decimals, ties to even

    static constexpr Currency FromRaw(std::int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    static Currency FromDouble(double value) { return Currency(value); }
    // "123.45", "-0.0001", also with ',' as the decimal separator; EConvertError otherwise.
    static Currency FromString(std::string_view text);

    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    explicit operator double() const { return ToDouble(); }
    // Invariant text with '.' and no trailing zeros: "123.45", "-0.0001", "7".
    std::string ToString() const;
    // Whole units, truncated toward zero.
    std::int64_t Trunc() const { return raw_ / Scale; }

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(Currency other);
    Currency& operator/=(Currency other);
    Currency& operator*=(std::int64_t factor);
    Currency& operator/=(std::int64_t divisor);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }
    friend Currency operator*(Currency a, std::int64_t b) { return a *= b; }
    friend Currency operator*(std::int64_t a, Currency b) { return b *= a; }
    friend Currency operator/(Currency a, std::int64_t b) { return a /= b; }

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    std::int64_t raw_ = 0;
};

// Shortest text with the settings' decimal separator: "12,5", "-0,0001", "7".
std::string CurrToStr(Currency value);
std::string CurrToStr(Currency value, const TFormatSettings& settings);
// Fixed decimals ("12,50"); with thousand separators when 'thousands' is set.
std::string CurrToStrF(Currency value, int digits, bool thousands = false);
std::string CurrToStrF(Currency value, int digits, bool thousands, const TFormatSettings& settings);
// Accepts '.' or ',' as the decimal separator, blanks around, a sign; more than 4 decimals are rounded
// (ties to even). EConvertError "'x' is not a valid floating point value" otherwise.
Currency StrToCurr(std::string_view text);
Currency StrToCurrDef(std::string_view text, Currency def);
bool TryStrToCurr(std::string_view text, Currency& value);
// With settings: only the settings' DecimalSeparator is accepted.
Currency StrToCurr(std::string_view text, const TFormatSettings& settings);
bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings);

} // namespace rtl
