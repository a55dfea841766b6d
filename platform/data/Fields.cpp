/*
 * Converts field values between the cells a record stores and the types callers ask for, and
 * classifies field types and looks them up by name. The storage class from StorageOf steers the
 * conversions: setters bring a value into cell form, mostly with Convert, SetCell puts it into the
 * active row, and getters read that row through GetCell. The cells belong to the dataset; a field
 * knows its index in the row. Currency is held as an integer count of ten-thousandths, dates as
 * days from 30.12.1899 in a double. The text parsers answer false on bad input, and the field
 * methods turn that into an exception.
 */
#include "data/Fields.h"

#include "data/TDataSet.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Streams.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace data {

namespace {

// Indexed by the numeric value of TFieldType, so the order must match the enumeration. A missing
// entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, FieldTypeCount> kTypeNames = {
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
    "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
    "ftTimeStamp",  "ftFMTBcd"};

// Decodes one UTF-8 code point; malformed bytes come back one by one as themselves.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must keep i below the size. For the bytes C3 A9 the length is 2, the mask 1F
    // leaves 3, and (3 << 6) | 29 gives E9; i moves on by 2.
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (len == 1 || i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        // A bad byte is moved to DC80..DCFF, which AppendUtf8 turns back into the same byte. One
        // byte is consumed, so decoding picks up again at the next one.
        return 0xDC00 + c;
    }
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xDC00 + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

// Raises ASCII letters and the Cyrillic range 0x430..0x45F to capitals. Other letters stay as they
// are, so an accented Latin letter in two cases counts as two different letters.
char32_t FoldCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20; // а..я
    if (c >= 0x450 && c <= 0x45F) return c - 0x50; // ѐ..џ
    return c;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The range NextCodePoint uses for malformed bytes; it has to be tested before the general
    // three-byte case, which would otherwise take it.
    if (cp >= 0xDC80 && cp <= 0xDCFF) {
        out.push_back(static_cast<char>(cp - 0xDC00));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void ConvertFail(std::string_view text, const char* what) {
    throw rtl::EConvertError("'" + std::string(text) + "' is not a valid " + what + " value");
}

bool ParseInt(std::string_view s, std::int64_t& out) {
    // from_chars accepts neither surrounding blanks nor a plus sign, so both are removed first.
    // The whole text must be used up: "12a" fails, as does a number beyond 64 bits.
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, double& out) {
    // Works on a copy, since a decimal comma is changed to a point. "1,5" gives 1.5, while
    // "1,234.5" becomes "1.234.5" and fails at the second point, so grouped thousands are refused.
    std::string t(Trim(s));
    for (char& c : t)
        if (c == ',') c = '.';
    if (t.empty()) return false;
    const char* b = t.c_str();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, t.c_str() + t.size(), out);
    // from_chars also reads "inf" and "nan"; isfinite keeps these out.
    return r.ec == std::errc() && r.ptr == t.c_str() + t.size() && std::isfinite(out);
}

// Days from 30.12.1899 of a civil date (proleptic Gregorian).
bool EncodeDate(int y, int m, int d, double& days) {
    // Rejects dates that do not exist, such as 29.02.1900, and leaves days untouched then.
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > mdays[m - 1] + ((m == 2 && leap) ? 1 : 0)) return false;
    // days from civil (Howard Hinnant's algorithm)
    int yy = y - (m <= 2);
    // Years are counted from March, so that the leap day comes last in the year. For 01.01.1970
    // the shifted year is 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 *
    // 146097 + 135080 - 719468 is 0, and adding 25569 gives the stored day 25569.
    int era = (yy >= 0 ? yy : yy - 399) / 400;
    int yoe = yy - era * 400;
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long unixDays = static_cast<long long>(era) * 146097 + doe - 719468;
    days = static_cast<double>(unixDays + 25569);
    return true;
}

void DecodeDays(double days, int& y, int& m, int& d) {
    // The inverse of EncodeDate. floor takes a negative fractional value to the earlier day, so
    // callers with a time of day cut it off first, as FormatDateTimeText does.
    long long z = static_cast<long long>(std::floor(days)) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year; the line below adds that year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool Digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    // Exactly n digits must stand at pos. The callers ask for at most 8, which fits an int; on
    // failure out may hold part of the number.
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "hh:nn[:ss[.zzz|:zzz]]" from pos to the end.
bool ParseTimePart(std::string_view s, double& frac) {
    int h = 0, n = 0, sec = 0, ms = 0;
    std::size_t p = 0;
    // Takes up to three digits and fails when there are none. A longer run leaves digits behind,
    // which the checks that follow refuse.
    auto num = [&](int& v) {
        std::size_t st = p;
        v = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9' && p - st < 3)
            v = v * 10 + (s[p++] - '0');
        return p > st;
    };
    if (!num(h) || p >= s.size() || s[p] != ':') return false;
    ++p;
    if (!num(n)) return false;
    if (p < s.size() && s[p] == ':') {
        ++p;
        if (!num(sec)) return false;
        if (p < s.size() && (s[p] == '.' || s[p] == ':')) {
            ++p;
            std::size_t st = p;
            if (!num(ms)) return false;
            // Pads the fraction to milliseconds by the number of digits read: ".5" is 500 and
            // ".05" is 50.
            for (std::size_t k = p - st; k < 3; ++k)
                ms *= 10;
        }
    }
    // Nothing may follow the time, and 24:00 is refused. The result is a part of a day: 12:30 is
    // 45000000 of 86400000 milliseconds, about 0.5208.
    if (p != s.size() || h > 23 || n > 59 || sec > 59) return false;
    frac = (h * 3600000.0 + n * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
    return true;
}

} // namespace

std::string_view FieldTypeName(TFieldType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : std::string_view("---");
}

TFieldType FieldTypeFromName(std::string_view name) {
    // Compares with each name in turn; the position found is the type's number.
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (SameText(kTypeNames[i], name)) return static_cast<TFieldType>(i);
    return TFieldType::ftUnknown;
}

// This mapping decides which kind of value a cell of the type holds, so a change here must be
// matched in Convert, the getters and CellToVariant. Types without a case have no storage class,
// and Convert passes their values through unchanged.
TStorage StorageOf(TFieldType t) {
    using F = TFieldType;
    switch (t) {
    case F::ftBoolean:
        return TStorage::Boolean;
    case F::ftSmallint:
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
    case F::ftLargeint:
        return TStorage::Integer;
    case F::ftFloat:
        return TStorage::Float;
    case F::ftCurrency:
    // ftBCD shares the scaled integer and so keeps four decimals, whereas ftFMTBcd is kept as text
    // below.
    case F::ftBCD:
        return TStorage::Currency;
    case F::ftDate:
    case F::ftTime:
    case F::ftDateTime:
    case F::ftTimeStamp:
        return TStorage::DateTime;
    case F::ftString:
    case F::ftFixedChar:
    case F::ftWideString:
    case F::ftGuid:
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftOraClob:
    case F::ftFMTBcd:
    case F::ftVariant:
        return TStorage::Text;
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftBlob:
    case F::ftGraphic:
    case F::ftParadoxOle:
    case F::ftDBaseOle:
    case F::ftTypedBinary:
    case F::ftOraBlob:
        return TStorage::Bytes;
    default:
        return TStorage::None;
    }
}

bool IsBlobType(TFieldType t) {
    using F = TFieldType;
    // ftBytes and ftVarBytes are stored as bytes too but do not count as blobs.
    switch (t) {
    case F::ftBlob:
    case F::ftMemo:
    case F::ftGraphic:
    case F::ftFmtMemo:
    case F::ftParadoxOle:
    case F::ftDBaseOle:
    case F::ftTypedBinary:
    case F::ftOraBlob:
    case F::ftOraClob:
        return true;
    default:
        return false;
    }
}

bool IsTextType(TFieldType t) {
    // ftFMTBcd is stored as text but is a number to its users, so it is taken out here and listed
    // in IsNumericType.
    return StorageOf(t) == TStorage::Text && t != TFieldType::ftFMTBcd;
}

bool IsNumericType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool SameText(std::string_view a, std::string_view b) {
    // Names that differ in their first or last letter (ASCII on both sides, where case is the bit 0x20
    // alone) are told apart at once: most names compared are different.
    if (!a.empty() && !b.empty()) {
        const auto a0 = static_cast<unsigned char>(a.front()), b0 = static_cast<unsigned char>(b.front());
        const auto a1 = static_cast<unsigned char>(a.back()), b1 = static_cast<unsigned char>(b.back());
        // This is a quick filter that may let different characters pass, such as '@' and '`',
        // which also differ in bit 0x20 alone; the loop below decides.
        if (((a0 | b0) < 0x80 && (a0 | 0x20) != (b0 | 0x20)) || ((a1 | b1) < 0x80 && (a1 | 0x20) != (b1 | 0x20)))
            return false;
    }
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true; // names looked up
    std::size_t i = 0, j = 0;
    // byte by byte while both are ASCII (ASCII letters fold among themselves: they differ in the bit
    // 0x20 alone), by code points from the first byte that is not
    const std::size_t n = std::min(a.size(), b.size());
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80) break;
        // Setting 0x20 and subtracting 'a' gives 0..25 for letters and, as an unsigned byte, more
        // for anything else. '@' and '`' give 255 here and are told apart.
        if (x != y && ((x ^ y) != 0x20 || static_cast<unsigned char>((x | 0x20) - 'a') > 'z' - 'a'))
            return false;
    }
    // Both texts agree up to i, and the bytes before it are ASCII, so decoding starts on a
    // character boundary in each.
    j = i;
    while (i < a.size() && j < b.size())
        if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
    // Both must be used up: "ab" and "abb" pass the filter and the loops, and differ here.
    return i == a.size() && j == b.size();
}

std::string UpperText(std::string_view s) {
    // the usual case, a name in ASCII: its letters raised in place of a copy
    if (std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        std::string ascii(s);
        for (char& c : ascii)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return ascii;
    }
    // Uses the folding of SameText, so names that SameText calls equal give the same upper text.
    // Malformed bytes are written back unchanged.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        AppendUtf8(out, FoldCase(NextCodePoint(s, i)));
    return out;
}

std::vector<std::string> SplitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test is <= so that the part after the last semicolon is looked at too. Blank parts are
    // dropped: "A; B;;" gives "A" and "B".
    while (start <= names.size()) {
        auto end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        auto part = Trim(names.substr(start, end - start));
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

bool ParseDateTimeText(std::string_view text, double& days) {
    // Accepts dd.mm.yyyy, yyyy-mm-dd and yyyymmdd, each with an optional time, or a time alone,
    // which gives a fraction below 1. On false, days may already have been written.
    auto s = Trim(text);
    int y = 0, m = 0, d = 0;
    std::string_view rest;
    // The length is tested first, so the separators can be read by index.
    if (s.size() >= 10 && s[2] == '.' && s[5] == '.') {
        if (!Digits(s, 0, 2, d) || !Digits(s, 3, 2, m) || !Digits(s, 6, 4, y)) return false;
        rest = s.substr(10);
    } else if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) || !Digits(s, 8, 2, d)) return false;
        rest = s.substr(10);
    } else if (s.size() >= 8 && Digits(s, 0, 8, y)) {
        // y served as scratch space for the eight-digit test and is read again here; the three
        // calls cannot fail after that test.
        Digits(s, 0, 4, y);
        Digits(s, 4, 2, m);
        Digits(s, 6, 2, d);
        rest = s.substr(8);
    } else {
        double frac = 0;
        if (!ParseTimePart(s, frac)) return false;
        days = frac;
        return true;
    }
    // The digits are checked by now, but not the calendar: 31.02.2020 gets this far and is refused
    // here.
    if (!EncodeDate(y, m, d, days)) return false;
    if (rest.empty()) return true;
    if (rest.front() != ' ' && rest.front() != 'T') return false;
    double frac = 0;
    if (!ParseTimePart(Trim(rest.substr(1)), frac)) return false;
    // Before day 0 the whole part is negative while the fraction still counts forward in the day,
    // so it is subtracted: 29.12.1899 06:00 is -1.25, not -0.75.
    days += days < 0 ? -frac : frac;
    return true;
}

std::string FormatDateTimeText(double days, TFieldType type) {
    // The time is the size of the fraction whatever the sign, which matches ParseDateTimeText:
    // -1.25 is 6:00 on day -1.
    long long msTotal = std::llround(std::fabs(days - std::trunc(days)) * 86400000.0);
    double whole = std::trunc(days);
    // Rounding to milliseconds can fill the day: 0.9999999999 gives 86400000, which becomes
    // midnight of day 1 instead of an hour of 24.
    if (msTotal >= 86400000) {
        msTotal -= 86400000;
        whole += days < 0 ? -1 : 1;
    }
    int y = 0, m = 0, d = 0;
    DecodeDays(whole, y, m, d);
    int h = static_cast<int>(msTotal / 3600000), n = static_cast<int>(msTotal / 60000 % 60),
        sec = static_cast<int>(msTotal / 1000 % 60);
    char buf[48];
    // ftTime shows the time alone and ignores the whole days: 1.5 is "12:00:00". Milliseconds are
    // dropped, not rounded into the seconds.
    if (type == TFieldType::ftTime) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, n, sec);
    } else if (type == TFieldType::ftDate || msTotal == 0) {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    } else {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %d:%02d:%02d", d, m, y, h, n, sec);
    }
    return buf;
}

std::string FormatFloatText(double v) {
    char buf[64];
    // Fifteen significant digits hide the binary remainder: 0.1 is written as "0.1" and not as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string FormatCurrencyText(std::int64_t scaled) {
    bool neg = scaled < 0;
    // The magnitude is formed in unsigned arithmetic, because the lowest int64 has no positive
    // counterpart.
    auto mag = neg ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string s = std::to_string(mag / 10000);
    auto frac = mag % 10000;
    if (frac) {
        char buf[8];
        // The leading zeros matter and the trailing ones do not: 10500 is 1 and 500, padded to
        // "0500" and cut to "05", which gives "1.05".
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f(buf);
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return neg ? "-" + s : s;
}

bool ParseCurrencyText(std::string_view text, std::int64_t& scaled) {
    auto s = Trim(text);
    bool neg = false;
    // The sign is kept apart and applied at the end, so rounding works on the magnitude: 0.00005
    // becomes 1 ten-thousandth and -0.00005 becomes -1.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::uint64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool point = false, any = false;
    for (char c : s) {
        if (c == '.' || c == ',') {
            // A second separator fails, so grouped thousands are not accepted in either style.
            if (point) return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (!point) {
                if (whole > 922337203685477ULL) return false;
                whole = whole * 10 + static_cast<unsigned>(c - '0');
            } else if (fracDigits < 4) {
                frac = frac * 10 + static_cast<unsigned>(c - '0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                // The carry may run into the whole part: "0.99995" gives a fraction of 10000, and
                // the sum below makes it 1.0000. Digits after the fifth are checked but do not
                // count.
                if (c >= '5') ++frac; // round half up on the fifth digit
                ++fracDigits;
            }
        } else if (c == 'e' || c == 'E') {
            double d = 0;
            // Exponent notation is left to ParseFloat, which gets the untouched text because the
            // sign has already been cut from s. The limit keeps the scaled result within 64 bits.
            if (!ParseFloat(text, d) || std::fabs(d) > 9.2e14) return false;
            scaled = std::llround(d * 10000.0);
            return true;
        } else {
            return false;
        }
    }
    // Refuses a text that has a separator but no digit.
    if (!any) return false;
    // Fills the fraction up to four digits: "12.5" has frac 5 and one digit, so it becomes 5000
    // and the result is 125000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    std::uint64_t v = whole * 10000 + frac;
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    scaled = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// ---- TField ----

TField::TField(std::string fieldName, TFieldType dataType, int size, TFieldKind kind)
    : fieldName_(std::move(fieldName)), dataType_(dataType), size_(size), kind_(kind) {
    // The same default size is set in Renew and in TFieldDefs::AddUnique; keep the three alike.
    if (dataType_ == TFieldType::ftGuid && size_ == 0) size_ = 38;
}

TField::~TField() {
    SetLookupDataSet(nullptr);
}

void TField::Renew(std::string_view fieldName, TFieldType dataType, int size, std::string_view origin) {
    // Brings a used field object back to the state of a new one without a dataset. A member added
    // to TField needs its reset here as well, or a reused field carries over its former setting.
    SetLookupDataSet(nullptr);
    KeyFields.clear();
    LookupKeyFields.clear();
    LookupResultField.clear();
    OnChange = nullptr;
    OnValidate = nullptr;
    OnGetText = nullptr;
    OnSetText = nullptr;
    AssignText(fieldName_, fieldName);
    dataType_ = dataType;
    size_ = dataType == TFieldType::ftGuid && size == 0 ? 38 : size;
    precision_ = 0;
    kind_ = TFieldKind::fkData;
    required_ = readOnly_ = autoGenerate_ = false;
    visible_ = true;
    displayLabel_.clear();
    displayFormat_.clear();
    AssignText(origin_, origin);
    displayWidth_ = 0;
    tag_ = 0;
    // A renewed field takes part in updates and in the where clause, but is not a key until told
    // so.
    providerFlags_ = pfInUpdate | pfInWhere;
    dataSet_ = nullptr;
    index_ = -1;
    default_ = false;
}

const Cell& TField::GetCell() const {
    // Shared by fields that have no value to refer to, so that GetCell can return a reference in
    // every case.
    static const Cell kNull;
    if (!dataSet_) return kNull;
    const CellRow* row = dataSet_->ActiveCells();
    // An index of -1 becomes a huge unsigned number here, so a field without a place in the row
    // reads as null. A returned reference points into the row and must not outlive a change of it.
    if (!row || static_cast<std::size_t>(index_) >= row->size()) return kNull;
    return (*row)[static_cast<std::size_t>(index_)];
}

bool TField::IsNull() const {
    return IsNullCell(GetCell());
}

void TField::CheckWritable() const {
    if (!dataSet_) throw rtl::EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    auto st = dataSet_->State();
    // While values are being calculated, the non-data fields are the ones to be filled. The return
    // comes before the read-only test, so a read-only calculated field can still get its value.
    if (st == TDataSetState::dsCalcFields || st == TDataSetState::dsInternalCalc) {
        if (kind_ == TFieldKind::fkData)
            throw rtl::EDatabaseError("Field '" + fieldName_ + "' cannot be modified");
        return;
    }
    // dsSetKey is allowed because key values are entered through the fields too.
    if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert && st != TDataSetState::dsSetKey)
        throw rtl::EDatabaseError("Dataset not in edit or insert mode");
    if (readOnly_) throw rtl::EDatabaseError("Field '" + fieldName_ + "' cannot be modified");
}

Cell TField::Convert(const Cell& v) const {
    // Brings a value into the form that StorageOf names for this type. Null passes through for
    // every type; blank text becomes null for types other than text, bytes and those without a
    // storage class.
    if (IsNullCell(v)) return v;
    switch (StorageOf(dataType_)) {
    case TStorage::Boolean:
        if (auto b = std::get_if<bool>(&v)) return *b;
        if (auto i = std::get_if<std::int64_t>(&v)) return *i != 0;
        if (auto d = std::get_if<double>(&v)) return *d != 0;
        {
            auto& s = std::get<std::string>(v);
            if (SameText(Trim(s), "True") || Trim(s) == "1") return true;
            if (SameText(Trim(s), "False") || Trim(s) == "0") return false;
            if (Trim(s).empty()) return Cell{};
            // ConvertFail does not return, so control does not run on into the integer case.
            ConvertFail(s, "boolean");
        }
    case TStorage::Integer: {
        std::int64_t r = 0;
        if (auto b = std::get_if<bool>(&v))
            r = *b ? 1 : 0;
        else if (auto i = std::get_if<std::int64_t>(&v))
            r = *i;
        else if (auto d = std::get_if<double>(&v)) {
            // Written as a negated comparison so that NaN fails as well. The limit lies just below
            // the int64 range, which keeps llround defined.
            if (!(std::fabs(*d) < 9.2e18))
                throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            r = std::llround(*d);
        } else {
            auto& s = std::get<std::string>(v);
            if (Trim(s).empty()) return Cell{};
            if (!ParseInt(s, r)) ConvertFail(s, "integer");
        }
        if (dataType_ == TFieldType::ftSmallint && (r < -32768 || r > 32767))
            throw rtl::EDatabaseError(std::to_string(r) + " is not a valid value for field '" + fieldName_ +
                                      "'. The allowed range is -32768 to 32767");
        if (dataType_ == TFieldType::ftWord && (r < 0 || r > 65535))
            throw rtl::EDatabaseError(std::to_string(r) + " is not a valid value for field '" + fieldName_ +
                                      "'. The allowed range is 0 to 65535");
        // ftLargeint has no check of its own, since any int64 fits. The others must stay within 32
        // bits because CellToVariant narrows them to int.
        if ((dataType_ == TFieldType::ftInteger || dataType_ == TFieldType::ftAutoInc) &&
            (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()))
            throw rtl::EDatabaseError(std::to_string(r) + " is not a valid value for field '" + fieldName_ +
                                      "'. The allowed range is -2147483648 to 2147483647");
        return r;
    }
    case TStorage::Float:
    case TStorage::DateTime: {
        if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
        // In a date field a plain number counts as days, so 1 stands for 31.12.1899.
        if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        if (auto d = std::get_if<double>(&v)) return *d;
        auto& s = std::get<std::string>(v);
        if (Trim(s).empty()) return Cell{};
        double d = 0;
        if (StorageOf(dataType_) == TStorage::DateTime) {
            if (!ParseDateTimeText(s, d)) ConvertFail(s, "date and time");
        } else if (!ParseFloat(s, d)) {
            ConvertFail(s, "floating point");
        }
        return d;
    }
    case TStorage::Currency: {
        if (auto b = std::get_if<bool>(&v)) return std::int64_t{*b ? 10000 : 0};
        if (auto i = std::get_if<std::int64_t>(&v)) {
            // The largest whole amount whose product with 10000 still fits 64 bits.
            if (*i > 922337203685477LL || *i < -922337203685477LL)
                throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
            return *i * 10000;
        }
        if (auto d = std::get_if<double>(&v)) {
            // 9.2e14 times 10000 is 9.2e18, just inside the int64 range; NaN fails the test too.
            if (!(std::fabs(*d) < 9.2e14))
                throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
            return static_cast<std::int64_t>(std::llround(*d * 10000.0));
        }
        auto& s = std::get<std::string>(v);
        if (Trim(s).empty()) return Cell{};
        std::int64_t sc = 0;
        if (!ParseCurrencyText(s, sc)) ConvertFail(s, "currency");
        return sc;
    }
    case TStorage::Text:
    case TStorage::Bytes:
        if (auto b = std::get_if<bool>(&v)) return std::string(*b ? "True" : "False");
        if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
        // A double carries no sign of being a date, so it is written as a number. Callers that
        // have a date and want date text format it themselves, as SetAsDateTimeValue does.
        if (auto d = std::get_if<double>(&v)) return FormatFloatText(*d);
        return v;
    case TStorage::None:
        break;
    }
    return v;
}

void TField::SetCell(Cell value) {
    // Takes a value already in the field's storage form and does not convert it; the typed setters
    // do that before they call.
    CheckWritable();
    if (OnValidate) {
        // The handler sees the new value through the field; a raise leaves the old one in place.
        CellRow* row = dataSet_->ActiveCellsForWrite();
        Cell old = (*row)[static_cast<std::size_t>(index_)];
        (*row)[static_cast<std::size_t>(index_)] = value;
        try {
            OnValidate(*this);
        } catch (...) {
            (*dataSet_->ActiveCellsForWrite())[static_cast<std::size_t>(index_)] = std::move(old);
            throw;
        }
    } else {
        (*dataSet_->ActiveCellsForWrite())[static_cast<std::size_t>(index_)] = std::move(value);
    }
    // The dataset learns of the change before OnChange runs, so the handler meets a dataset that
    // already knows. After a failed validation neither is called.
    dataSet_->FieldChanged(*this);
    if (OnChange) OnChange(*this);
}

void TField::Clear() {
    // Goes through SetCell, so clearing is checked, validated and reported like any other change.
    SetCell(Cell{});
}

std::string TField::AsString() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return {};
    // The storage class is tried first because an int64 in a currency field has to be scaled:
    // 125000 reads "12.5" there and "125000" in an integer field. A cell of an unexpected kind is
    // written by what it holds, below the switch.
    switch (StorageOf(dataType_)) {
    case TStorage::Boolean:
        if (auto b = std::get_if<bool>(&c)) return *b ? "True" : "False";
        break;
    case TStorage::Integer:
        if (auto i = std::get_if<std::int64_t>(&c)) return std::to_string(*i);
        break;
    case TStorage::Float:
        if (auto d = std::get_if<double>(&c)) return FormatFloatText(*d);
        break;
    case TStorage::Currency:
        if (auto i = std::get_if<std::int64_t>(&c)) return FormatCurrencyText(*i);
        break;
    case TStorage::DateTime:
        if (auto d = std::get_if<double>(&c)) return FormatDateTimeText(*d, dataType_);
        break;
    default:
        break;
    }
    if (auto s = std::get_if<std::string>(&c)) return *s;
    if (auto b = std::get_if<bool>(&c)) return *b ? "True" : "False";
    if (auto i = std::get_if<std::int64_t>(&c)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&c)) return FormatFloatText(*d);
    return {};
}

void TField::SetAsString(std::string_view value) {
    // The handler replaces the whole assignment: nothing is stored here, so it must set the value
    // itself.
    if (OnSetText) {
        OnSetText(*this, std::string(value));
        return;
    }
    // An empty text means null except in text and byte fields, where it stays an empty value
    // distinct from null.
    if (value.empty() && StorageOf(dataType_) != TStorage::Text && StorageOf(dataType_) != TStorage::Bytes) {
        SetCell(Cell{});
        return;
    }
    SetCell(Convert(Cell{std::string(value)}));
}

std::int64_t TField::AsLargeInt() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return 0;
    if (StorageOf(dataType_) == TStorage::Currency) {
        // Adding half a unit in the direction of the sign rounds halves away from zero: 125000
        // gives 130000 / 10000 = 13, and -125000 gives -13.
        if (auto i = std::get_if<std::int64_t>(&c)) return (*i >= 0 ? *i + 5000 : *i - 5000) / 10000;
    }
    if (auto i = std::get_if<std::int64_t>(&c)) return *i;
    if (auto b = std::get_if<bool>(&c)) return *b ? 1 : 0;
    if (auto d = std::get_if<double>(&c)) {
        if (!(std::fabs(*d) < 9.2e18))
            throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
        return std::llround(*d);
    }
    std::int64_t r = 0;
    if (!ParseInt(std::get<std::string>(c), r)) ConvertFail(std::get<std::string>(c), "integer");
    return r;
}

std::int32_t TField::AsInteger() const {
    auto v = AsLargeInt();
    // Raises instead of cutting the value to 32 bits, which would give an unrelated number.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
    return static_cast<std::int32_t>(v);
}

void TField::SetAsInteger(std::int32_t value) {
    // Convert adapts the number to the field: 5 is stored as 50000 in a currency field and as "5"
    // in a text field.
    SetCell(Convert(Cell{std::int64_t{value}}));
}
void TField::SetAsLargeInt(std::int64_t value) {
    SetCell(Convert(Cell{value}));
}

double TField::AsFloat() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return 0;
    if (StorageOf(dataType_) == TStorage::Currency)
        if (auto i = std::get_if<std::int64_t>(&c)) return static_cast<double>(*i) / 10000.0;
    if (auto d = std::get_if<double>(&c)) return *d;
    if (auto i = std::get_if<std::int64_t>(&c)) return static_cast<double>(*i);
    if (auto b = std::get_if<bool>(&c)) return *b ? 1 : 0;
    double d = 0;
    const auto& s = std::get<std::string>(c);
    // Text is tried as a number first and, in a field that does not store dates, as a date next.
    // "01.01.1970" fails as a number at its second point and then gives 25569.
    if (!ParseFloat(s, d)) {
        if (StorageOf(dataType_) == TStorage::DateTime || !ParseDateTimeText(s, d))
            ConvertFail(s, "floating point");
    }
    return d;
}

void TField::SetAsFloat(double value) {
    // Convert would let infinity and NaN through into a float field, so they are stopped here for
    // every type.
    if (!std::isfinite(value))
        throw rtl::EDatabaseError("Invalid floating point value for field '" + fieldName_ + "'");
    SetCell(Convert(Cell{value}));
}

CurrencyValue TField::AsCurrencyValue() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return {};
    // A currency cell is handed out as it is, and text is parsed digit by digit; neither passes
    // through a double, which would lose the last places of large amounts.
    if (StorageOf(dataType_) == TStorage::Currency)
        if (auto i = std::get_if<std::int64_t>(&c)) return {*i};
    if (auto s = std::get_if<std::string>(&c)) {
        std::int64_t sc = 0;
        if (!ParseCurrencyText(*s, sc)) ConvertFail(*s, "currency");
        return {sc};
    }
    double d = AsFloat();
    if (!(std::fabs(d) < 9.2e14))
        throw rtl::EDatabaseError("Value out of range for field '" + fieldName_ + "'");
    return {std::llround(d * 10000.0)};
}

void TField::SetAsCurrencyValue(CurrencyValue value) {
    switch (StorageOf(dataType_)) {
    case TStorage::Currency:
        // Stored without Convert, which takes an int64 for whole units and would multiply it by
        // 10000 again: 12.5, held as 125000, would become 125000.0000.
        SetCell(value.scaled);
        return;
    case TStorage::Text:
    case TStorage::Bytes:
        SetCell(FormatCurrencyText(value.scaled));
        return;
    default:
        SetCell(Convert(Cell{static_cast<double>(value.scaled) / 10000.0}));
    }
}

double TField::AsDateTimeValue() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return 0;
    if (auto d = std::get_if<double>(&c)) return *d;
    if (auto s = std::get_if<std::string>(&c)) {
        double d = 0;
        if (!ParseDateTimeText(*s, d)) ConvertFail(*s, "date and time");
        return d;
    }
    // Other kinds of cell are read as a number of days.
    return AsFloat();
}

void TField::SetAsDateTimeValue(double days) {
    // Convert would write the double as a plain number, so a text field gets the formatted date
    // here.
    if (StorageOf(dataType_) == TStorage::Text) {
        SetCell(FormatDateTimeText(days, TFieldType::ftDateTime));
        return;
    }
    SetCell(Convert(Cell{days}));
}

bool TField::AsBoolean() const {
    const Cell& c = GetCell();
    if (IsNullCell(c)) return false;
    if (auto b = std::get_if<bool>(&c)) return *b;
    if (auto i = std::get_if<std::int64_t>(&c)) return *i != 0;
    if (auto d = std::get_if<double>(&c)) return *d != 0;
    const auto& s = std::get<std::string>(c);
    if (SameText(Trim(s), "True") || Trim(s) == "1") return true;
    // Blank text reads as false here, while Convert stores it as null in a boolean field.
    if (SameText(Trim(s), "False") || Trim(s) == "0" || Trim(s).empty()) return false;
    ConvertFail(s, "boolean");
}

void TField::SetAsBoolean(bool value) {
    SetCell(Convert(Cell{value}));
}

std::string TField::AsBytes() const {
    const Cell& c = GetCell();
    // A cell that holds a string is returned byte for byte; other values come as their text, and
    // null as an empty string.
    if (auto s = std::get_if<std::string>(&c)) return *s;
    return AsString();
}

void TField::SetAsBytes(std::string bytes) {
    // Text and byte fields take the bytes over unchanged; for other types they are read as text
    // and parsed, so bad content raises.
    if (StorageOf(dataType_) == TStorage::Text || StorageOf(dataType_) == TStorage::Bytes)
        SetCell(std::move(bytes));
    else
        SetCell(Convert(Cell{std::move(bytes)}));
}

std::string TField::DisplayText() const {
    std::string text;
    // The handler comes before the null test, so it can supply a text for a null field. It starts
    // from the AsString text and may replace it.
    if (OnGetText) {
        text = AsString();
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    if (IsNull()) return {};
    auto st = StorageOf(dataType_);
    bool number = st == TStorage::Float || st == TStorage::Currency || st == TStorage::Integer;
    // Numbers are shown in the workstation's format (decimal comma, grouped thousands), as footers
    // and reports show them; AsString keeps the point for texts read by programs.
    if (number && !displayFormat_.empty()) return rtl::FormatFloat(displayFormat_, AsFloat());
    std::string s = AsString();
    if (st == TStorage::Float || st == TStorage::Currency) {
        char sep = rtl::FormatSettings().DecimalSeparator;
        // Without a display format the decimal point alone is replaced and no grouping is added.
        // Integer fields do not need this, as their text has no point.
        if (auto point = s.find('.'); point != std::string::npos) s[point] = sep;
    }
    return s;
}

bool TField::IsAssigned() const {
    if (!dataSet_) return false;
    const RecordEntry* e = dataSet_->CurrentEntry();
    // Without a flag for this field the value counts as assigned, since an empty list stands for
    // all fields. NewValue relies on this to tell carried values from missing ones.
    if (!e || e->assigned.empty() || static_cast<std::size_t>(index_) >= e->assigned.size()) return true;
    return e->assigned[static_cast<std::size_t>(index_)] != 0;
}

void TField::LoadFromStream(rtl::TStream& stream) {
    // The whole stream is read whatever its position was, and the stream is left at its end.
    stream.SetPosition(0);
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    SetAsBytes(std::move(bytes));
}

void TField::SaveToStream(rtl::TStream& stream) const {
    // Writes from the stream's current position with no length in front; an empty or null field
    // writes nothing.
    auto bytes = AsBytes();
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TField::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw rtl::EFOpenError("Cannot open file \"" + fileName + "\"");
    // Binary mode above keeps line ends and other bytes as they are in the file.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetAsBytes(std::move(bytes));
}

void TField::SaveToFile(const std::string& fileName) const {
    // An existing file is emptied before the value is read; a null field leaves an empty file.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EFOpenError("Cannot create file \"" + fileName + "\"");
    auto bytes = AsBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw rtl::EWriteError("Cannot write file \"" + fileName + "\"");
}

// ---- TFields, TFieldDefs ----

TField* TFields::FindField(std::string_view name) const {
    // Tries the fields in list order, ignoring case, and gives the first match. The list keeps
    // ownership of the field returned.
    for (auto& f : list_)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TFields::FieldByName(std::string_view name) const {
    if (auto f = FindField(name)) return *f;
    throw rtl::EDatabaseError("Field '" + std::string(name) + "' not found");
}

TFieldDef& TFieldDefs::Add(std::string name, TFieldType type, int size, bool required) {
    // The check walks through the definitions made so far, so a long list costs more with each
    // addition. A caller that knows its names differ can use AddUnique, which skips it.
    if (IndexOf(name) >= 0) throw rtl::EDatabaseError("Duplicate name '" + name + "' in field definitions");
    return AddUnique(std::move(name), type, size, required);
}

TFieldDef& TFieldDefs::AddUnique(std::string name, TFieldType type, int size, bool required) {
    TFieldDef d;
    d.Name = std::move(name);
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    if (type == TFieldType::ftGuid && size == 0) d.Size = 38;
    items_.push_back(std::move(d));
    // The reference points into the list, so do not keep it across a later addition.
    return items_.back();
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
    int i = IndexOf(name);
    // Null when the name is unknown, unlike TFields::FieldByName, which raises.
    return i < 0 ? nullptr : &items_[static_cast<std::size_t>(i)];
}

} // namespace data
