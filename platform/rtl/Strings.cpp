/*
 * Implements the string helpers of the class library on UTF-8 text: case and comparison,
 * positions, quoting, number parsing and printing, templates, file names and percent-encoding.
 * Indexes and widths seen by callers count characters from 1, and ByteOffset turns them into byte
 * offsets before the string is cut. Floats are printed through one intermediate form, a digit
 * string with an exponent, which is rounded in decimal and then laid out by the fixed, general,
 * scientific or pattern code. The Try functions do the parsing, and their raising and
 * default-value forms wrap them.
 */
#include "rtl/Strings.h"

#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace rtl {

// ---- trimming and case ----

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    // Blanks and all control characters are cut. The cast matters where char is signed: bytes of
    // non-ASCII characters would be negative there and would be cut as well. A no-break space
    // stays.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    // Changes ASCII letters only, so every byte of a multi-byte character stays as it is;
    // AnsiUpperCase also maps Cyrillic.
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

namespace {

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

int Sign(long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that non-ASCII text sorts after ASCII also where char is
        // signed.
        auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return Sign(static_cast<long>(a.size()) - static_cast<long>(b.size()));
}

bool SameText(std::string_view a, std::string_view b) {
    // Folding ASCII case never changes the length, so texts of different sizes differ without a
    // comparison.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    // Reduces the library's result, which may be any negative or positive number, to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

char32_t AnsiUpperChar(char32_t ch) noexcept {
    if (ch >= 'a' && ch <= 'z') return ch - 32;
    if (ch < 0x80) return ch;
    // The Cyrillic letters lie in two blocks with different distances: а to я are 0x20 above their
    // capitals, while ё and its neighbours are 0x50 above theirs, so U+0451 becomes U+0401.
    if (ch >= 0x0430 && ch <= 0x044F) return ch - 0x20;
    if (ch >= 0x0450 && ch <= 0x045F) return ch - 0x50;
    if (ch == 0x0491) return 0x0490;
    // The division sign U+00F7 sits among the Latin letters but has no case. U+00FF is left out
    // because its capital lies outside this block.
    if ((ch >= 0x00E0 && ch <= 0x00FE) && ch != 0x00F7) return ch - 0x20;
    return ch;
}

char32_t AnsiLowerChar(char32_t ch) noexcept {
    if (ch >= 'A' && ch <= 'Z') return ch + 32;
    if (ch < 0x80) return ch;
    if (ch >= 0x0410 && ch <= 0x042F) return ch + 0x20;
    if (ch >= 0x0400 && ch <= 0x040F) return ch + 0x50;
    if (ch == 0x0490) return 0x0491;
    if ((ch >= 0x00C0 && ch <= 0x00DE) && ch != 0x00D7) return ch + 0x20;
    return ch;
}

namespace {

// Maps every character; invalid bytes are kept as they are.
template <typename F> std::string MapChars(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        auto b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(f(b)));
            ++pos;
            continue;
        }
        std::size_t start = pos;
        char32_t ch = Utf8Next(s, pos);
        // Tells a broken byte from a real U+FFFD in the text: the broken byte advances pos by one,
        // while the encoded character takes three bytes. Copying the broken byte keeps the text's
        // length and content.
        if (ch == 0xFFFD && pos == start + 1)
            out.push_back(s[start]);
        else
            Utf8Append(out, f(ch));
    }
    return out;
}

// Primary sort weight of a (lower-case) character: code point order with ё right after е.
inline std::uint32_t Weight(char32_t ch) {
    // Doubling leaves a free odd number after each letter: е has 2154, ё gets 2155 and ж has 2156.
    // By plain code point ё would sort after я.
    if (ch == 0x0451) return 0x0435u * 2 + 1;
    return static_cast<std::uint32_t>(ch) * 2;
}

// Walks both texts by character. The first pair that differs beyond case decides at once; a
// difference in case alone is remembered in tie and counts only when the texts are otherwise equal
// and the caller asked for case. So "б" sorts after "А", and "а" before "А".
int AnsiCompare(std::string_view a, std::string_view b, bool caseSensitive) {
    std::size_t i = 0, j = 0;
    int tie = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = Utf8Next(a, i);
        char32_t y = Utf8Next(b, j);
        if (x == y) continue;
        char32_t lx = AnsiLowerChar(x), ly = AnsiLowerChar(y);
        if (lx != ly) {
            std::uint32_t wx = Weight(lx), wy = Weight(ly);
            return wx < wy ? -1 : 1;
        }
        if (tie == 0) tie = (x == lx) ? -1 : 1; // lower case first
    }
    bool aMore = i < a.size(), bMore = j < b.size();
    // One text is the beginning of the other, apart from case: the shorter one comes first, even
    // when a case difference was seen.
    if (aMore != bMore) return aMore ? 1 : -1;
    return caseSensitive ? tie : 0;
}

} // namespace

std::string AnsiUpperCase(std::string_view s) {
    return MapChars(s, AnsiUpperChar);
}
std::string AnsiLowerCase(std::string_view s) {
    return MapChars(s, AnsiLowerChar);
}
int AnsiCompareText(std::string_view a, std::string_view b) {
    return AnsiCompare(a, b, false);
}
int AnsiCompareStr(std::string_view a, std::string_view b) {
    return AnsiCompare(a, b, true);
}
bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiCompare(a, b, false) == 0;
}
bool AnsiSameStr(std::string_view a, std::string_view b) {
    // Compares the bytes, so two texts with different invalid bytes stay different.
    return a == b;
}

// ---- positions in characters ----

namespace {

// Byte offset of the character with the 0-based index (s.size() when beyond the end).
std::size_t ByteOffset(std::string_view s, std::size_t charIndex) {
    // Walks from the start, so the cost grows with the index; a loop that calls Copy for each
    // character of a long text takes quadratic time. Stopping at the end lets callers pass too
    // large an index or count.
    std::size_t pos = 0;
    while (charIndex > 0 && pos < s.size()) {
        Utf8Next(s, pos);
        --charIndex;
    }
    return pos;
}

} // namespace

std::size_t Length(std::string_view s) {
    return Utf8Length(s);
}

int Pos(std::string_view sub, std::string_view s) {
    return PosEx(sub, s, 1);
}

int AnsiPos(std::string_view sub, std::string_view s) {
    return PosEx(sub, s, 1);
}

int PosEx(std::string_view sub, std::string_view s, int offset) {
    // An empty sub is not found, and an offset below 1 finds nothing.
    if (sub.empty() || offset < 1) return 0;
    std::size_t start = ByteOffset(s, static_cast<std::size_t>(offset - 1));
    if (start >= s.size()) return 0;
    std::size_t found = s.find(sub, start);
    // In valid UTF-8 the first byte of a character never equals a following byte, so the loop
    // matters only for a sub that begins with a following byte.
    while (found != std::string_view::npos && found > 0 &&
           (static_cast<unsigned char>(s[found]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(sub[0]) & 0xC0) == 0x80)
        found = s.find(sub, found + 1); // never match from the middle of a character
    if (found == std::string_view::npos) return 0;
    // Turns the byte offset back into a character position: "я" in "Моя" is found at byte 4, two
    // characters precede it, and the result is 3. The result counts from the start of s, not from
    // offset.
    return static_cast<int>(Utf8Length(s.substr(0, found))) + 1;
}

std::string Copy(std::string_view s, int index, int count) {
    // An index below 1 is raised to 1 and count is not shortened for it, so Copy("abc", -1, 2)
    // gives "ab". Delete does nothing for such an index.
    if (index < 1) index = 1;
    if (count <= 0) return {};
    std::size_t b = ByteOffset(s, static_cast<std::size_t>(index - 1));
    if (b >= s.size()) return {};
    // The second offset is measured from b. For Copy("Привет", 2, 3) b is 2 and e is 2 + 6 = 8,
    // which gives "рив". A count beyond the end stops at the end.
    std::size_t e = b + ByteOffset(s.substr(b), static_cast<std::size_t>(count));
    return std::string(s.substr(b, e - b));
}

void Delete(std::string& s, int index, int count) {
    if (index < 1 || count <= 0) return;
    std::size_t b = ByteOffset(s, static_cast<std::size_t>(index - 1));
    if (b >= s.size()) return;
    std::size_t e = b + ByteOffset(std::string_view(s).substr(b), static_cast<std::size_t>(count));
    s.erase(b, e - b);
}

void Insert(std::string_view sub, std::string& s, int index) {
    if (index < 1) index = 1;
    // An index past the end gives s.size(), so the text is appended.
    std::size_t b = ByteOffset(s, static_cast<std::size_t>(index - 1));
    s.insert(b, sub);
}

// Searches in h and n, which are upper-case copies when case is ignored, but copies the kept parts
// from s, so the text between matches retains its case. Inserted text is not searched again, so
// replacing "a" with "aa" ends.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
    if (oldPattern.empty()) return std::string(s);
    std::string hay, needle;
    std::string_view h = s, n = oldPattern;
    if (flags & rfIgnoreCase) {
        // Case mapping keeps the byte length of every character it changes, so offsets stay valid.
        hay = AnsiUpperCase(s);
        needle = AnsiUpperCase(oldPattern);
        h = hay;
        n = needle;
    }
    std::string out;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t f = h.find(n, pos);
        if (f == std::string_view::npos) break;
        out.append(s.substr(pos, f - pos));
        out.append(newPattern);
        pos = f + n.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(std::min(pos, s.size())));
    return out;
}

std::string StringOfChar(char ch, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : "";
}

std::string DupeString(std::string_view s, int count) {
    std::string r;
    for (int i = 0; i < count; ++i)
        r.append(s);
    return r;
}

// Cuts as many characters from s as sub has and compares them without case. A shorter s gives a
// shorter piece and therefore false; an empty sub gives true.
bool StartsText(std::string_view sub, std::string_view s) {
    return AnsiSameText(Copy(s, 1, static_cast<int>(Length(sub))), sub);
}

bool EndsText(std::string_view sub, std::string_view s) {
    std::size_t ls = Length(s), lsub = Length(sub);
    if (lsub > ls) return false;
    return AnsiSameText(Copy(s, static_cast<int>(ls - lsub + 1), static_cast<int>(lsub)), sub);
}

bool ContainsText(std::string_view s, std::string_view sub) {
    // An empty sub counts as contained, while Pos returns 0 for it.
    return AnsiUpperCase(s).find(AnsiUpperCase(sub)) != std::string::npos;
}

std::string QuotedStr(std::string_view s) {
    return AnsiQuotedStr(s, '\'');
}

std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string r;
    r.reserve(s.size() + 2);
    r.push_back(quote);
    // A quote inside the text is doubled, which is the form AnsiDequotedStr undoes: it's becomes
    // 'it''s'.
    for (char c : s) {
        r.push_back(c);
        if (c == quote) r.push_back(quote);
    }
    r.push_back(quote);
    return r;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
    if (s.empty() || s[0] != quote) return std::string(s);
    std::string r;
    std::size_t i = 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            // Two quotes in a row stand for one and reading goes on; a single one ends the text.
            // So 'a''b'c gives a'b.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r.push_back(quote);
                i += 2;
                continue;
            }
            return r; // closing quote; the rest is dropped
        }
        r.push_back(s[i++]);
    }
    return std::string(s); // no closing quote: unchanged
}

// ---- integers ----

std::string IntToStr(std::int64_t value) {
    return std::to_string(value);
}

std::string IntToHex(std::int64_t value, int digits) {
    char buf[32];
    // A negative value prints as its 64-bit two's complement, so -1 gives sixteen F whatever
    // digits says. digits is a minimum: 255 with 4 gives 00FF.
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    std::string r(buf);
    if (static_cast<int>(r.size()) < digits) r.insert(0, static_cast<std::size_t>(digits) - r.size(), '0');
    return r;
}

// Accepts leading blanks, one sign, and decimal digits or hexadecimal ones after $ or 0x. Trailing
// characters, blanks included, make it fail, as does a prefix without digits. value is written on
// success only.
bool TryStrToInt64(std::string_view s, std::int64_t& value) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long mag = 0;
    // The magnitude is read as unsigned, so a second sign is rejected here, and
    // -9223372036854775808, whose magnitude does not fit a signed number, can still be read.
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), mag, base);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    if (base == 16 && !neg) {
        value = static_cast<std::int64_t>(mag); // hexadecimal may give the bit pattern of a negative number
        return true;
    }
    if (neg) {
        if (mag > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1) return false;
        // The subtraction wraps in unsigned arithmetic, so a magnitude of 2^63 gives the smallest
        // int64 without a signed overflow.
        value = static_cast<std::int64_t>(0 - mag);
    } else {
        if (mag > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) return false;
        value = static_cast<std::int64_t>(mag);
    }
    return true;
}

bool TryStrToInt(std::string_view s, std::int32_t& value) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    bool hex = s.find('$') != std::string_view::npos || s.find("0x") != std::string_view::npos ||
               s.find("0X") != std::string_view::npos;
    // Hexadecimal text may fill all 32 bits: $FFFFFFFF gives -1, while the decimal 4294967295 is
    // out of range and fails below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(std::string_view s) {
    std::int32_t v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t def) {
    std::int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64(std::string_view s) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
    std::int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- floats ----

namespace {

// A decimal number with sep1 or sep2 as the decimal separator.
bool ParseFloat(std::string_view s, double& value, char sep1, char sep2) {
    std::string t = Trim(s);
    std::string norm;
    norm.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') norm.push_back('-');
        ++i;
    }
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            norm.push_back(c);
        } else if ((c == sep1 || c == sep2) && !point) {
            point = true;
            norm.push_back('.');
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        norm.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm.push_back(t[i++]);
        bool expDigits = false;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            norm.push_back(t[i]);
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != t.size()) return false;
    double v = 0;
    auto [p, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
    // from_chars reports the same error for both ends of the range. Here 1e400 has magnitude 1 +
    // 400 and is rejected, while 1e-400 has 1 - 400 and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Underflow gives zero; overflow is an error. Tell them apart by the decimal magnitude.
        long magnitude = 0;
        std::size_t k = norm[0] == '-' ? 1 : 0;
        while (k < norm.size() && norm[k] == '0')
            ++k;
        bool fractionOnly = k < norm.size() && norm[k] == '.';
        for (; k < norm.size() && norm[k] >= '0' && norm[k] <= '9'; ++k)
            ++magnitude;
        // For a number such as 0.5e400 no integer digit counts, so the exponent alone decides.
        if (fractionOnly) magnitude = 0;
        std::size_t e = norm.find('e');
        if (e != std::string::npos) magnitude += std::strtol(norm.c_str() + e + 1, nullptr, 10);
        if (magnitude > 0) return false;
        v = 0;
    } else if (ec != std::errc() || p != norm.data() + norm.size()) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToFloat(std::string_view s, double& value) {
    // Takes a dot or a comma whatever FormatSettings() holds; the overload with settings accepts
    // just the separator given there.
    return ParseFloat(s, value, '.', ',');
}

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) {
    return ParseFloat(s, value, settings.DecimalSeparator, settings.DecimalSeparator);
}

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloat(std::string_view s, const TFormatSettings& settings) {
    double v;
    if (!TryStrToFloat(s, v, settings))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& settings) {
    double v;
    return TryStrToFloat(s, v, settings) ? v : def;
}

namespace {

// The decimal digits of |v| with 'precision' significant digits: digits without trailing zeros and the
// exponent of the first digit (v = 0.d1d2... * 10^exp10 as the class library counts it).
struct Decimal {
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;   // number of digits before the decimal point
    bool negative = false;
};

Decimal ToDecimal(double v, int precision) {
    Decimal d;
    d.negative = std::signbit(v) && v != 0;
    if (v == 0 || !std::isfinite(v)) return d; // callers print NaN and infinities themselves
    char buf[64];
    // One digit stands before the point, so precision - 1 follow it. 1234.5 with precision 15
    // prints as 1.23450000000000e+03, which becomes the digits "12345" and the exponent 3 + 1 = 4.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    std::string s(buf);
    std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp10 = std::atoi(s.c_str() + e + 1);
    for (char c : mant)
        if (c != '.') d.digits.push_back(c);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.exponent = exp10 + 1;
    return d;
}

// Rounds a decimal (from 17 significant digits) to 'decimals' places after the point, half away from zero.
Decimal RoundDecimal(double v, int decimals) {
    Decimal d = ToDecimal(v, 17);
    if (d.digits.empty()) return d;
    int keep = d.exponent + decimals; // digits to keep
    // The first digit lies more than one place below the last one kept, so the value rounds to
    // zero: 0.04 at no decimals has exponent -1. With keep equal to 0 the first digit still
    // decides, and 0.5 gives 1.
    if (keep < 0) {
        d.digits.clear();
        return d;
    }
    if (keep < static_cast<int>(d.digits.size())) {
        bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
        d.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            // The carry runs left through nines. For 9.996 at two places "999" becomes "000", a 1
            // is put in front and the exponent grows from 1 to 2, which reads 10.
            while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
                d.digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            } else {
                ++d.digits[static_cast<std::size_t>(i)];
            }
        }
        // Restores the rule of no trailing zeros after a carry or a cut. Empty digits then mean
        // zero, which the callers use to drop the sign.
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
    }
    return d;
}

// Digits beyond the stored ones are the zeros that ToDecimal removed: "12" with exponent 4 gives
// "1200". A value below 1 gives an empty text, and the caller adds a 0 where it needs one.
std::string IntegerDigits(const Decimal& d) {
    std::string r;
    for (int i = 0; i < d.exponent; ++i)
        r.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0');
    return r;
}

std::string FractionDigits(const Decimal& d) {
    std::string r;
    for (int i = 0; i < static_cast<int>(d.digits.size()) - d.exponent; ++i) {
        int idx = d.exponent + i;
        // A negative index is a zero between the point and the first digit: "5" with exponent -1
        // is 0.05 and gives "05".
        r.push_back(idx >= 0 ? d.digits[static_cast<std::size_t>(idx)] : '0');
    }
    return r;
}

std::string GroupThousands(const std::string& intDigits, const std::string& sep) {
    if (sep.empty() || intDigits.size() <= 3) return intDigits;
    std::string r;
    std::size_t n = intDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back(intDigits[i]);
        // left counts the digits still to come, so groups are formed from the right: 1234567 gets
        // a separator after the 1 and after the 4.
        std::size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0) r.append(sep);
    }
    return r;
}

// Prints the shortest text for the given number of significant digits, without trailing zeros. At
// 15 digits the sum 0.1 + 0.2 prints as 0.3 with the settings' separator, because its error lies
// in the seventeenth digit.
std::string GeneralFloat(double value, int precision, const TFormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (precision < 1) precision = 1;
    if (precision > 17) precision = 17;
    Decimal d = ToDecimal(value, precision);
    if (d.digits.empty()) return "0";
    std::string r = d.negative ? "-" : "";
    // Switches to the exponent form when the integer part needs more digits than the precision, or
    // below 0.0001: with precision 15, 0.0001 stays as it is and 0.00001 becomes 1E-5.
    if (d.exponent > precision || d.exponent < -3) {
        r.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            r.push_back(fs.DecimalSeparator);
            r.append(d.digits.substr(1));
        }
        r.push_back('E');
        int e = d.exponent - 1;
        if (e < 0) r.push_back('-');
        r.append(std::to_string(std::abs(e)));
        return r;
    }
    std::string ip = IntegerDigits(d);
    r.append(ip.empty() ? "0" : ip);
    std::string fp = FractionDigits(d);
    if (!fp.empty()) {
        r.push_back(fs.DecimalSeparator);
        r.append(fp);
    }
    return r;
}

std::string FixedFloat(double value, int digits, bool thousands, const TFormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    Decimal d = RoundDecimal(value, digits);
    std::string ip = IntegerDigits(d);
    if (ip.empty()) ip = "0";
    if (thousands) ip = GroupThousands(ip, fs.ThousandSeparator);
    std::string fp = FractionDigits(d);
    // FractionDigits has no trailing zeros, so they are added here: 2.5 with two digits gives 50.
    // For a value rounded to zero it may give more zeros than asked, and the resize cuts them.
    fp.resize(static_cast<std::size_t>(digits), '0');
    // A negative value that rounds to zero loses its sign: -0.001 with two digits prints as zero
    // without a minus.
    std::string r = (d.negative && !d.digits.empty()) ? "-" : "";
    r += ip;
    if (digits > 0) {
        r.push_back(fs.DecimalSeparator);
        r += fp;
    }
    return r;
}

} // namespace

std::string FloatToStr(double value) {
    return FloatToStr(value, FormatSettings());
}
std::string FloatToStr(double value, const TFormatSettings& settings) {
    return GeneralFloat(value, 15, settings);
}

std::string FloatToStrFixed(double value, int digits) {
    return FloatToStrFixed(value, digits, FormatSettings());
}
std::string FloatToStrFixed(double value, int digits, const TFormatSettings& settings) {
    return FixedFloat(value, digits, false, settings);
}

// ---- FormatFloat ----

namespace {

// Splits at semicolons outside quotes. There is at least one section, and it may be empty. The
// pieces are views into format, which must outlive them.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

struct SectionInfo {
    int intPlaceholders = 0;
    int firstZero = -1; // index among the integer placeholders of the first '0'
    int minDecimals = 0;
    int maxDecimals = 0;
    bool point = false;
    bool thousands = false;
    bool scientific = false;
    bool placeholders = false;
};

// Counts what a section asks for before anything is printed, since the number must be rounded and
// its first digit placed by these totals. Quoted text is skipped here just as ApplySection copies
// it without interpreting it.
SectionInfo Analyse(std::string_view sec) {
    SectionInfo info;
    char quote = 0;
    bool afterE = false;
    for (std::size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        // The zeros after E+ or E- set the width of the exponent, so they must not count as digits
        // of the number.
        if (afterE) continue;
        if (c == '0' || c == '#') {
            info.placeholders = true;
            if (info.point) {
                ++info.maxDecimals;
                // A '0' makes all places up to it mandatory, also those marked '#': "0.#0" has two
                // mandatory decimals, "0.0#" one mandatory and one optional.
                if (c == '0') info.minDecimals = info.maxDecimals;
            } else {
                if (c == '0' && info.firstZero < 0) info.firstZero = info.intPlaceholders;
                ++info.intPlaceholders;
            }
        } else if (c == '.' && !info.point) {
            info.point = true;
        } else if (c == ',' && !info.point) {
            info.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            info.scientific = true;
            afterE = true;
        }
    }
    return info;
}

// Prints the number by walking the section: the digits are rounded and padded first, then each
// placeholder takes its share and other text is copied. absValue has no sign; minus tells whether
// to put one in front.
std::string ApplySection(std::string_view sec, const SectionInfo& info, double absValue, bool minus,
                         const TFormatSettings& fs) {
    int exponent = 0;
    double v = absValue;
    if (info.scientific && v != 0) {
        int intDigits = std::max(info.intPlaceholders, 1);
        Decimal d = ToDecimal(v, 17);
        // Scales the value so that it has as many integer digits as placeholders: 12345 with
        // "0.00E+00" has exponent 5 - 1 = 4 and is printed as 1.2345, rounded to 1.23E+04.
        exponent = d.exponent - intDigits;
        v = v / std::pow(10.0, exponent);
        Decimal r = RoundDecimal(v, info.maxDecimals);
        // 9.999 with two decimals rounds to 10.00, one digit too many, so the value is divided
        // again and shown as 1.00 with an exponent higher by one.
        if (r.exponent > intDigits) { // rounding carried into a new digit
            ++exponent;
            v /= 10;
        }
    }
    Decimal d = RoundDecimal(v, info.maxDecimals);
    std::string intDigits = IntegerDigits(d);
    // The first '0' and all integer placeholders after it are mandatory: "#,##0" requires one
    // digit, "#000" three.
    int minInt = info.firstZero < 0 ? 0 : info.intPlaceholders - info.firstZero;
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');
    std::string frac = FractionDigits(d);
    if (static_cast<int>(frac.size()) < info.minDecimals)
        frac.resize(static_cast<std::size_t>(info.minDecimals), '0');

    std::string out = minus ? "-" : "";
    int intIndex = 0;
    int fracIndex = 0;
    bool inFraction = false;
    int nInt = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](int from, int to) { // digits [from, to) of intDigits with grouping
        for (int k = from; k < to; ++k) {
            out.push_back(intDigits[static_cast<std::size_t>(k)]);
            int left = nInt - k - 1;
            if (info.thousands && left > 0 && left % 3 == 0) out.append(fs.ThousandSeparator);
        }
    };
    char quote = 0;
    for (std::size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if ((c == 'E' || c == 'e') && info.scientific && i + 1 < sec.size() &&
            (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            out.push_back(c);
            bool plus = sec[i + 1] == '+';
            i += 2;
            int minDigits = 0;
            while (i < sec.size() && sec[i] == '0') {
                ++minDigits;
                ++i;
            }
            // Steps back one character because the loop's own increment moves on.
            --i;
            // A minus in the pattern shows the sign of negative exponents only; a plus shows it
            // for the others as well.
            if (exponent < 0)
                out.push_back('-');
            else if (plus)
                out.push_back('+');
            std::string ed = std::to_string(std::abs(exponent));
            if (static_cast<int>(ed.size()) < minDigits)
                ed.insert(0, static_cast<std::size_t>(minDigits) - ed.size(), '0');
            out += ed;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!inFraction) {
                // Placeholders are aligned to the right end of the number. For 1234567 and "#,##0"
                // the first one is at 7 - 4 = 3 and prints digits 0 to 3, so digits beyond the
                // pattern are not lost. For 5 the first three positions are negative and print
                // nothing.
                int pos = nInt - info.intPlaceholders + intIndex; // digit under this placeholder
                if (intIndex == 0) {
                    if (pos >= 0) emitIntDigit(0, pos + 1);
                } else if (pos >= 0) {
                    emitIntDigit(pos, pos + 1);
                }
                ++intIndex;
            } else {
                if (fracIndex < static_cast<int>(frac.size()))
                    out.push_back(frac[static_cast<std::size_t>(fracIndex)]);
                ++fracIndex;
            }
            continue;
        }
        if (c == '.' && !inFraction) {
            inFraction = true;
            // A pattern such as ".00" has no integer placeholder, so the whole integer part is
            // printed before the point: 12.5 gives 12 and 50.
            if (info.intPlaceholders == 0 && nInt > 0) emitIntDigit(0, nInt);
            // With optional decimals and nothing to show, the separator is left out too: 5 with
            // "0.##" prints as 5.
            if (!frac.empty()) out.push_back(fs.DecimalSeparator);
            continue;
        }
        if (c == ',' && !inFraction) continue;
        out.push_back(c);
    }
    if (!inFraction && info.intPlaceholders == 0 && info.placeholders && nInt > 0) emitIntDigit(0, nInt);
    return out;
}

} // namespace

std::string FormatFloat(std::string_view format, double value) {
    return FormatFloat(format, value, FormatSettings());
}

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings) {
    if (std::isnan(value) || std::isinf(value) || format.empty()) return GeneralFloat(value, 15, settings);
    auto sections = SplitSections(format);
    bool negative = value < 0;
    double absValue = std::fabs(value);
    std::string_view sec = sections[0];
    bool minus = negative;
    if (negative && sections.size() > 1 && !sections[1].empty()) {
        sec = sections[1];
        // A section for negative numbers brings its own sign or brackets, so no minus is added. An
        // empty second section is ignored, and the first one is used with a minus.
        minus = false;
    }
    SectionInfo info = Analyse(sec);
    if (std::fabs(absValue) >= 1e18 && !info.scientific) return GeneralFloat(value, 15, settings);
    // Tests the rounded value, not the given one: -0.001 with "0.00" counts as zero and prints
    // without a minus. The number of decimals is that of the section chosen by the sign.
    bool zero = info.scientific ? absValue == 0 : RoundDecimal(absValue, info.maxDecimals).digits.empty();
    if (zero) {
        // The value shows as zero: the zero section when there is one, otherwise the positive one without
        // sign.
        if (sections.size() > 2 && !sections[2].empty())
            sec = sections[2];
        else
            sec = sections[0];
        // The zero section may have other placeholders, so it must be analysed again before use.
        info = Analyse(sec);
        return ApplySection(sec, info, 0.0, false, settings);
    }
    return ApplySection(sec, info, absValue, minus, settings);
}

// ---- Format ----

namespace {

[[noreturn]] void FormatError(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsIntegerKind(const Variant& v) {
    return v.Kind() == VariantKind::Int32 || v.Kind() == VariantKind::Int64 ||
           v.Kind() == VariantKind::Boolean;
}

bool IsNumberKind(const Variant& v) {
    return IsIntegerKind(v) || v.Kind() == VariantKind::Double || v.Kind() == VariantKind::Currency ||
           v.Kind() == VariantKind::Date;
}

std::string ScientificFloat(double value, int precision, const TFormatSettings& fs, int expDigits = 3) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    Decimal d = ToDecimal(value, std::min(precision, 17));
    // Zero has no digits in a Decimal, so it gets one and is padded like the others: with
    // precision 3 it prints as 0, the separator, 00 and E+000.
    std::string digits = d.digits.empty() ? "0" : d.digits;
    digits.resize(static_cast<std::size_t>(precision), '0');
    int e = d.digits.empty() ? 0 : d.exponent - 1;
    std::string r = d.negative ? "-" : "";
    r.push_back(digits[0]);
    if (precision > 1) {
        r.push_back(fs.DecimalSeparator);
        r.append(digits.substr(1));
    }
    r.push_back('E');
    r.push_back(e < 0 ? '-' : '+');
    std::string ed = std::to_string(std::abs(e));
    if (static_cast<int>(ed.size()) < expDigits)
        ed.insert(0, static_cast<std::size_t>(expDigits) - ed.size(), '0');
    return r + ed;
}

std::string CurrencyText(double value, int digits, const TFormatSettings& fs) {
    std::string text = FixedFloat(value, digits, true, fs);
    if (!text.empty() && text[0] == '-') return "-" + text.substr(1) + " " + fs.CurrencyString;
    return text + " " + fs.CurrencyString;
}

} // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    switch (format) {
    case ffExponent:
        return ScientificFloat(value, precision, settings, std::clamp(digits, 0, 4));
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        if (!std::isfinite(value)) return GeneralFloat(value, precision, settings);
        // More integer digits than the precision: the exponent form.
        Decimal d = ToDecimal(value, 17);
        // A number with more integer digits than the precision cannot be shown faithfully in fixed
        // form: 123456 with precision 4 gives 1.235 and E+5, without padding of the exponent.
        if (d.exponent > precision) return ScientificFloat(value, precision, settings, 0);
        int decimals = std::clamp(digits, 0, 18);
        if (format == ffCurrency) return CurrencyText(value, decimals, settings);
        return FixedFloat(value, decimals, format == ffNumber, settings);
    }
    default:
        return GeneralFloat(value, precision, settings);
    }
}

std::string Format(std::string_view format, std::initializer_list<Variant> args) {
    return Format(format, args, FormatSettings());
}

// Copies text up to a percent sign, then reads the optional index, minus, width and precision in
// that order, takes the argument and appends its text. The helpers next and readNumber share i and
// argIndex, so reading a '*' also consumes an argument, and that argument comes before the value
// itself.
std::string Format(std::string_view format, std::initializer_list<Variant> args, const TFormatSettings& fs) {
    std::vector<const Variant*> list;
    for (const Variant& a : args)
        list.push_back(&a);
    std::string out;
    std::size_t argIndex = 0;
    std::size_t i = 0;
    auto next = [&]() -> const Variant& {
        if (argIndex >= list.size())
            throw EConvertError("No argument for format '" + std::string(format) + "'");
        return *list[argIndex++];
    };
    auto readNumber = [&](int& value) -> bool {
        if (i < format.size() && format[i] == '*') {
            const Variant& a = next();
            if (!IsIntegerKind(a)) FormatError(format);
            value = a.AsInteger();
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            value = value * 10 + (format[i] - '0');
            // Limits a written width or precision and stops before the multiplication could
            // overflow an int.
            if (value > 100000) FormatError(format);
            ++i;
            any = true;
        }
        return any;
    };
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i >= format.size()) FormatError(format);
        if (format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        int number = 0;
        bool left = false;
        int width = -1, precision = -1;
        // [index:]
        std::size_t save = i;
        if (readNumber(number) && i < format.size() && format[i] == ':') {
            if (number < 0 || static_cast<std::size_t>(number) >= list.size() + 1) FormatError(format);
            // An index moves the running position, so later specifiers without one continue behind
            // it: "%1:s %s" takes arguments 1 and 2, counted from 0.
            argIndex = static_cast<std::size_t>(number);
            ++i;
        } else {
            // A number without a colon is the width. Both the text position and an argument taken
            // by '*' must be given back, because the width step reads them again.
            i = save; // not an index: read it again as the width
            if (save < format.size() && format[save] == '*') --argIndex;
        }
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        int w;
        if (readNumber(w)) width = w;
        if (i < format.size() && format[i] == '.') {
            ++i;
            int p;
            if (readNumber(p))
                precision = p;
            else
                precision = 0;
        }
        if (i >= format.size()) FormatError(format);
        char type = format[i++];
        char lower = AsciiLower(type);
        const Variant& arg = next();
        std::string text;
        switch (lower) {
        case 'd':
        case 'u': {
            if (!IsIntegerKind(arg)) FormatError(format);
            std::int64_t v = arg.AsInt64();
            // A negative 32-bit value is shown as its unsigned counterpart: -1 gives 4294967295.
            if (lower == 'u' && v < 0) v = static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
            std::string digits = v < 0 ? std::to_string(v).substr(1) : std::to_string(v);
            // For integers the precision is a minimum number of digits and the sign is not
            // counted: -5 with %.3d gives -005.
            if (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            text = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x':
        case 'p': {
            if (!IsIntegerKind(arg)) FormatError(format);
            std::int64_t v = arg.AsInt64();
            // Without the cut to 32 bits a negative Int32 would be extended and print sixteen
            // digits; -1 gives FFFFFFFF.
            if (arg.Kind() != VariantKind::Int64) v = static_cast<std::uint32_t>(v);
            text = IntToHex(v, lower == 'p' ? 8 : std::max(precision, 0));
            break;
        }
        case 'f':
        case 'n':
        case 'm': {
            if (!IsNumberKind(arg)) FormatError(format);
            double v = arg.AsDouble();
            int digits = precision >= 0 ? precision : (lower == 'm' ? fs.CurrencyDecimals : 2);
            text = lower == 'm' ? CurrencyText(v, digits, fs) : FixedFloat(v, digits, lower != 'f', fs);
            break;
        }
        case 'e':
            if (!IsNumberKind(arg)) FormatError(format);
            text = ScientificFloat(arg.AsDouble(), precision >= 0 ? precision : 15, fs);
            break;
        case 'g':
            if (!IsNumberKind(arg)) FormatError(format);
            text = GeneralFloat(arg.AsDouble(), precision >= 0 ? precision : 15, fs);
            break;
        case 's':
            text = VarToStr(arg);
            // Cuts by characters, so a multi-byte letter is not split.
            if (precision >= 0 && static_cast<int>(Length(text)) > precision) text = Copy(text, 1, precision);
            break;
        default:
            FormatError(format);
        }
        int len = static_cast<int>(Length(text));
        // The width counts characters, so columns with Cyrillic text line up. It pads but does not
        // cut, and a negative width given through '*' has no effect.
        if (width > len) {
            std::string pad(static_cast<std::size_t>(width - len), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// ---- booleans, identifiers, file names ----

std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? "True" : "False";
    return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view s, bool& value) {
    std::string t = Trim(s);
    if (SameText(t, "True")) {
        value = true;
        return true;
    }
    if (SameText(t, "False")) {
        value = false;
        return true;
    }
    double d;
    // Any number is accepted besides the two words: zero is false and everything else true, so
    // both forms written by BoolToStr can be read back.
    if (TryStrToFloat(t, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
    return v;
}

bool StrToBoolDef(std::string_view s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

bool IsValidIdent(std::string_view s, bool allowDots) {
    if (s.empty()) return false;
    bool start = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        // A dot is allowed between two names and makes the next character a first one, which may
        // not be a digit. So "a.b" passes, while ".a", "a..b" and "a." fall through to the test
        // below and fail.
        if (c == '.' && allowDots && !start && i + 1 < s.size()) {
            start = true;
            continue;
        }
        if (start ? !alpha : !(alpha || digit)) return false;
        start = false;
    }
    return true;
}

namespace {

std::size_t LastDelimiter(std::string_view path) {
    std::size_t p = path.find_last_of("\\/");
    return p;
}

} // namespace

std::string ExtractFileName(std::string_view path) {
    // The colon counts as a delimiter, so "c:x.txt" gives "x.txt". Both kinds of slash are
    // accepted whatever the platform.
    std::size_t p = path.find_last_of("\\/:");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFilePath(std::string_view path) {
    std::size_t p = path.find_last_of("\\/:");
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view path) {
    std::size_t p = path.find_last_of("\\/:");
    if (p == std::string_view::npos) return {};
    // Keep the root: "c:\" stays "c:\", "/x" gives "/".
    bool slash = path[p] == '\\' || path[p] == '/';
    // Drops the slash unless it follows a colon or another slash, or is the first character:
    // "c:\logs\x.txt" gives "c:\logs".
    if (slash && p > 0 && std::string_view("\\/:").find(path[p - 1]) == std::string_view::npos)
        return std::string(path.substr(0, p));
    return std::string(path.substr(0, p + 1));
}

std::string ExtractFileExt(std::string_view path) {
    std::size_t p = path.find_last_of(".\\/:");
    // The last of all delimiters must be the dot. In "c:\a.b\file" it is a backslash, so the dot
    // in the folder name is not taken for an extension.
    if (p == std::string_view::npos || path[p] != '.') return {};
    return std::string(path.substr(p));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    // Uses the same search as ExtractFileExt. ext must bring its own dot, and an empty one removes
    // the extension; a name without an extension gets ext appended.
    std::size_t p = path.find_last_of(".\\/:");
    std::string base(p != std::string_view::npos && path[p] == '.' ? path.substr(0, p) : path);
    return base + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return std::string(path);
    // Follows the style of the path: a backslash when it has backslashes and no slash, otherwise a
    // slash. An empty path becomes "/".
    bool windows = path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos;
    return std::string(path) + (windows ? "\\" : "/");
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::size_t p = LastDelimiter(path);
    // Removes one delimiter at most, so "a//" gives "a/" and "/" gives an empty text. The
    // emptiness test comes first because size() - 1 would wrap to the value of npos.
    if (!path.empty() && p == path.size() - 1) return std::string(path.substr(0, path.size() - 1));
    return std::string(path);
}

// ---- percent-encoding ----

std::string PercentEncode(std::string_view text, std::string_view keep, bool plusForSpace) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Works on bytes, so a Cyrillic letter gives two escapes: я becomes %D1%8F. Bytes of such
        // letters are escaped even when keep contains the letter. With plusForSpace keep should
        // not hold '+', as PercentDecode would read it as a blank.
        if (alnum || (u < 0x80 && keep.find(c) != std::string_view::npos)) {
            out.push_back(c);
        } else if (c == ' ' && plusForSpace) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text, bool plusForSpace) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two characters must follow the percent sign, and lo is read only when hi is a digit.
            // A cut or malformed escape raises EConvertError, and nothing is returned.
            int hi = i + 2 < text.size() ? digit(text[i + 1]) : -1;
            int lo = hi >= 0 ? digit(text[i + 2]) : -1;
            if (lo < 0) throw EConvertError("Invalid percent-encoded text: '" + std::string(text) + "'");
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Skips both digits, so a '+' written as %2B is not taken for a blank. The decoded
            // bytes are not checked for valid UTF-8.
            i += 2;
        } else if (c == '+' && plusForSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace rtl
