/*
 * Implements the values and types of a T-SQL engine: a tagged value, the rules that turn it from
 * one SQL type into another, and the calendar and text routines these rules need. Convert is the
 * centre: it branches on the target type, then on the kind the value is held as, and asks the
 * source type for what the kind does not tell, such as money against decimal. Texts enter through
 * the parsers and leave through the Format functions, and FitString gives text and binary results
 * their declared length. Conversion errors go to Raise, and the code after such a call relies on
 * it not returning.
 */
#include "tsql/Value.h"

#include "tsql/SqlError.h"
#include "tsql/Text.h"

#include "rtl/Encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace tsql {

// Returns the length in bytes, not characters, of the currency sign that s starts with, or 0 when
// it starts with none. The sign is decoded from UTF-8 by hand: the euro sign is E2 82 AC, so n is
// 3, cp goes from 0x2 to 0x82 to 0x20AC, which lies within 0x20A0 to 0x20B1, and the result is 3.
size_t CurrencySignLength(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = (unsigned char)s[0];
    // a backslash is the yen sign of the Japanese code page: SQL Server reads it as a currency sign too
    if (c == '$' || c == '\\') return 1;
    // Below 0xC0 stand the other ASCII characters and UTF-8's continuation bytes, and neither can
    // begin a sign of several bytes.
    if (c < 0xC0) return 0;
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // A sequence cut off at the end of the text counts as no sign, and the check keeps the loop
    // below from reading past the view.
    if (s.size() < n) return 0;
    uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | ((unsigned char)s[k] & 0x3F);
    bool sign = (cp >= 0xA2 && cp <= 0xA5) || cp == 0x9F2 || cp == 0x9F3 || cp == 0xE3F || cp == 0x17DB ||
                (cp >= 0x20A0 && cp <= 0x20B1) || cp == 0xFDFC || cp == 0xFE69 || cp == 0xFF04 ||
                cp == 0xFFE0 || cp == 0xFFE1 || cp == 0xFFE5 || cp == 0xFFE6;
    return sign ? n : 0;
}

// Measures the run of at most one currency sign and at most one plus or minus, in either order, at
// the start of a money text: '-$5' and '$-5' both give 2, while '--5' gives 1 because the second
// minus ends the run. Blanks are not skipped, so MoneyZeroText trims first. currency may be null;
// otherwise it tells whether a currency sign was seen.
size_t MoneyPrefixLength(std::string_view s, bool* currency) {
    size_t n = 0;
    bool sign = false, cur = false;
    for (;;) {
        size_t c = cur ? 0 : CurrencySignLength(s.substr(n));
        if (c) {
            cur = true;
        } else if (!sign && n < s.size() && (s[n] == '+' || s[n] == '-')) {
            sign = true;
            c = 1;
        } else {
            break;
        }
        n += c;
    }
    if (currency) *currency = cur;
    return n;
}

namespace {

struct TypeInfo {
    TypeId id;
    const char* name;
    int precedence; // higher wins
};

// SQL Server data type precedence (user-defined highest .. binary lowest).
const TypeInfo kTypes[] = {
    {TypeId::Null, "null", 0},
    {TypeId::Bit, "bit", 12},
    {TypeId::TinyInt, "tinyint", 13},
    {TypeId::SmallInt, "smallint", 14},
    {TypeId::Int, "int", 15},
    {TypeId::BigInt, "bigint", 16},
    {TypeId::Decimal, "decimal", 17},
    {TypeId::Numeric, "numeric", 17},
    {TypeId::Money, "money", 19},
    {TypeId::SmallMoney, "smallmoney", 18},
    {TypeId::Float, "float", 21},
    {TypeId::Real, "real", 20},
    {TypeId::Char, "char", 2},
    {TypeId::VarChar, "varchar", 3},
    {TypeId::NChar, "nchar", 4},
    {TypeId::NVarChar, "nvarchar", 5},
    {TypeId::Text, "text", 7},
    {TypeId::NText, "ntext", 8},
    {TypeId::Xml, "xml", 27},
    {TypeId::DateTime, "datetime", 24},
    {TypeId::SmallDateTime, "smalldatetime", 23},
    {TypeId::DateTime2, "datetime2", 25},
    {TypeId::Date, "date", 22},
    {TypeId::Time, "time", 22},
    {TypeId::UniqueIdentifier, "uniqueidentifier", 10},
    {TypeId::Binary, "binary", 1},
    {TypeId::VarBinary, "varbinary", 1},
    {TypeId::Image, "image", 9},
    {TypeId::SqlVariant, "sql_variant", 26},
};

// The lookup is by position, so kTypes must list its rows in the order of TypeId's values. A row
// added or moved in one place only would give the types behind it a wrong name and precedence.
const TypeInfo& Info(TypeId id) {
    return kTypes[static_cast<int>(id)];
}

// Gives 1 for n of 0 or less. 10^18 is the largest power of ten an int64_t holds, so n must not
// exceed 18.
int64_t Pow10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// a type as SQL Server's conversion messages name it: decimal is "numeric"
std::string MessageTypeName(const SqlType& t) {
    return t.id == TypeId::Decimal ? "numeric" : t.BaseName();
}

// A text of datetime or smalldatetime whose parts are no date of the type's range (month 13, 30 February).
[[noreturn]] void DateOutOfRange(const SqlType& from, const SqlType& to) {
    Raise(242,
          "The conversion of a " + std::string(from.IsText() ? from.BaseName() : "varchar") + " data type to a " +
              to.BaseName() + " data type resulted in an out-of-range value.",
          true);
}

// The order of a date's parts CONVERT's style sets; the session's date format without a style.
DateOrder StyleDateOrder(int style) {
    // The styles listed are grouped by the order in which FormatDateStyle writes them, so a text
    // is read in the order the same style gave it: 101 writes 4 March as 03/04/2024, and Mdy takes
    // the 03 as the month again.
    switch (style) {
    case 1:
    case 101:
    case 10:
    case 110:
        return DateOrder::Mdy;
    case 3:
    case 103:
    case 4:
    case 104:
    case 5:
    case 105:
        return DateOrder::Dmy;
    case 2:
    case 102:
    case 11:
    case 111:
    case 20:
    case 120:
    case 21:
    case 121:
    case 23:
    case 126:
    case 127:
        return DateOrder::Ymd;
    default:
        return CurrentDateOrder();
    }
}

// The target type alone picks the error, and only the integer message quotes the value. A source
// that is not a text type is called varchar.
[[noreturn]] void ConversionFailed(const Value& v, const SqlType& from, const SqlType& to) {
    std::string src = from.IsText() ? from.BaseName() : "varchar";
    if (to.IsInteger()) {
        Raise(245,
              "Conversion failed when converting the " + src + " value '" + v.Str() + "' to data type " +
                  to.BaseName() + ".",
              true);
    }
    if (to.IsDateTime()) {
        Raise(241, "Conversion failed when converting date and/or time from character string.", true);
    }
    if (to.id == TypeId::UniqueIdentifier) {
        Raise(8169, "Conversion failed when converting from a character string to uniqueidentifier.", true);
    }
    if (to.id == TypeId::Money || to.id == TypeId::SmallMoney) {
        Raise(235, "Cannot convert a char value to money. The char value has incorrect syntax.", true);
    }
    Raise(8114, "Error converting data type " + src + " to " + MessageTypeName(to) + ".", true);
}

// value appears only in the message for tinyint, smallint and bit, so callers may pass an empty
// string where the target is another type. The source is worded by its family: bigint into int is
// an 'expression', int into decimal stays 'int', decimal into int is 'numeric' and money into int
// is 'money'.
[[noreturn]] void Overflow(const SqlType& from, const SqlType& to, const std::string& value) {
    if (to.id == TypeId::TinyInt || to.id == TypeId::SmallInt || to.id == TypeId::Bit) {
        Raise(220,
              std::string("Arithmetic overflow error for data type ") + to.BaseName() + ", value = " + value +
                  ".",
              true);
    }
    // an integer into a decimal names the integer type ("converting int to data type numeric")
    std::string src = from.IsExact() && !(from.id == TypeId::Money || from.id == TypeId::SmallMoney)
                          ? "numeric"
                          : (from.IsInteger() && !(to.id == TypeId::Decimal || to.id == TypeId::Numeric)
                                 ? "expression"
                                 : from.BaseName());
    if (src == "expression") {
        Raise(8115,
              std::string("Arithmetic overflow error converting expression to data type ") + to.BaseName() +
                  ".",
              true);
    }
    Raise(8115,
          "Arithmetic overflow error converting " + src + " to data type " +
              (to.IsExact() && to.id != TypeId::Money && to.id != TypeId::SmallMoney ? std::string("numeric")
                                                                                     : to.BaseName()) +
              ".",
          true);
}

// Strips blanks, tabs and line ends. The result is a view into the caller's text, which must
// outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Parses "[+-]digits[.digits][e[+-]digits]" into unscaled/scale; exponent only for floats. For money
// (allowCurrency) a currency sign may stand before or after the sign, and commas group the digits.
bool ParseDecimalText(std::string_view s, int64_t& unscaled, int& scale, bool allowCurrency = false) {
    // '-1.50' gives unscaled -150 and scale 2. An 'e' is refused like any other stray character,
    // so '1e3' is no decimal here. On false neither output is written.
    s = Trim(s);
    if (allowCurrency) s.remove_prefix(CurrencySignLength(s));
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
        if (allowCurrency) s.remove_prefix(CurrencySignLength(s)); // '-$5' as '$-5'
    }
    if (s.empty()) return false;
    __int128 v = 0;
    int sc = 0;
    bool dot = false, digits = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // Tested before the next digit is added, so v stays near 1e31 at most and cannot
            // overflow __int128, however long the text is.
            if (v > (__int128)1e30) return false;
            v = v * 10 + (c - '0');
            if (dot) ++sc;
        } else if (c == ',' && allowCurrency) {
            continue;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    // reduce to int64 range by dropping trailing fraction digits (rounding)
    while (sc > 0 && (v > INT64_MAX)) {
        // '1.23456789012345678901' has 21 digits and loses the last two, which leaves
        // 1234567890123456789 with scale 18. Whole digits are never dropped: once the scale is 0,
        // a number that is still too large fails below.
        __int128 r = v % 10;
        v = v / 10 + (r >= 5 ? 1 : 0);
        --sc;
    }
    if (v > INT64_MAX) return false;
    // v is at most INT64_MAX at this point, so the negation cannot overflow.
    unscaled = neg ? -(int64_t)v : (int64_t)v;
    scale = sc;
    return true;
}

// A text of a currency sign and a sign (either, both, in either order), points and commas but no digits:
// money's 0.
bool MoneyZeroText(std::string_view s) {
    // Convert asks this after ParseDecimalText has refused the text. An empty or blank text passes
    // too, since nothing is left in it that is not a point or a comma, so '' becomes money's 0.
    s = Trim(s);
    s.remove_prefix(MoneyPrefixLength(s));
    return s.find_first_not_of(".,") == std::string_view::npos;
}

// Rescales an unscaled decimal, rounding half away from zero; false on overflow.
bool Rescale(int64_t v, int from, int to, int64_t& out) {
    // from and to are counts of fraction digits. out is written only on success.
    if (to == from) {
        out = v;
        return true;
    }
    if (to > from) {
        // The product is taken in 128 bits so that its range can be tested before it is narrowed.
        __int128 r = (__int128)v * Pow10(to - from);
        if (r > INT64_MAX || r < INT64_MIN) return false;
        out = (int64_t)r;
        return true;
    }
    int64_t p = Pow10(from - to);
    // Division cuts toward zero and the remainder has the sign of v, so both signs are tested.
    // Taking -1.5 to scale 0: v is -15, p is 10, q is -1 and rem is -5; rem * 2 is -10, which is
    // not above -p, so q becomes -2.
    int64_t q = v / p, rem = v % p;
    if (rem * 2 >= p) ++q;
    if (rem * 2 <= -p) --q;
    out = q;
    return true;
}

// Tests the unscaled number against the count of digits: for decimal(5,2) the limit is 100000, so
// 999.99, held as 99999, fits and 1000.00, held as 100000, does not. An int64_t has at most 19
// digits, so from precision 19 on everything fits.
bool FitsPrecision(int64_t v, int precision) {
    if (precision >= 19) return true;
    int64_t lim = Pow10(precision);
    return v < lim && v > -lim;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Formats a datetime value with a CONVERT style.
std::string FormatDateStyle(int64_t ticks, const SqlType& from, int style) {
    // The source type matters only in the cases that test it, where a date is written without a
    // time or a time without a date. The others print the parts as they are cut from the ticks
    // here. An unknown style raises error 281.
    int64_t days = ticks / kTicksPerDay, tod = ticks % kTicksPerDay;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    int hh = (int)(tod / (3600 * kTicksPerSecond)), mi = (int)(tod / (60 * kTicksPerSecond) % 60),
        ss = (int)(tod / kTicksPerSecond % 60);
    int64_t frac = tod % kTicksPerSecond;
    // 10000 ticks make a millisecond, and adding 5000 rounds to the nearest one. The cap on the
    // next line keeps 999.6 ms from becoming a four-digit 1000, as no carry into the seconds is
    // made.
    int ms = (int)((frac + 5000) / 10000);
    if (ms > 999) ms = 999;
    char b[64];
    bool isDate = from.id == TypeId::Date, isTime = from.id == TypeId::Time;
    switch (style) {
    case 104:
        std::snprintf(b, sizeof b, "%02d.%02d.%04d", d, m, y);
        return b;
    case 4:
        std::snprintf(b, sizeof b, "%02d.%02d.%02d", d, m, y % 100);
        return b;
    case 103:
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", d, m, y);
        return b;
    case 101:
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", m, d, y);
        return b;
    case 112:
        std::snprintf(b, sizeof b, "%04d%02d%02d", y, m, d);
        return b;
    case 23:
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
        return b;
    case 108:
    case 8:
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", hh, mi, ss);
        return b;
    case 114:
        std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", hh, mi, ss, ms);
        return b;
    case 20:
    case 120:
        if (isTime) {
            std::snprintf(b, sizeof b, "%02d:%02d:%02d", hh, mi, ss);
        } else if (isDate) {
            std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
        } else {
            std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
        }
        return b;
    case 21:
    case 25:
    case 121:
        if (from.id == TypeId::DateTime2) return FormatTicks(ticks, 7, true, true);
        if (isDate) return FormatTicks(ticks, 0, true, false);
        if (isTime) return FormatTicks(ticks, 7, false, true);
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, hh, mi, ss, ms);
        return b;
    case 126:
    case 127: {
        if (isDate) return FormatTicks(ticks, 0, true, false);
        std::string r;
        if (from.id == TypeId::DateTime2) {
            r = FormatTicks(ticks, 7, true, true);
            // FormatTicks puts a blank at index 10, right after yyyy-mm-dd, where ISO 8601 has a
            // T. Trailing zeros go next, and the point too if nothing is left behind it: .1200000
            // becomes .12. The loop stops at the point at the latest, so it cannot eat into the
            // seconds.
            r[10] = 'T';
            while (r.back() == '0')
                r.pop_back();
            if (r.back() == '.') r.pop_back();
            return r;
        }
        std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, hh, mi, ss);
        r = b;
        if (ms != 0) {
            std::snprintf(b, sizeof b, ".%03d", ms);
            r += b;
        }
        return r;
    }
    // the other styles of SQL Server's table: two-digit years below 100, four from 100 on
    case 1:
    case 2:
    case 3:
    case 5:
    case 10:
    case 11:
    case 12:
    case 102:
    case 105:
    case 110:
    case 111: {
        // Styles 100 apart share a layout and differ in the year: 2 gives 24.03.04 and 102 gives
        // 2024.03.04. The layout is therefore chosen by style % 100, and yf supplies the year's
        // width. Style 12 is the one that reaches the inner default.
        const int base = style % 100;
        const bool full = style >= 100;
        const int yy = full ? y : y % 100;
        const char* yf = full ? "%04d" : "%02d";
        std::string f;
        switch (base) {
        case 1:
            f = std::string("%02d/%02d/") + yf, std::snprintf(b, sizeof b, f.c_str(), m, d, yy);
            break;
        case 2:
            f = std::string(yf) + ".%02d.%02d", std::snprintf(b, sizeof b, f.c_str(), yy, m, d);
            break;
        case 3:
            f = std::string("%02d/%02d/") + yf, std::snprintf(b, sizeof b, f.c_str(), d, m, yy);
            break;
        case 5:
            f = std::string("%02d-%02d-") + yf, std::snprintf(b, sizeof b, f.c_str(), d, m, yy);
            break;
        case 10:
            f = std::string("%02d-%02d-") + yf, std::snprintf(b, sizeof b, f.c_str(), m, d, yy);
            break;
        case 11:
            f = std::string(yf) + "/%02d/%02d", std::snprintf(b, sizeof b, f.c_str(), yy, m, d);
            break;
        default:
            f = std::string(yf) + "%02d%02d", std::snprintf(b, sizeof b, f.c_str(), yy, m, d);
            break;
        }
        return b;
    }
    case 6:
    case 106:
        std::snprintf(b, sizeof b, style == 6 ? "%02d %s %02d" : "%02d %s %04d", d, kMonths[m - 1],
                      style == 6 ? y % 100 : y);
        return b;
    case 7:
    case 107:
        std::snprintf(b, sizeof b, style == 7 ? "%s %02d, %02d" : "%s %02d, %04d", kMonths[m - 1], d,
                      style == 7 ? y % 100 : y);
        return b;
    case 24:
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", hh, mi, ss);
        return b;
    case 14:
        std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", hh, mi, ss, ms);
        return b;
    case 9:
    case 109: {
        // Hours 0 and 12 are both shown as 12 and told apart by AM and PM.
        int h12 = hh % 12 == 0 ? 12 : hh % 12;
        std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d:%02d:%03d%s", kMonths[m - 1], d, y, h12, mi, ss, ms,
                      hh < 12 ? "AM" : "PM");
        return b;
    }
    case 13:
    case 113:
        std::snprintf(b, sizeof b, "%02d %s %04d %02d:%02d:%02d:%03d", d, kMonths[m - 1], y, hh, mi, ss, ms);
        return b;
    case 22: {
        int h12 = hh % 12 == 0 ? 12 : hh % 12;
        std::snprintf(b, sizeof b, "%02d/%02d/%02d %2d:%02d:%02d %s", m, d, y % 100, h12, mi, ss,
                      hh < 12 ? "AM" : "PM");
        return b;
    }
    case 0:
    case 100:
    case -1: {
        // Date, time and datetime2 keep the ISO form under the default style, while datetime and
        // smalldatetime get 'Mar 15 2024 10:20AM', which AlphabeticDate can read back. That form
        // has no seconds, so a round trip through it loses them.
        if (isDate) return FormatTicks(ticks, 0, true, false);
        if (isTime) return FormatTicks(ticks, 7, false, true);
        if (from.id == TypeId::DateTime2) return FormatTicks(ticks, 7, true, true);
        int h12 = hh % 12 == 0 ? 12 : hh % 12;
        std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", kMonths[m - 1], d, y, h12, mi,
                      hh < 12 ? "AM" : "PM");
        return b;
    }
    default:
        Raise(281,
              std::to_string(style) + " is not a valid style number when converting from " + from.BaseName() +
                  " to a character string.",
              true);
    }
}

// An empty text is not all digits, which saves callers a separate test before ToInt.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects a text that AllDigits accepted. Up to nine digits are certain to fit an int.
int ToInt(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// "hh:mm[:ss[.fffffff|:fff]]" [AM|PM]
bool ParseTimePart(std::string_view s, int64_t& tod) {
    // tod receives the ticks since midnight and is written only on success. The text is cut at the
    // first and second colon, then the seconds at a point or a third colon: '10:20:30.5' gives
    // hours 10, minutes 20, seconds 30 and the fraction '5'.
    s = Trim(s);
    bool pm = false, am = false;
    if (s.size() >= 2) {
        std::string tail = AsciiUpper(s.substr(s.size() - 2));
        if (tail == "AM" || tail == "PM") {
            am = tail == "AM";
            pm = tail == "PM";
            s = Trim(s.substr(0, s.size() - 2));
        }
    }
    size_t c1 = s.find(':');
    if (c1 == std::string_view::npos) return false;
    std::string_view hs = s.substr(0, c1), rest = s.substr(c1 + 1);
    size_t c2 = rest.find(':');
    std::string_view ms = rest.substr(0, c2), ssPart;
    std::string_view frac;
    bool colonMs = false;
    if (c2 != std::string_view::npos) {
        std::string_view r2 = rest.substr(c2 + 1);
        size_t dot = r2.find_first_of(".:");
        ssPart = r2.substr(0, dot);
        if (dot != std::string_view::npos) {
            // The mark before the fraction sets its meaning: ':5' is 5 milliseconds, or 50000
            // ticks, while '.5' is filled up with zeros to 5000000 ticks, half a second.
            colonMs = r2[dot] == ':';
            frac = r2.substr(dot + 1);
        }
    }
    if (!AllDigits(hs) || hs.size() > 2 || !AllDigits(ms) || ms.size() > 2) return false;
    if (c2 != std::string_view::npos && (!AllDigits(ssPart) || ssPart.size() > 2)) return false;
    int h = ToInt(hs), mi = ToInt(ms), sec = ssPart.empty() ? 0 : ToInt(ssPart);
    // 12 is the odd hour of the twelve-hour clock: 12 PM stays 12 and 12 AM becomes 0.
    if (pm && h < 12) h += 12;
    if (am && h == 12) h = 0;
    if (h > 23 || mi > 59 || sec > 59) return false;
    int64_t fticks = 0;
    if (!frac.empty()) {
        if (!AllDigits(frac) || frac.size() > 7) return false;
        if (colonMs) {
            fticks = (int64_t)ToInt(frac) * 10000; // milliseconds
        } else {
            std::string f(frac);
            while (f.size() < 7)
                f += '0';
            fticks = std::stoll(f);
        }
    }
    tod = (h * 3600LL + mi * 60LL + sec) * kTicksPerSecond + fticks;
    return true;
}

// Years run from 1 to 9999. A year divisible by 100 is a leap year only if 400 divides it too, so
// 29 February passes for 2000 and fails for 1900. The month is tested before it indexes the table.
bool ValidDate(int y, int m, int d) {
    static const int md[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int lim = md[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) lim = 29;
    return d <= lim;
}

std::string BytesToHex(const std::string& b) {
    static const char* hx = "0123456789ABCDEF";
    std::string r = "0x";
    // The bytes are taken as unsigned, because a negative char would shift to a negative index
    // into the digits.
    for (unsigned char c : b) {
        r += hx[c >> 4];
        r += hx[c & 15];
    }
    return r;
}

// float as text by style 0: six significant digits, the exponent with at least three digits
// (1e+020, 1.2345e-005), as SQL Server writes it
std::string FloatStyle0(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.6g", d);
    std::string r = b;
    size_t e = r.find('e');
    if (e != std::string::npos && e + 2 < r.size()) {
        // e + 2 steps over the 'e' and the sign that printf writes, so only the digits are padded:
        // '1e+20' splits into '1e+' and '20' and comes back as '1e+020'.
        std::string digits = r.substr(e + 2);
        while (digits.size() < 3)
            digits = "0" + digits;
        r = r.substr(0, e + 2) + digits;
    }
    return r;
}

int64_t TruncDouble(double d, const SqlType& from, const SqlType& to) {
    // The bound is 2^63, the first double above int64_t's range. Casting NaN or a number outside
    // the range would be undefined behaviour, so these raise first. What passes is cut toward
    // zero, -2.9 to -2.
    if (std::isnan(d) || d >= 9.2233720368547758e18 || d <= -9.2233720368547758e18)
        Overflow(from, to, FormatFloat(d));
    return (int64_t)d;
}

// Serves the text path, whose overflow errors differ from those of CheckIntRange. The limits in
// the two must stay the same. bit and bigint accept any int64_t.
bool IntFits(int64_t v, const SqlType& to) {
    switch (to.id) {
    case TypeId::TinyInt:
        return v >= 0 && v <= 255;
    case TypeId::SmallInt:
        return v >= -32768 && v <= 32767;
    case TypeId::Int:
        return v >= INT32_MIN && v <= INT32_MAX;
    default:
        return true;
    }
}

// A text whose number does not fit the integer type: SQL Server names the internal types of tinyint and
// smallint, and reads a bigint's text as a failed conversion.
[[noreturn]] void TextIntOverflow(const Value& v, const SqlType& from, const SqlType& to) {
    std::string src = from.IsText() ? from.BaseName() : "varchar";
    if (to.id == TypeId::BigInt) Raise(8114, "Error converting data type " + src + " to bigint.", true);
    if (to.id == TypeId::Int)
        Raise(248, "The conversion of the " + src + " value '" + v.Str() + "' overflowed an int column.",
              true);
    Raise(244,
          "The conversion of the " + src + " value '" + v.Str() + "' overflowed an " +
              (to.id == TypeId::TinyInt ? "INT1" : "INT2") + " column. Use a larger integer column.",
          true);
}

void CheckIntRange(int64_t v, const SqlType& from, const SqlType& to) {
    // For numbers that did not come from a text. The full int64_t range stands for bigint, so no
    // value can fail for it here.
    int64_t lo = INT64_MIN, hi = INT64_MAX;
    switch (to.id) {
    case TypeId::TinyInt:
        lo = 0, hi = 255;
        break;
    case TypeId::SmallInt:
        lo = -32768, hi = 32767;
        break;
    case TypeId::Int:
        lo = INT32_MIN, hi = INT32_MAX;
        break;
    default:
        break;
    }
    if (v < lo || v > hi) Overflow(from, to, std::to_string(v));
}

// The non-Unicode character types: their bytes are characters of the database's code page (Windows-1251).
bool IsCodePageText(const SqlType& t) {
    return t.id == TypeId::Char || t.id == TypeId::VarChar || t.id == TypeId::Text;
}

// Binary is measured in bytes but text with Utf8Length, since a character may take several bytes.
// A length of 0 or less sets no limit. What is too long is cut without an error, so a caller that
// must not lose digits has to check before this call. binary(n) is filled with zero bytes on the
// right, char(n) and nchar(n) with blanks: 'ab' as char(5) becomes 'ab' and three blanks.
Value FitString(std::string s, const SqlType& to) {
    if (to.IsBinary()) {
        if (to.length > 0 && (int)s.size() > to.length) s.resize(to.length);
        if (to.id == TypeId::Binary && (int)s.size() < to.length) s.append(to.length - s.size(), '\0');
        return Value::Binary(std::move(s));
    }
    if (to.length > 0) {
        size_t n = Utf8Length(s);
        if ((int)n > to.length) s = Utf8Prefix(s, to.length);
        if ((to.id == TypeId::Char || to.id == TypeId::NChar) && (int)n < to.length)
            s.append(to.length - n, ' ');
    }
    return Value::Text(std::move(s));
}

} // namespace

// ---- SqlType ---------------------------------------------------------------------------------------------

SqlType SqlType::Of(TypeId id) {
    // Fills in what the type name alone implies: length 1 for the sized character and binary
    // types, -1 for text, ntext, xml and image, which have no limit, and 18 digits for decimal.
    SqlType t;
    t.id = id;
    switch (id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
        t.precision = 18;
        break;
    case TypeId::Money:
        t.precision = 19, t.scale = 4;
        break;
    case TypeId::SmallMoney:
        t.precision = 10, t.scale = 4;
        break;
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
        t.length = 1;
        break;
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Xml:
    case TypeId::Image:
        t.length = -1;
        break;
    case TypeId::DateTime2:
    case TypeId::Time:
        t.scale = 7;
        break;
    case TypeId::DateTime:
        t.scale = 3;
        break;
    case TypeId::Float:
        t.precision = 53;
        break;
    case TypeId::Real:
        t.precision = 24;
        break;
    default:
        break;
    }
    return t;
}

SqlType SqlType::Decimal(int precision, int scale) {
    SqlType t;
    t.id = TypeId::Decimal;
    t.precision = precision;
    t.scale = scale;
    return t;
}

SqlType SqlType::String(TypeId id, int length) {
    SqlType t;
    t.id = id;
    t.length = length;
    return t;
}

const char* SqlType::BaseName() const {
    return Info(id).name;
}

// Gives the type with its arguments, as a declaration writes it: decimal(18,2), or varchar(max)
// for a negative length. datetime2 and time show their scale only when it is not 7.
std::string SqlType::Name() const {
    std::string n = BaseName();
    switch (id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
        return n + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
        return n + "(" + (length < 0 ? std::string("max") : std::to_string(length)) + ")";
    case TypeId::DateTime2:
    case TypeId::Time:
        if (scale != 7) return n + "(" + std::to_string(scale) + ")";
        return n;
    default:
        return n;
    }
}

// xml counts as text, so Convert hands such values on through FitString like the other character
// types.
bool SqlType::IsText() const {
    switch (id) {
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Xml:
        return true;
    default:
        return false;
    }
}
bool SqlType::IsUnicode() const {
    return id == TypeId::NChar || id == TypeId::NVarChar || id == TypeId::NText || id == TypeId::Xml;
}
// bit belongs here, so a text that is no number gives the integer message, error 245, when
// converted to it.
bool SqlType::IsInteger() const {
    return id == TypeId::Bit || id == TypeId::TinyInt || id == TypeId::SmallInt || id == TypeId::Int ||
           id == TypeId::BigInt;
}
// Covers the types held as an unscaled int64_t with a scale. Code that needs decimal without money
// must exclude the money types by id, as Overflow does.
bool SqlType::IsExact() const {
    return id == TypeId::Decimal || id == TypeId::Numeric || id == TypeId::Money || id == TypeId::SmallMoney;
}
bool SqlType::IsNumeric() const {
    return IsInteger() || IsExact() || id == TypeId::Float || id == TypeId::Real;
}
bool SqlType::IsDateTime() const {
    return id == TypeId::DateTime || id == TypeId::SmallDateTime || id == TypeId::DateTime2 ||
           id == TypeId::Date || id == TypeId::Time;
}
bool SqlType::IsBinary() const {
    return id == TypeId::Binary || id == TypeId::VarBinary || id == TypeId::Image;
}

// The size is in bytes, not characters: nvarchar(50) gives 100, and -1 stands for max. For decimal
// it follows the precision, so decimal(18,2) gives 9.
int SqlType::MaxLength() const {
    switch (id) {
    case TypeId::Bit:
    case TypeId::TinyInt:
        return 1;
    case TypeId::SmallInt:
        return 2;
    case TypeId::Int:
    case TypeId::Real:
    case TypeId::SmallMoney:
    case TypeId::SmallDateTime:
        return 4;
    case TypeId::BigInt:
    case TypeId::Float:
    case TypeId::Money:
    case TypeId::DateTime:
        return 8;
    case TypeId::Decimal:
    case TypeId::Numeric:
        return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
    case TypeId::Date:
        return 3;
    case TypeId::Time:
        return 5;
    case TypeId::DateTime2:
        return 8;
    case TypeId::UniqueIdentifier:
        return 16;
    case TypeId::NChar:
    case TypeId::NVarChar:
        return length < 0 ? -1 : length * 2;
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Image:
        return 16;
    case TypeId::Xml:
        return -1;
    default:
        return length;
    }
}

bool LookupTypeName(std::string_view name, TypeId& id) {
    // Synonyms are mapped first, then the table is searched by the lower-case name. The row named
    // 'null' is passed over, and id is left alone when nothing matches.
    std::string n = AsciiLower(name);
    if (n == "integer") n = "int";
    if (n == "double precision") n = "float";
    if (n == "rowversion" || n == "timestamp") n = "binary";
    if (n == "sysname") n = "nvarchar";
    for (const auto& t : kTypes) {
        if (t.id != TypeId::Null && n == t.name) {
            id = t.id;
            return true;
        }
    }
    return false;
}

// Some types share a number, such as decimal and numeric or date and time, so equal precedence
// does not mean the same type.
int TypePrecedence(TypeId id) {
    return Info(id).precedence;
}

// ---- Value ----------------------------------------------------------------------------------------------

Value Value::Bit(bool b) {
    // kind_ says which field holds the content: i_ serves bits, integers, decimals and the date
    // and time kinds, f_ serves floats, and s_ serves text, bytes and guids. The kind must
    // therefore be known before a field is read.
    Value v;
    v.kind_ = ValueKind::Bit;
    v.i_ = b ? 1 : 0;
    return v;
}
Value Value::Int(int64_t i) {
    Value v;
    v.kind_ = ValueKind::Int;
    v.i_ = i;
    return v;
}
Value Value::Float(double d) {
    Value v;
    v.kind_ = ValueKind::Float;
    v.f_ = d;
    return v;
}
Value Value::Decimal(int64_t unscaled, int scale) {
    // The number is unscaled / 10^scale, so 1.50 is 150 with scale 2.
    Value v;
    v.kind_ = ValueKind::Decimal;
    v.i_ = unscaled;
    v.scale_ = (uint8_t)scale;
    return v;
}
Value Value::Text(std::string s) {
    Value v;
    v.kind_ = ValueKind::Text;
    v.s_ = std::move(s);
    return v;
}
Value Value::Binary(std::string bytes) {
    Value v;
    v.kind_ = ValueKind::Binary;
    v.s_ = std::move(bytes);
    return v;
}
Value Value::DateTime(int64_t ticks) {
    Value v;
    v.kind_ = ValueKind::DateTime;
    v.i_ = ticks;
    return v;
}
Value Value::Date(int64_t ticks) {
    Value v;
    v.kind_ = ValueKind::Date;
    // Cuts off the time of day, so that all ticks of one day give the same date. Time below keeps
    // just that remainder.
    v.i_ = ticks - ticks % kTicksPerDay;
    return v;
}
Value Value::Time(int64_t ticks) {
    Value v;
    v.kind_ = ValueKind::Time;
    v.i_ = ticks % kTicksPerDay;
    return v;
}
// Expects the form ParseGuid produces: 36 characters with hyphens at 8, 13, 18 and 23. Convert to
// binary strips the hyphens and then picks the digits by position.
Value Value::Guid(std::string canonical36) {
    Value v;
    v.kind_ = ValueKind::Guid;
    v.s_ = std::move(canonical36);
    return v;
}

// Text is read as far as strtod can go, so 'abc' gives 0; Convert checks its texts itself instead.
// Dates become days since 1900-01-01: noon on 2 January 1900 is 1.5. Kinds without a number give 0
// rather than an error.
double Value::ToDouble() const {
    switch (kind_) {
    case ValueKind::Bit:
    case ValueKind::Int:
        return (double)i_;
    case ValueKind::Float:
        return f_;
    case ValueKind::Decimal:
        return (double)i_ / (double)Pow10(scale_);
    case ValueKind::Text:
        return std::strtod(s_.c_str(), nullptr);
    case ValueKind::DateTime:
    case ValueKind::Date:
        return (double)(i_ - DaysFromCivil(1900, 1, 1) * kTicksPerDay) / (double)kTicksPerDay;
    default:
        return 0;
    }
}

std::string Value::ToText() const {
    // NULL gives an empty text, which the caller cannot tell from an empty string. The target has
    // no length limit, so nothing is cut and no number is too long for it.
    if (IsNull()) return {};
    return Convert(*this, NaturalType(*this), SqlType::String(TypeId::NVarChar, -1)).Str();
}

// Derives a type from the value alone, and that loses detail: a money value comes out as decimal,
// and a DateTime value as datetime2 even if it was a datetime. Convert then formats and fails by
// those types, so a declared type is the better source argument where there is one.
SqlType NaturalType(const Value& v) {
    switch (v.Kind()) {
    case ValueKind::Null:
        return SqlType::Of(TypeId::Null);
    case ValueKind::Bit:
        return SqlType::Of(TypeId::Bit);
    case ValueKind::Int:
        return SqlType::Of(v.AsInt() >= INT32_MIN && v.AsInt() <= INT32_MAX ? TypeId::Int : TypeId::BigInt);
    case ValueKind::Float:
        return SqlType::Of(TypeId::Float);
    case ValueKind::Decimal:
        return SqlType::Decimal(18, v.Scale());
    case ValueKind::Text:
        return SqlType::String(TypeId::NVarChar, -1);
    case ValueKind::Binary:
        return SqlType::String(TypeId::VarBinary, -1);
    case ValueKind::DateTime:
        return SqlType::Of(TypeId::DateTime2);
    case ValueKind::Date:
        return SqlType::Of(TypeId::Date);
    case ValueKind::Time:
        return SqlType::Of(TypeId::Time);
    case ValueKind::Guid:
        return SqlType::Of(TypeId::UniqueIdentifier);
    }
    return {};
}

// ---- conversions ----------------------------------------------------------------------------------------

Value Convert(Value&& v, const SqlType& from, const SqlType& to, int style) {
    // as below, without the copy of the text
    if (to.IsText() && v.Kind() == ValueKind::Text) return FitString(v.TakeStr(), to);
    return Convert(static_cast<const Value&>(v), from, to, style);
}

Value Convert(const Value& v, const SqlType& from, const SqlType& to, int style) {
    // NULL stays NULL for every target, so the branches below need not expect it.
    if (v.IsNull()) return Value();
    switch (to.id) {
    case TypeId::Null:
    case TypeId::SqlVariant:
        return v;
    case TypeId::Bit:
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt: {
        int64_t r = 0;
        switch (v.Kind()) {
        case ValueKind::Bit:
        case ValueKind::Int:
            r = v.AsInt();
            break;
        case ValueKind::Float:
            r = TruncDouble(v.AsFloat(), from, to);
            break;
        case ValueKind::Decimal:
            // decimal and numeric are truncated, money and smallmoney rounded half away from zero
            r = v.AsInt() / Pow10(v.Scale());
            // The division has cut toward zero, and for money the remainder is looked at as well.
            // 2.5000 is 25000 with scale 4, so rem is 5000, twice that reaches 10000 and r goes
            // from 2 to 3, while a decimal 2.9 stays 2.
            if (from.id == TypeId::Money || from.id == TypeId::SmallMoney) {
                int64_t rem = v.AsInt() % Pow10(v.Scale());
                if (rem * 2 >= Pow10(v.Scale())) ++r;
                if (rem * 2 <= -Pow10(v.Scale())) --r;
            }
            break;
        case ValueKind::Text: {
            std::string_view s = Trim(v.Str());
            if (to.id == TypeId::Bit) {
                std::string u = AsciiUpper(s);
                if (u == "TRUE") return Value::Bit(true);
                if (u == "FALSE") return Value::Bit(false);
            }
            std::string_view d = s;
            if (!d.empty() && (d.front() == '-' || d.front() == '+')) d.remove_prefix(1);
            if (d.empty()) {
                // '', '+' and '-' are 0
                r = 0;
                break;
            }
            // A point or an exponent is refused as well, so '1.0' does not convert to int.
            if (!AllDigits(d)) ConversionFailed(v, from, to);
            // from_chars knows no leading plus, so it is stepped over; a minus it reads itself.
            // '300' for tinyint parses but does not fit, and a number beyond int64_t sets ec. Both
            // are overflows, not the syntax error of the line above.
            auto res = std::from_chars(s.data() + (s.front() == '+' ? 1 : 0), s.data() + s.size(), r);
            if (res.ec != std::errc() || !IntFits(r, to)) TextIntOverflow(v, from, to);
            break;
        }
        case ValueKind::Binary: {
            // big-endian, the rightmost bytes of a longer value, a shorter one as if padded with zeros on
            // the left (CAST(0x0001E240 AS int) is 123456)
            size_t n = to.id == TypeId::BigInt     ? 8
                       : to.id == TypeId::Int      ? 4
                       : to.id == TypeId::SmallInt ? 2
                                                   : 1;
            const std::string& b = v.Str();
            uint64_t u = 0;
            for (size_t i = b.size() > n ? b.size() - n : 0; i < b.size(); ++i)
                u = (u << 8) | (unsigned char)b[i];
            if (to.id == TypeId::Bit) return Value::Bit(u != 0);
            // The cast through the unsigned type of the same width turns the top bit into the
            // sign: 0xFFFFFFFF as int is -1, and so is 0xFFFF as smallint. A tinyint has no sign,
            // so 0xFF is 255.
            if (n == 8) return Value::Int((int64_t)u);
            if (n == 4) return Value::Int((int32_t)(uint32_t)u);
            if (n == 2) return Value::Int((int16_t)(uint16_t)u);
            return Value::Int((int64_t)u);
        }
        case ValueKind::DateTime:
        case ValueKind::Date: {
            // Values typed by NaturalType carry date or datetime2, so they end in this error too.
            if (from.id == TypeId::Date || from.id == TypeId::DateTime2)
                Raise(529,
                      std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                          to.BaseName() + " is not allowed.",
                      true);
            // Rounds to the nearest day instead of cutting: 1900-01-02 12:00 is 1.5 days and gives
            // 2.
            double days = v.ToDouble();
            r = (int64_t)std::llround(days);
            break;
        }
        default:
            Raise(529,
                  std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                      to.BaseName() + " is not allowed.",
                  true);
        }
        // Any number other than 0 becomes 1, so 5 converts to bit without an overflow.
        if (to.id == TypeId::Bit) return Value::Bit(r != 0);
        CheckIntRange(r, from, to);
        return Value::Int(r);
    }
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney: {
        int scale = to.scale;
        int precision = to.precision == 0 ? 18 : to.precision;
        int64_t r = 0;
        switch (v.Kind()) {
        case ValueKind::Bit:
        case ValueKind::Int:
            if (!Rescale(v.AsInt(), 0, scale, r)) Overflow(from, to, std::to_string(v.AsInt()));
            break;
        case ValueKind::Decimal:
            if (!Rescale(v.AsInt(), v.Scale(), scale, r)) Overflow(from, to, "");
            break;
        case ValueKind::Float: {
            // The number is scaled up and then rounded to a whole, so the result follows what the
            // double really holds: 1.005 with scale 2 is 100.49999999999999 and gives 1.00. The
            // bound lies a little under 2^63, which keeps llround within its range.
            double d = v.AsFloat() * (double)Pow10(scale);
            if (std::isnan(d) || std::fabs(d) >= 9.2e18) Overflow(from, to, "");
            r = std::llround(d);
            break;
        }
        case ValueKind::Text: {
            int64_t u;
            int s;
            bool isMoney = to.id == TypeId::Money || to.id == TypeId::SmallMoney;
            if (!ParseDecimalText(v.Str(), u, s, isMoney)) {
                // float-like text ("1e3") converts to money/decimal through float in SQL Server only for
                // float; to money a text of no digits but a currency sign, a sign, a point or commas is 0
                // ('$', '-', '.': why ISNUMERIC gives 1 for them)
                if (isMoney && MoneyZeroText(v.Str())) {
                    r = 0;
                    break;
                }
                ConversionFailed(v, from, to);
            }
            if (!Rescale(u, s, scale, r)) Overflow(from, to, v.Str());
            break;
        }
        case ValueKind::DateTime:
        case ValueKind::Date:
            // The number is days since 1900-01-01: 1900-01-02 12:00 is 1.5, which with scale 2 is
            // 150. The two scales passed to Rescale are equal, so it only copies the number into
            // r.
            if (!Rescale(std::llround(v.ToDouble() * Pow10(scale)), scale, scale, r)) Overflow(from, to, "");
            break;
        default:
            Raise(529,
                  std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                      to.BaseName() + " is not allowed.",
                  true);
        }
        // smallmoney is a 32-bit number with four decimals, so its largest value is 214748.3647,
        // held as 2147483647.
        if (to.id == TypeId::SmallMoney && (r > 2147483647LL || r < -2147483648LL)) Overflow(from, to, "");
        // Tested after the rounding, because rounding can add a digit: 999.995 for decimal(5,2)
        // becomes 1000.00, held as 100000, and no longer fits.
        if ((to.id == TypeId::Decimal || to.id == TypeId::Numeric) && !FitsPrecision(r, precision))
            Overflow(from, to, "");
        return Value::Decimal(r, scale);
    }
    case TypeId::Float:
    case TypeId::Real: {
        double d = 0;
        switch (v.Kind()) {
        case ValueKind::Text: {
            std::string s(Trim(v.Str()));
            // A blank text is 0 for float, while decimal refuses it.
            if (s.empty()) {
                d = 0;
                break;
            }
            // digits, a point, a sign and an exponent only ('inf' and 'nan' are no numbers); the exponent
            // may be written with a D as well
            if (s.find_first_not_of("0123456789.+-eEdD") != std::string::npos) ConversionFailed(v, from, to);
            for (char& c : s)
                if (c == 'd' || c == 'D') c = 'e';
            // from_chars takes no leading plus and stops without an error at the first character
            // it cannot use. The test of ptr makes '1.5-2' fail instead of reading as 1.5. A
            // number too large for a double sets ec.
            auto res = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), d);
            if (res.ec != std::errc() || res.ptr != s.data() + s.size()) ConversionFailed(v, from, to);
            break;
        }
        case ValueKind::Guid:
        case ValueKind::Binary:
        case ValueKind::Time:
            Raise(529,
                  std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                      to.BaseName() + " is not allowed.",
                  true);
        default:
            d = v.ToDouble();
        }
        // The limit is the largest finite float. A number within it is rounded to float and
        // widened again, so a real 1.1 is held as about 1.1000000238. Infinity and NaN pass the
        // test.
        if (to.id == TypeId::Real) {
            if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38)
                Raise(8115, "Arithmetic overflow error converting expression to data type real.", true);
            d = (double)(float)d;
        }
        return Value::Float(d);
    }
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Xml: {
        std::string s;
        switch (v.Kind()) {
        case ValueKind::Text:
            s = v.Str();
            break;
        case ValueKind::Bit:
        case ValueKind::Int:
            s = std::to_string(v.AsInt());
            break;
        case ValueKind::Decimal:
            // money is rounded to two decimals unless the style is 2 or 126, which keep the
            // value's own scale: 1234.5678 gives 1234.57 or 1234.5678.
            if ((from.id == TypeId::Money || from.id == TypeId::SmallMoney) && style != 2 && style != 126) {
                int64_t r2;
                Rescale(v.AsInt(), v.Scale(), 2, r2);
                s = FormatDecimal(r2, 2);
                if (style == 1) {
                    // thousands separators
                    std::string ip = s.substr(0, s.size() - 3), fp = s.substr(s.size() - 3);
                    // The sign is taken off while the commas are set, otherwise -123 would get one
                    // right after the minus. A comma goes where the count of digits still to come
                    // is a multiple of three, so 1234567.89 becomes 1,234,567.89.
                    bool neg = !ip.empty() && ip[0] == '-';
                    if (neg) ip.erase(0, 1);
                    std::string o;
                    for (size_t i = 0; i < ip.size(); ++i) {
                        if (i > 0 && (ip.size() - i) % 3 == 0) o += ',';
                        o += ip[i];
                    }
                    s = (neg ? "-" : "") + o + fp;
                }
            } else {
                s = FormatDecimal(v.AsInt(), v.Scale());
            }
            break;
        case ValueKind::Float:
            // Style 1 shows 8 significant digits, styles 2 and 3 show 16, all with an exponent.
            s = (style == 1 || style == 2 || style == 3) ? [&] {
                char b[64];
                std::snprintf(b, sizeof b, style == 1 ? "%.7e" : "%.15e", v.AsFloat());
                return std::string(b);
            }()
                                                         : FloatStyle0(v.AsFloat());
            break;
        case ValueKind::DateTime:
        case ValueKind::Date:
        case ValueKind::Time:
            s = FormatDateStyle(v.Ticks(), from, style);
            break;
        case ValueKind::Guid:
            s = v.Str();
            break;
        case ValueKind::Binary:
            if (style == 1 || style == 2) {
                // Style 1 keeps the 0x prefix and style 2 drops it. These are the two forms that
                // the conversion from text to binary reads back.
                s = BytesToHex(v.Str());
                if (style == 2) s.erase(0, 2);
            } else if (IsCodePageText(to)) {
                // The bytes are characters of the database's code page.
                s = rtl::Cp1251ToUtf8(v.Str());
            } else {
                s = v.Str();
            }
            break;
        case ValueKind::Null:
            break;
        }
        // This must come before FitString, which would cut the number to a wrong one: 12345 for
        // varchar(3) gives '*', not '123'. Number texts are ASCII, so counting bytes is counting
        // characters.
        if (to.length > 0 && (int)s.size() > to.length &&
            (v.Kind() == ValueKind::Int || v.Kind() == ValueKind::Decimal || v.Kind() == ValueKind::Float)) {
            // too long for the text: '*' for an integer into char or varchar, an error for the rest
            if (v.Kind() == ValueKind::Int && !to.IsUnicode()) return Value::Text("*");
            if (v.Kind() == ValueKind::Int)
                Raise(8115,
                      std::string("Arithmetic overflow error converting expression to data type ") +
                          to.BaseName() + ".",
                      true);
            if (from.id == TypeId::Money || from.id == TypeId::SmallMoney)
                Raise(234,
                      std::string("There is insufficient result space to convert a ") + from.BaseName() +
                          " value to " + to.BaseName() + ".",
                      true);
            if (v.Kind() == ValueKind::Float) {
                char b[64];
                std::snprintf(b, sizeof b, "%f", v.AsFloat());
                Raise(232,
                      std::string("Arithmetic overflow error for type ") + to.BaseName() + ", value = " + b +
                          ".",
                      true);
            }
            Raise(8115,
                  std::string("Arithmetic overflow error converting numeric to data type ") + to.BaseName() +
                      ".",
                  true);
        }
        return FitString(std::move(s), to);
    }
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image: {
        std::string s;
        switch (v.Kind()) {
        case ValueKind::Binary:
        case ValueKind::Text:
            if (v.Kind() == ValueKind::Text && (style == 1 || style == 2)) {
                // Style 1 skips a leading 0x, style 2 takes the text as it stands. Two digits make
                // one byte, so an odd count is an error.
                std::string_view h = v.Str();
                if (style == 1 && h.size() >= 2 && h[0] == '0' && (h[1] == 'x' || h[1] == 'X'))
                    h.remove_prefix(2);
                if (h.size() % 2) ConversionFailed(v, from, to);
                for (size_t i = 0; i < h.size(); i += 2) {
                    int hi = HexDigit(h[i]), lo = HexDigit(h[i + 1]);
                    if (hi < 0 || lo < 0) ConversionFailed(v, from, to);
                    s += (char)(hi * 16 + lo);
                }
            } else if (v.Kind() == ValueKind::Text && IsCodePageText(from)) {
                s = rtl::Utf8ToCp1251(v.Str());
            } else {
                s = v.Str();
            }
            break;
        case ValueKind::Int:
        case ValueKind::Bit: {
            // The width is that of the declared source type, not of the number: 1 as int makes the
            // bytes 00 00 00 01, and as tinyint the single byte 01.
            int n = from.id == TypeId::BigInt                              ? 8
                    : from.id == TypeId::SmallInt                          ? 2
                    : from.id == TypeId::TinyInt || from.id == TypeId::Bit ? 1
                                                                           : 4;
            // the rightmost bytes: a shorter target keeps the low-order ones (CAST(123456 AS binary(2)) is
            // 0xE240), a longer binary(n) is padded with zeros on the left
            if (to.length > 0 && to.length < n) n = to.length;
            // The zeros go in here because FitString would put them on the right and so change the
            // number: an int 1 into binary(6) is five zero bytes and 01. A longer varbinary stays
            // at n bytes.
            int width = to.id == TypeId::Binary && to.length > n ? to.length : n;
            s.assign((size_t)(width - n), '\0');
            for (int i = n - 1; i >= 0; --i)
                s += (char)((v.AsInt() >> (i * 8)) & 0xFF);
            break;
        }
        case ValueKind::Guid: {
            // SQL Server's byte order: the first three groups little-endian
            std::string hex;
            for (char c : v.Str())
                if (c != '-') hex += c;
            auto byteAt = [&](int i) { return (char)(HexDigit(hex[i * 2]) * 16 + HexDigit(hex[i * 2 + 1])); };
            // Each entry is the place in the text of the byte to write next.
            // '00112233-4455-6677-...' therefore begins as 33 22 11 00 55 44 77 66, and the last
            // eight bytes keep the order of the text.
            const int order[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
            for (int i : order)
                s += byteAt(i);
            break;
        }
        default:
            Raise(529,
                  std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                      to.BaseName() + " is not allowed.",
                  true);
        }
        return FitString(std::move(s), to);
    }
    case TypeId::DateTime:
    case TypeId::SmallDateTime:
    case TypeId::DateTime2:
    case TypeId::Date:
    case TypeId::Time: {
        int64_t ticks = 0;
        switch (v.Kind()) {
        case ValueKind::DateTime:
        case ValueKind::Date:
            ticks = v.Ticks();
            break;
        case ValueKind::Time:
            if (to.id == TypeId::Date)
                Raise(529, "Explicit conversion from data type time to date is not allowed.", true);
            // A time alone stands on 1900-01-01, the same day that a text with only a time gets.
            ticks = DaysFromCivil(1900, 1, 1) * kTicksPerDay + v.Ticks();
            break;
        case ValueKind::Text: {
            bool hasDate, hasTime;
            bool oldType = to.id == TypeId::DateTime || to.id == TypeId::SmallDateTime;
            DateParse r = ParseDateTimeText(v.Str(), ticks, hasDate, hasTime, StyleDateOrder(style), !oldType);
            if (r == DateParse::OutOfRange && oldType) DateOutOfRange(from, to);
            // For date, datetime2 and time an impossible date such as month 13 comes here too and
            // gives the general error 241, while datetime and smalldatetime have left with 242
            // above.
            if (r != DateParse::Ok) {
                if (Trim(v.Str()).empty()) { // '' is 1900-01-01 at midnight for every date and time type
                    ticks = DaysFromCivil(1900, 1, 1) * kTicksPerDay;
                    break;
                }
                ConversionFailed(v, from, to);
            }
            break;
        }
        case ValueKind::Int:
        case ValueKind::Bit:
        case ValueKind::Decimal:
        case ValueKind::Float: {
            if (to.id != TypeId::DateTime && to.id != TypeId::SmallDateTime)
                Raise(529,
                      std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                          to.BaseName() + " is not allowed.",
                      true);
            // Whole days count from 1900-01-01 and the fraction is the time of day: 1.5 is
            // 1900-01-02 12:00.
            double days = v.ToDouble();
            ticks =
                DaysFromCivil(1900, 1, 1) * kTicksPerDay + (int64_t)std::llround(days * (double)kTicksPerDay);
            break;
        }
        default:
            Raise(529,
                  std::string("Explicit conversion from data type ") + from.BaseName() + " to " +
                      to.BaseName() + " is not allowed.",
                  true);
        }
        switch (to.id) {
        case TypeId::DateTime: {
            // datetime begins with the year 1753. The error depends on where the value came from:
            // 242 for a text, 8115 for a number or another date type.
            if (ticks < DaysFromCivil(1753, 1, 1) * kTicksPerDay) {
                if (v.Kind() == ValueKind::Text) DateOutOfRange(from, to);
                Raise(8115, "Arithmetic overflow error converting expression to data type datetime.", true);
            }
            // '9999-12-31 23:59:59.999' rounds past the type's last day
            int64_t r = RoundToDateTime(ticks);
            if (r >= DaysFromCivil(10000, 1, 1) * kTicksPerDay) {
                if (v.Kind() == ValueKind::Text) DateOutOfRange(from, to);
                Raise(8115, "Arithmetic overflow error converting expression to data type datetime.", true);
            }
            return Value::DateTime(r);
        }
        case TypeId::SmallDateTime: {
            // a text's seconds read as datetime's 1/300 s first: 29.998 s is 29.997 and rounds down,
            // 29.999 s is 30.000 and rounds up
            if (v.Kind() == ValueKind::Text) ticks = RoundToDateTime(ticks);
            int64_t r = RoundToSmallDateTime(ticks);
            // The type ends with 2079-06-06 23:59. The test follows the rounding, which can lift
            // 23:59:30 of that day to the next one.
            if (r < DaysFromCivil(1900, 1, 1) * kTicksPerDay || r >= DaysFromCivil(2079, 6, 7) * kTicksPerDay) {
                if (v.Kind() == ValueKind::Text) DateOutOfRange(from, to);
                Raise(8115, "Arithmetic overflow error converting expression to data type smalldatetime.", true);
            }
            return Value::DateTime(r);
        }
        case TypeId::DateTime2: {
            int sc = to.scale;
            if (sc < 7) {
                // Rounds to the type's count of fraction digits: for scale 3, p is 10000 ticks and
                // .1236000 becomes .1240000.
                int64_t p = Pow10(7 - sc);
                ticks = (ticks + p / 2) / p * p;
            }
            return Value::DateTime(ticks);
        }
        case TypeId::Date:
            return Value::Date(ticks);
        default:
            return Value::Time(ticks);
        }
    }
    case TypeId::UniqueIdentifier: {
        if (v.Kind() == ValueKind::Guid) return v;
        if (v.Kind() == ValueKind::Text) {
            std::string c;
            if (!ParseGuid(v.Str(), c)) ConversionFailed(v, from, to);
            return Value::Guid(std::move(c));
        }
        // The first sixteen bytes are read and those after them ignored. A shorter value is not
        // filled up but ends in the error below.
        if (v.Kind() == ValueKind::Binary && v.Str().size() >= 16) {
            static const char* hx = "0123456789ABCDEF";
            // The same table as in the conversion to binary. It only swaps bytes in pairs and so
            // undoes itself, which lets a guid survive the way there and back. The two tables must
            // stay alike.
            const int order[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
            std::string r;
            for (int k = 0; k < 16; ++k) {
                unsigned char b = (unsigned char)v.Str()[order[k]];
                if (k == 4 || k == 6 || k == 8 || k == 10) r += '-';
                r += hx[b >> 4];
                r += hx[b & 15];
            }
            return Value::Guid(r);
        }
        Raise(529,
              std::string("Explicit conversion from data type ") + from.BaseName() +
                  " to uniqueidentifier is not allowed.",
              true);
    }
    }
    return v;
}

// ---- calendar -------------------------------------------------------------------------------------------

int64_t DaysFromCivil(int y, int m, int d) {
    // January and February are counted with the year before, so a year begins in March and the
    // leap day falls at its end, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. Subtracting 399 for a
    // negative year makes the division round down, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // Days since 1 March. The fraction 153/5 yields the run of months with 31 and 30 days: April
    // is month 1 in this count and begins at (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero from 0000-03-01 to 1970-01-01, and 719162 moves it on to 0001-01-01.
    // For 0001-01-01 itself doe is 306, and 306 - 719468 + 719162 is 0.
    return era * 146097 + (int64_t)doe - 719468 + 719162; // days since 0001-01-01
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // The inverse of DaysFromCivil, by the same March years. Day 0 becomes 306, so yoe is 0, doy
    // is 306 and mp is 10. That gives day 1 of month 1, and the year is raised from 0 to 1 because
    // January was counted with the year before.
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    // The corrections take the era's leap days out, so that dividing by 365 finds the right year
    // even on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = (int64_t)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yy + (m <= 2));
}

int64_t MakeTicks(int y, int mo, int d, int h, int mi, int s, int64_t fracTicks) {
    // The parts are added up without a check, so an hour of 24 gives midnight of the next day.
    return DaysFromCivil(y, mo, d) * kTicksPerDay + (h * 3600LL + mi * 60LL + s) * kTicksPerSecond +
           fracTicks;
}

double TicksToOleDate(int64_t ticks) {
    // OLE dates count days from 1899-12-30, and the size of the fraction is the time of day
    // whatever the sign. 1899-12-29 06:00 lies 0.75 days before the epoch: days rounds down to -1,
    // frac is 0.25 and the result is -1.25, not -0.75.
    const int64_t epoch = DaysFromCivil(1899, 12, 30) * kTicksPerDay;
    int64_t rel = ticks - epoch;
    // before the epoch the whole days are negative and the time still counts forward
    int64_t days = rel >= 0 ? rel / kTicksPerDay : -((-rel + kTicksPerDay - 1) / kTicksPerDay);
    double frac = (double)(rel - days * kTicksPerDay) / (double)kTicksPerDay;
    return days >= 0 ? (double)days + frac : (double)days - frac;
}

int64_t OleDateToTicks(double d) {
    const int64_t epoch = DaysFromCivil(1899, 12, 30) * kTicksPerDay;
    // Undoes TicksToOleDate: the whole part is cut toward zero and the size of the fraction is
    // added as time, so -1.25 gives -1 and 0.25, which is 1899-12-29 06:00.
    double whole = d >= 0 ? std::floor(d) : std::ceil(d);
    double frac = std::fabs(d - whole);
    return epoch + (int64_t)whole * kTicksPerDay + (int64_t)std::llround(frac * (double)kTicksPerDay);
}

int64_t RoundToDateTime(int64_t ticks) {
    int64_t day = ticks / kTicksPerDay * kTicksPerDay, tod = ticks - day;
    // 1/300 s units, half rounds up
    int64_t n = (tod * 300 + kTicksPerSecond / 2) / kTicksPerSecond;
    // Goes back from units to ticks, to the nearest one: 1, 2 and 3 units are 33333, 66667 and
    // 100000 ticks, shown as .003, .007 and .010. .998 s is 299.4 units and becomes .997, while
    // .999 s is 299.7 units and carries into the next second, at the end of a day even into the
    // next day.
    int64_t t = (n * kTicksPerSecond + 150) / 300;
    return day + t;
}

int64_t RoundToSmallDateTime(int64_t ticks) {
    const int64_t minute = 60 * kTicksPerSecond;
    // Half a minute is added before cutting, so 12:00:29 gives 12:00 and 12:00:30 gives 12:01.
    return (ticks + minute / 2) / minute * minute;
}

namespace {

// Each thread has its own date order, which starts as day, month, year. Setting it affects only
// texts read on the same thread, so work that moves to another thread must set it there again.
thread_local DateOrder gDateOrder = DateOrder::Dmy;

// The place of a letter is the place of that part in a date, which ParseDateTimeText relies on.
// The same words are the names DateOrderFromName accepts.
const char* OrderLetters(DateOrder o) {
    switch (o) {
    case DateOrder::Mdy:
        return "mdy";
    case DateOrder::Ymd:
        return "ymd";
    case DateOrder::Ydm:
        return "ydm";
    case DateOrder::Myd:
        return "myd";
    case DateOrder::Dym:
        return "dym";
    default:
        return "dmy";
    }
}

} // namespace

DateOrder CurrentDateOrder() {
    return gDateOrder;
}

void SetCurrentDateOrder(DateOrder o) {
    gDateOrder = o;
}

bool DateOrderFromName(std::string_view name, DateOrder& o) {
    static const DateOrder kAll[] = {DateOrder::Dmy, DateOrder::Mdy, DateOrder::Ymd,
                                     DateOrder::Ydm, DateOrder::Myd, DateOrder::Dym};
    for (DateOrder x : kAll)
        if (AsciiLower(std::string(name)) == OrderLetters(x)) {
            o = x;
            return true;
        }
    return false;
}

namespace {

// A date with the month's English name or its three letters, as SQL Server reads the alphabetic forms:
// the month anywhere among the date's words, the year of four digits (or the second number, of two) and
// the day; what follows the date's words is the time. False when no word is a month's name; y is 0 when
// the words make no date.
bool AlphabeticDate(std::string_view s, int& y, int& m, int& d, std::string_view& timePart) {
    static const char* const kNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
    // starts remembers where each word begins, so that the time can later be cut from s in one
    // piece with its inner blanks, as in '10:20 AM'.
    std::vector<std::string_view> words;
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ' || s[i] == ',') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != ',')
            ++j;
        words.push_back(s.substr(i, j - i));
        starts.push_back(i);
        i = j;
    }
    int month = 0;
    size_t at = 0;
    // The month must be among the first three words, in full or as exactly three letters: 'Mar'
    // and 'March' match, 'Marc' does not.
    for (size_t k = 0; k < words.size() && k < 3 && !month; ++k) {
        std::string w = AsciiLower(words[k]);
        for (int n = 0; n < 12; ++n)
            if (w.size() >= 3 && std::string_view(kNames[n]).substr(0, w.size()) == w &&
                (w.size() == 3 || w == kNames[n]))
                month = n + 1, at = k;
    }
    if (!month) return false;
    std::vector<std::string_view> numbers;
    size_t next = 0;
    for (size_t k = 0; k < words.size(); ++k) {
        if (k == at) {
            next = k + 1;
            continue;
        }
        // At most two numbers of up to four digits belong to the date, and the first other word
        // begins the time. In 'Mar 15 2024 10:20AM' the numbers are 15 and 2024 and the time is
        // '10:20AM'.
        if (numbers.size() < 2 && AllDigits(words[k]) && words[k].size() <= 4 && (k < at + 3)) {
            numbers.push_back(words[k]);
            next = k + 1;
        } else {
            break;
        }
    }
    timePart = next < words.size() ? Trim(s.substr(starts[next])) : std::string_view();
    m = month;
    y = 0;
    d = 1;
    // A single number must be a year of four digits, and the day is then 1, as in 'March 2024'.
    // Any other single number leaves y at 0, which the caller reads as no date.
    if (numbers.size() == 1 && numbers[0].size() == 4) {
        y = ToInt(numbers[0]);
    } else if (numbers.size() == 2) {
        bool firstYear = numbers[0].size() == 4, secondYear = numbers[1].size() == 4;
        if (firstYear && secondYear) return true;
        // A number of four digits is the year wherever it stands; without one the second number
        // is, so '15 Mar 24' is 15 March 2024.
        std::string_view year = firstYear ? numbers[0] : numbers[1], day = firstYear ? numbers[1] : numbers[0];
        if (day.size() > 2) return true;
        y = ToInt(year);
        if (year.size() <= 2) y += y < 50 ? 2000 : 1900;
        d = ToInt(day);
    }
    return true;
}

} // namespace

DateParse ParseDateTimeText(std::string_view text, int64_t& ticks, bool& hasDate, bool& hasTime, DateOrder order,
                            bool isoDashes) {
    // Tries the forms in turn: a month's name, a time alone, digits without separators, and three
    // parts with separators. Invalid means that the text has none of these forms, OutOfRange that
    // its parts make no real date, and Convert picks its error by this. ticks is written only
    // together with Ok.
    std::string_view s = Trim(text);
    hasDate = hasTime = false;
    if (s.empty()) return DateParse::Invalid;
    std::string_view datePart = s, timePart;
    size_t sp = s.find_first_of(" T");
    bool isoT = sp != std::string_view::npos && s[sp] == 'T';
    if (sp != std::string_view::npos) {
        datePart = s.substr(0, sp);
        timePart = Trim(s.substr(sp + 1));
    }
    int y = 1900, m = 1, d = 1;
    int64_t tod = 0;
    // Tried first and on the whole text, because the split above can fall inside a month's name:
    // 'OCT 5 2024' is cut at its T. When it returns false it has not touched the default date or
    // timePart.
    if (AlphabeticDate(s, y, m, d, timePart)) {
        // 'Mar 15 2024 10:20AM' (what CAST of a datetime to text writes), '15 March 2024', 'March 15, 2024'
        if (y == 0 || !ValidDate(y, m, d)) return y == 0 ? DateParse::Invalid : DateParse::OutOfRange;
        hasDate = true;
        if (!timePart.empty()) {
            if (!ParseTimePart(std::string(timePart), tod)) return DateParse::Invalid;
            hasTime = true;
        }
        ticks = DaysFromCivil(y, m, d) * kTicksPerDay + tod;
        return DateParse::Ok;
    }
    if (datePart.find(':') != std::string_view::npos) {
        // time only
        if (!timePart.empty()) {
            // "10:00 AM"
            std::string whole(s);
            if (!ParseTimePart(whole, tod)) return DateParse::Invalid;
        } else if (!ParseTimePart(datePart, tod)) {
            return DateParse::Invalid;
        }
        hasTime = true;
        // The day is filled in as 1900-01-01 while hasDate stays false, so a caller can tell that
        // the text gave none.
        ticks = DaysFromCivil(1900, 1, 1) * kTicksPerDay + tod;
        return DateParse::Ok;
    }
    if (AllDigits(datePart) && datePart.size() == 8) {
        // yyyymmdd reads alike under every date format
        y = ToInt(datePart.substr(0, 4));
        m = ToInt(datePart.substr(4, 2));
        d = ToInt(datePart.substr(6, 2));
    } else if (AllDigits(datePart) && datePart.size() == 6) {
        // Six digits are year, month and day whatever order is asked for. The two-digit year turns
        // at 50: 49 is 2049 and 50 is 1950.
        y = 2000 + ToInt(datePart.substr(0, 2));
        if (y > 2049) y -= 100;
        m = ToInt(datePart.substr(2, 2));
        d = ToInt(datePart.substr(4, 2));
    } else {
        char sep = 0;
        for (char c : datePart)
            if (c == '-' || c == '.' || c == '/') {
                sep = c;
                break;
            }
        if (!sep) return DateParse::Invalid;
        // Both separators must be the same character: in '1-2/2024' no second '-' is found, so the
        // text is refused.
        size_t p1 = datePart.find(sep), p2 = datePart.find(sep, p1 + 1);
        if (p2 == std::string_view::npos) return DateParse::Invalid;
        std::string_view part[3] = {datePart.substr(0, p1), datePart.substr(p1 + 1, p2 - p1 - 1),
                                    datePart.substr(p2 + 1)};
        for (auto& x : part)
            if (x.empty() || x.size() > 4 || !AllDigits(x)) return DateParse::Invalid;
        const char* letters = OrderLetters(order);
        int yearAt = -1;
        // A part of more than two digits must have four and is the year. Three digits, or a second
        // part of four, make the text invalid.
        for (int k = 0; k < 3; ++k)
            if (part[k].size() > 2) {
                if (part[k].size() != 4 || yearAt >= 0) return DateParse::Invalid;
                yearAt = k;
            }
        // Once the year is found, only the relative order of month and day matters. '2024-03-04'
        // under dmy is 3 April for datetime, but 4 March for datetime2, or when a T follows the
        // date.
        bool monthBeforeDay = std::strchr(letters, 'm') < std::strchr(letters, 'd');
        // ISO 8601 (yyyy-mm-ddThh:mm:ss, and yyyy-mm-dd for date and datetime2) does not depend on it
        if (yearAt == 0 && sep == '-' && (isoT || isoDashes)) monthBeforeDay = true;
        int v[3] = {ToInt(part[0]), ToInt(part[1]), ToInt(part[2])};
        if (yearAt >= 0) {
            // the four-digit year where it stands, month and day in the order of the date format
            int first = -1, second = -1;
            for (int k = 0; k < 3; ++k)
                if (k != yearAt) (first < 0 ? first : second) = k;
            y = v[yearAt];
            m = monthBeforeDay ? v[first] : v[second];
            d = monthBeforeDay ? v[second] : v[first];
        } else {
            // With no year of four digits the letters give each part its meaning: '01/02/03' under
            // mdy is 2 January 2003.
            for (int k = 0; k < 3; ++k) {
                if (letters[k] == 'y') y = v[k];
                if (letters[k] == 'm') m = v[k];
                if (letters[k] == 'd') d = v[k];
            }
            y += y < 50 ? 2000 : y < 100 ? 1900 : 0;
        }
    }
    if (!ValidDate(y, m, d)) return DateParse::OutOfRange;
    hasDate = true;
    if (!timePart.empty()) {
        // A closing Z is dropped without shifting the time, so 10:00:00Z is read as 10:00:00.
        if (timePart.back() == 'Z') timePart.remove_suffix(1);
        if (!ParseTimePart(timePart, tod)) return DateParse::Invalid;
        hasTime = true;
    }
    ticks = DaysFromCivil(y, m, d) * kTicksPerDay + tod;
    return DateParse::Ok;
}

bool ParseGuid(std::string_view text, std::string& canonical) {
    std::string_view s = Trim(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    // each byte's digit in capitals, 0 for a byte that is no hexadecimal digit
    static constexpr auto kDigit = [] {
        std::array<char, 256> t{};
        for (int c = '0'; c <= '9'; ++c)
            t[c] = static_cast<char>(c);
        for (int c = 'A'; c <= 'F'; ++c) {
            t[c] = static_cast<char>(c);
            t[c + 32] = static_cast<char>(c);
        }
        return t;
    }();
    char out[36];
    // The table turns hyphens into 0 too, so their four places are left out of the test and
    // written back after the loop. canonical is assigned only when the digits are all good.
    bool digits = true;
    for (size_t i = 0; i < 36; ++i) {
        const char d = kDigit[static_cast<unsigned char>(s[i])];
        out[i] = d;
        if (i != 8 && i != 13 && i != 18 && i != 23) digits &= d != 0;
    }
    if (!digits) return false;
    out[8] = out[13] = out[18] = out[23] = '-';
    canonical.assign(out, 36);
    return true;
}

std::string NewGuid() {
    // One generator per thread, seeded at the thread's first call, so that calls need no lock.
    thread_local std::mt19937_64 rng(std::random_device{}());
    uint64_t a = rng(), b = rng();
    // Sets the marks of a random (version 4) guid: the third group begins with 4, and the fourth
    // with 8, 9, A or B because the two top bits of b are 10. The text comes out in capitals, the
    // same form that ParseGuid gives.
    a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", (unsigned)(a >> 32),
                  (unsigned)((a >> 16) & 0xFFFF), (unsigned)(a & 0xFFFF), (unsigned)(b >> 48),
                  (unsigned long long)(b & 0xFFFFFFFFFFFFULL));
    return buf;
}

// ---- formatting -----------------------------------------------------------------------------------------

std::string FormatDecimal(int64_t unscaled, int scale) {
    bool neg = unscaled < 0;
    // INT64_MIN has no positive counterpart in int64_t, so 1 is added before negating and once
    // more afterwards, in unsigned arithmetic.
    uint64_t u = neg ? (uint64_t)(-(unscaled + 1)) + 1 : (uint64_t)unscaled;
    std::string digits = std::to_string(u);
    if (scale > 0) {
        // Zeros are added until one digit stands before the point: 5 with scale 3 becomes 0005 and
        // then 0.005.
        if ((int)digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, ".");
    }
    return neg ? "-" + digits : digits;
}

std::string FormatFloat(double d) {
    // Without this, negative zero would come out as '-0'. Other finite numbers get the shortest
    // text that reads back as the same double. to_chars writes no closing zero byte, so the string
    // is built up to r.ptr.
    if (d == 0) return "0";
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, d);
    return std::string(b, r.ptr);
}

std::string FormatTicks(int64_t ticks, int fractionDigits, bool withDate, bool withTime) {
    int64_t days = ticks / kTicksPerDay, tod = ticks % kTicksPerDay;
    std::string r;
    char b[64];
    if (withDate) {
        int y, m, d;
        CivilFromDays(days, y, m, d);
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
        r = b;
    }
    if (withTime) {
        int hh = (int)(tod / (3600 * kTicksPerSecond)), mi = (int)(tod / (60 * kTicksPerSecond) % 60),
            ss = (int)(tod / kTicksPerSecond % 60);
        int64_t frac = tod % kTicksPerSecond;
        std::snprintf(b, sizeof b, "%s%02d:%02d:%02d", withDate ? " " : "", hh, mi, ss);
        r += b;
        if (fractionDigits > 0) {
            int64_t p = Pow10(7 - fractionDigits);
            // The fraction is rounded and then capped, since nothing is carried into the seconds:
            // .9999999 with 3 digits gives 1000 and is held at 999. As a number f has lost its
            // leading zeros, so they are put back below: 5 becomes 005.
            int64_t f = (frac + p / 2) / p;
            if (f >= Pow10(fractionDigits)) f = Pow10(fractionDigits) - 1;
            std::string fs = std::to_string(f);
            r += '.';
            r.append(fractionDigits - std::min<int>(fractionDigits, (int)fs.size()), '0');
            r += fs;
        }
    }
    return r;
}

std::string FormatValue(const Value& v, const SqlType& type) {
    // Unlike Convert to text, this knows no style and no length: binary is shown as 0x digits,
    // floats in their shortest form, and datetime as yyyy-mm-dd with three fraction digits.
    switch (v.Kind()) {
    case ValueKind::Null:
        return "NULL";
    case ValueKind::Bit:
        return v.AsBool() ? "1" : "0";
    case ValueKind::Int:
        return std::to_string(v.AsInt());
    case ValueKind::Float:
        if (type.id == TypeId::Real && std::isfinite(v.AsFloat())) {
            // a real in its own shortest form (1.1, not the double 1.100000023841858 it is held as)
            char b[64];
            auto r = std::to_chars(b, b + sizeof b, (float)v.AsFloat());
            return v.AsFloat() == 0 ? "0" : std::string(b, r.ptr);
        }
        return FormatFloat(v.AsFloat());
    case ValueKind::Decimal: {
        int scale = type.IsExact() ? type.scale : v.Scale();
        int64_t r = v.AsInt();
        // The declared scale goes before the value's own: 1.5, held as 15 with scale 1, shows as
        // 1.50 under decimal(10,2).
        if (scale != v.Scale()) Rescale(v.AsInt(), v.Scale(), scale, r);
        return FormatDecimal(r, scale);
    }
    case ValueKind::Text:
        return v.Str();
    case ValueKind::Binary:
        return BytesToHex(v.Str());
    case ValueKind::DateTime:
        if (type.id == TypeId::DateTime2) return FormatTicks(v.Ticks(), type.scale, true, true);
        // The first 16 characters are yyyy-mm-dd hh:mm. The type has no seconds, so :00 is put in
        // their place.
        if (type.id == TypeId::SmallDateTime)
            return FormatTicks(v.Ticks(), 0, true, true).substr(0, 16) + ":00";
        if (type.id == TypeId::Date) return FormatTicks(v.Ticks(), 0, true, false);
        return FormatTicks(v.Ticks(), 3, true, true);
    case ValueKind::Date:
        return FormatTicks(v.Ticks(), 0, true, false);
    case ValueKind::Time:
        return FormatTicks(v.Ticks(), type.id == TypeId::Time ? type.scale : 7, false, true);
    case ValueKind::Guid:
        return v.Str();
    }
    return {};
}

} // namespace tsql
