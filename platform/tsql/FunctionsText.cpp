// The string functions the translated SQL calls.

#include "tsql/FunctionsImpl.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace tsql {

namespace fn {

// ---- string functions ----
bool AnyNull(int argc, sqlite3_value** argv) {
    // Only the first argc arguments are tested, so a caller passes the number that must not be
    // NULL rather than the number it got: FnStuff passes 3 and leaves its fourth argument free to
    // be NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// The length goes along explicitly, so a zero byte does not end the text. SQLITE_TRANSIENT makes
// SQLite copy the bytes before the call returns, which is needed because the callers hand in
// temporaries and locals.
void ResultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), (int)s.size(), SQLITE_TRANSIENT);
}

// Counts characters, not bytes, and leaves trailing spaces out: 'ab  ' gives 2, '  ab' gives 4,
// and a text of nothing but spaces gives 0.
void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    // The empty() test comes first because back() on an empty string is undefined, and a text of
    // spaces shrinks to nothing here. Tabs and line breaks are kept and count.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    sqlite3_result_int64(ctx, (int64_t)Utf8Length(s));
}

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    // SQLite does the conversion to integer, so a length given as text that is no number reads as
    // 0 and raises nothing here.
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) Raise(537, "Invalid length parameter passed to the LEFT or SUBSTRING function.");
    ResultText(ctx, Utf8Substr(ArgText(argv[0]), 0, n));
    GUARD_END
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) Raise(536, "Invalid length parameter passed to the right function.");
    std::string s = ArgText(argv[0]);
    // The length is taken in characters, as Utf8Substr counts its start and length in characters
    // too.
    int64_t len = (int64_t)Utf8Length(s);
    // Without the lower bound of 0 a length beyond the text would give a negative start: for 'abc'
    // and 5, len - n is -2 and becomes 0. For 'abcdef' and 2 the start is 4, which leaves 'ef'.
    ResultText(ctx, Utf8Substr(s, std::max<int64_t>(0, len - n), n));
    GUARD_END
}

void FnSubstring(sqlite3_context* ctx, int, sqlite3_value** argv) {
    GUARD_BEGIN
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    int64_t start = sqlite3_value_int64(argv[1]), n = sqlite3_value_int64(argv[2]);
    if (n < 0) Raise(537, "Invalid length parameter passed to the LEFT or SUBSTRING function.");
    // characters from start (1-based); a start before 1 eats into the length
    int64_t from = start - 1, count = n;
    // SUBSTRING('abcdef', -1, 4) has from = -2, so count falls to 2 and from becomes 0: the result
    // is 'ab'. The count can reach zero or less here when the whole range lies before the text.
    if (from < 0) {
        count += from;
        from = 0;
    }
    // Binary values are cut by bytes; decoding them as UTF-8 would miscount and could split them
    // wrongly.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        std::string b((const char*)sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0]));
        // substr throws when its start is past the end, and a negative count turned into size_t
        // would take everything to the end, so both cases are answered with an empty blob first.
        if (from >= (int64_t)b.size() || count <= 0) return sqlite3_result_blob(ctx, "", 0, SQLITE_TRANSIENT);
        // A count that runs past the end is clipped by substr itself.
        b = b.substr(from, count);
        return sqlite3_result_blob(ctx, b.data(), (int)b.size(), SQLITE_TRANSIENT);
    }
    ResultText(ctx, Utf8Substr(ArgText(argv[0]), from, count));
    GUARD_END
}

// finds needle in hay from a 0-based character position; returns 1-based or 0
int64_t FindCi(const std::string& hay, const std::string& needle, int64_t startChar, Collation c) {
    // An empty needle would match at the first position tried, as the inner loop below would have
    // nothing to compare; it counts as not found instead.
    if (needle.empty()) return 0;
    // Both texts are decoded to code points first, so that the index k is a character position and
    // folding sees whole characters rather than single bytes.
    std::vector<uint32_t> h, n;
    size_t i = 0;
    while (i < hay.size())
        h.push_back(Utf8Next(hay, i));
    i = 0;
    while (i < needle.size())
        n.push_back(Utf8Next(needle, i));
    auto eq = [&](uint32_t a, uint32_t b) {
        return c == Collation::CI ? FoldLower(a) == FoldLower(b) : a == b;
    };
    // The bound is written as a sum because h.size() - n.size() would wrap around when the needle
    // is the longer one. For 'banana', 'an' and startChar 2, k = 2 fails and k = 3 matches, so the
    // result is 4.
    for (size_t k = (size_t)std::max<int64_t>(0, startChar); k + n.size() <= h.size(); ++k) {
        bool ok = true;
        for (size_t j = 0; j < n.size() && ok; ++j)
            ok = eq(h[k + j], n[j]);
        if (ok) return (int64_t)k + 1;
    }
    return 0;
}

// The needle is the first argument and the text the second, the reverse of FindCi's order. A NULL
// start counts as no start, while a NULL in either text gives NULL.
void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    // The caller's start is 1-based and FindCi's is 0-based. A start of 0 or below goes through as
    // a negative number, which FindCi raises to 0.
    int64_t start =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int64(argv[2]) - 1 : 0;
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    sqlite3_result_int64(ctx, FindCi(ArgText(argv[1]), ArgText(argv[0]), start, c));
}

void FnPatIndex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string pat = ArgText(argv[0]), s = ArgText(argv[1]);
    // the position of the first match of a pattern "%x%": try each start
    std::string inner = pat;
    bool lead = !inner.empty() && inner.front() == '%';
    // Only the first % is removed; the loop over the starts takes over its part. A % at the end
    // stays, so that text may follow the match.
    if (lead) inner.erase(0, 1);
    // Byte offsets of the characters: substr below needs bytes, while the index into this list
    // gives the result in characters.
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        Utf8Next(s, i);
    }
    // Without a leading % the match can begin only at the first character, so the answer is 1 or
    // 0.
    if (!lead) {
        sqlite3_result_int64(ctx, LikeMatch(s, pat, 0, Collation::CI) ? 1 : 0);
        return;
    }
    // For '%b%' and 'abc' the inner pattern is 'b%': it fails on 'abc' and matches 'bc' at k = 1,
    // which gives 2. Each try copies the rest of the text, so the cost grows with the square of
    // its length.
    for (size_t k = 0; k < starts.size(); ++k) {
        if (LikeMatch(s.substr(starts[k]), inner, 0, Collation::CI)) {
            sqlite3_result_int64(ctx, (int64_t)k + 1);
            return;
        }
    }
    sqlite3_result_int64(ctx, 0);
}

// s with every `from` replaced by `to`, compared under the collation c
std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to, Collation c) {
    // An empty `from` has nchars = 0: it would match everywhere and move k by nothing, so the loop
    // below would not end.
    if (from.empty()) return s;
    std::string out;
    std::vector<size_t> pos; // byte offsets of characters
    size_t i = 0;
    while (i < s.size()) {
        pos.push_back(i);
        Utf8Next(s, i);
    }
    // The extra offset gives the last character an end, and makes pos.size() - 1 the number of
    // characters.
    pos.push_back(s.size());
    // Candidates are measured in characters, not bytes, so a match under CI still works where the
    // two cases of a letter differ in byte length.
    size_t nchars = Utf8Length(from);
    const std::string lowerFrom = c == Collation::CI ? Lower(from) : std::string();
    size_t k = 0;
    while (k < pos.size() - 1) {
        // True while a candidate of nchars characters still fits before the end; past that point
        // the remaining characters are only copied.
        if (k + nchars < pos.size()) {
            std::string_view cand(s.data() + pos[k], pos[k + nchars] - pos[k]);
            bool eq = c == Collation::CI ? Lower(cand) == lowerFrom : cand == from;
            if (eq) {
                // The replacement goes to `out` and is not searched again, so replacing 'a' by
                // 'aa' ends. Matches do not overlap: 'aaa' with 'aa' replaced by 'b' gives 'ba'.
                out += to;
                k += nchars;
                continue;
            }
        }
        out.append(s, pos[k], pos[k + 1] - pos[k]);
        ++k;
    }
    return out;
}

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    Collation c = argc > 3 ? (Collation)sqlite3_value_int(argv[3]) : Collation::CI;
    ResultText(ctx, ReplaceText(ArgText(argv[0]), ArgText(argv[1]), ArgText(argv[2]), c));
}

// tsql_replace_chain(text, collation1, from1, to1, collation2, from2, to2, ...): REPLACE over REPLACE
void FnReplaceChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The count must be 1, 4, 7 and so on: the text and then whole groups of three. With the text
    // alone it comes back unchanged.
    if (argc < 1 || (argc - 1) % 3 != 0) return sqlite3_result_error(ctx, "tsql_replace_chain: arguments", -1);
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    std::string text = ArgText(argv[0]);
    // Each group works on the result of the one before it, so the innermost REPLACE must come
    // first: 'a' with a to b and then b to c gives 'c'. The collation stands before its pair here,
    // not after it as in FnReplace.
    for (int k = 1; k + 2 < argc; k += 3)
        text = ReplaceText(text, ArgText(argv[k + 1]), ArgText(argv[k + 2]), (Collation)sqlite3_value_int(argv[k]));
    ResultText(ctx, text);
}

void FnStuff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The fourth argument is left out of the test: a NULL there only deletes, as an empty
    // insertion would.
    if (AnyNull(3, argv)) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    int64_t start = sqlite3_value_int64(argv[1]), n = sqlite3_value_int64(argv[2]);
    int64_t len = (int64_t)Utf8Length(s);
    // The start must name an existing character, so an empty text gives NULL for every start. A
    // length of 0 is allowed and inserts without deleting.
    if (start < 1 || start > len || n < 0) return sqlite3_result_null(ctx);
    std::string ins = sqlite3_value_type(argv[3]) == SQLITE_NULL ? "" : ArgText(argv[3]);
    // STUFF('abcdef', 2, 3, 'XY') joins 'a', 'XY' and the text from offset 4, 'ef', into 'aXYef'.
    // The last length is only an upper bound.
    ResultText(ctx, Utf8Substr(s, 0, start - 1) + ins + Utf8Substr(s, start - 1 + n, len));
}

void FnReplicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]), r;
    if ((int64_t)s.size() * n > 100000000) return sqlite3_result_error_toobig(ctx);
    for (int64_t i = 0; i < n; ++i)
        r += s;
    ResultText(ctx, r);
}

void FnLTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    std::string chars = argc > 1 ? ArgText(argv[1]) : " ";
    size_t b = s.find_first_not_of(chars);
    ResultText(ctx, b == std::string::npos ? "" : s.substr(b));
}

void FnRTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    std::string chars = argc > 1 ? ArgText(argv[1]) : " ";
    size_t e = s.find_last_not_of(chars);
    // e is the index of the last byte kept, hence the + 1: for 'ab  ' it is 1 and two bytes
    // remain. npos means that nothing is left to keep.
    ResultText(ctx, e == std::string::npos ? "" : s.substr(0, e + 1));
}

void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    // Both searches fail together, on an empty text or one of spaces only, so testing b is enough.
    // For '  ab ' b is 2 and e is 3, which makes a length of 2.
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    ResultText(ctx, b == std::string::npos ? "" : s.substr(b, e - b + 1));
}

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, Upper(ArgText(argv[0])));
}

void FnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, Lower(ArgText(argv[0])));
}

// CHAR(n): Windows-1251 code page for 128..255, as the clinic's databases use
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 255) return sqlite3_result_null(ctx);
    static const uint16_t cp1251[128] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    // Below 128 the number is the code point itself. The table is read for 128..191 only, and from
    // 192 on the letters run in order from U+0410, so they are computed: 192 gives U+0410 and 255
    // gives U+044F.
    uint32_t cp = (uint32_t)n;
    if (n >= 128 && n < 192)
        cp = cp1251[n - 128];
    else if (n >= 192)
        cp = 0x410 + (uint32_t)(n - 192);
    std::string r;
    Utf8Append(r, cp);
    ResultText(ctx, r);
}

void FnNChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 0xFFFF) return sqlite3_result_null(ctx); // a code unit of UCS-2 (the collations are not _SC)
    std::string r;
    Utf8Append(r, (uint32_t)n);
    ResultText(ctx, r);
}

void FnUnicode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s = ArgText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || s.empty()) return sqlite3_result_null(ctx);
    size_t i = 0;
    sqlite3_result_int64(ctx, Utf8Next(s, i));
}

void FnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string s = ArgText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || s.empty()) return sqlite3_result_null(ctx);
    size_t i = 0;
    // Undoes FnChar for the letters it covers: U+0410..U+044F go back to 192..255, U+0401 to 168
    // and U+0451 to 184. Only the first character is read.
    uint32_t cp = Utf8Next(s, i);
    if (cp >= 0x410 && cp <= 0x44F)
        cp = cp - 0x410 + 192;
    else if (cp == 0x401)
        cp = 168;
    else if (cp == 0x451)
        cp = 184;
    sqlite3_result_int64(ctx, cp);
}

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0) return sqlite3_result_null(ctx);
    // The count is capped before the string is made, so a huge argument costs no more than 8000
    // bytes.
    ResultText(ctx, std::string((size_t)std::min<int64_t>(n, 8000), ' '));
}

void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = ArgText(argv[0]);
    // The text is reversed by code points; reversing its bytes would break every multi-byte
    // character.
    std::vector<uint32_t> cps;
    size_t i = 0;
    while (i < s.size())
        cps.push_back(Utf8Next(s, i));
    std::string r;
    for (auto it = cps.rbegin(); it != cps.rend(); ++it)
        Utf8Append(r, *it);
    ResultText(ctx, r);
}

// STR(float, length, decimals)
// d with `dec` decimals, a half rounded away from zero (printf rounds it to even)
std::string FixedAwayFromZero(double d, int dec) {
    const double scale = std::pow(10.0, dec);
    const double scaled = d * scale;
    // Room enough for the largest double, 309 digits before the point, with a sign, the point and
    // the 16 decimals FnStr allows at most.
    char b[512];
    // 0.125 with two decimals scales to 12.5, rounds to 13 and prints as 0.13, where printf alone
    // gives 0.12. From 1e15 on, and for infinities and NaN, the number is printed as it is, since
    // scaling could only lose digits.
    if (std::isfinite(scaled) && std::fabs(scaled) < 1e15)
        std::snprintf(b, sizeof b, "%.*f", dec, std::round(scaled) / scale);
    else
        std::snprintf(b, sizeof b, "%.*f", dec, d);
    return b;
}

void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    double d = sqlite3_value_double(argv[0]);
    int len = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    int dec = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    if (len <= 0 || len > 8000) return sqlite3_result_null(ctx);
    if (dec > 16) dec = 16;
    if (dec < 0) return sqlite3_result_null(ctx);
    std::string s = FixedAwayFromZero(d, dec);
    if ((int)s.size() > len) {
        // fewer decimals, then stars
        while (dec > 0 && (int)s.size() > len) {
            // Each try starts from d again and not from the text already rounded, which would
            // round twice. STR(123.456, 5, 2) is '123.46', one too long, and becomes '123.5'.
            --dec;
            s = FixedAwayFromZero(d, dec);
        }
        if ((int)s.size() > len) s = std::string(len, '*');
    }
    // The number stands at the right of its field; the length includes the sign and the point.
    if ((int)s.size() < len) s.insert(0, len - s.size(), ' ');
    ResultText(ctx, s);
}

// QUOTENAME(name, quote): the name between the quote's pair with its closing character doubled; NULL
// for a name past 128 characters or a quote that is none of SQL Server's
void FnQuoteName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
    const std::string name = ArgText(argv[0]), quote = ArgText(argv[1]);
    if (Utf8Length(name) > 128 || quote.size() != 1) return sqlite3_result_null(ctx);
    char open = 0, close = 0;
    switch (quote[0]) {
    // Either character of a pair selects the pair, so ']' gives the same result as '['.
    case '[': case ']': open = '['; close = ']'; break;
    case '(': case ')': open = '('; close = ')'; break;
    case '<': case '>': open = '<'; close = '>'; break;
    case '{': case '}': open = '{'; close = '}'; break;
    case '\'': open = close = '\''; break;
    case '"': open = close = '"'; break;
    case '`': open = close = '`'; break;
    default: return sqlite3_result_null(ctx);
    }
    std::string out(1, open);
    for (char ch : name) {
        out += ch;
        // Only the closing character needs doubling: a]b becomes [a]]b], while a[b becomes [a[b].
        // Going byte by byte is sound because the bytes of a multi-byte character are all 128 or
        // above and equal no quote.
        if (ch == close) out += ch;
    }
    out += close;
    ResultText(ctx, out);
}

void FnDataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    SqlType t = argc > 1 ? ArgType(argv[1]) : SqlType();
    int64_t n = 0;
    // The size is the one SQL Server would store, not that of the UTF-8 text held here: two bytes
    // for each UTF-16 unit, so four past U+FFFF, and one per character for the varchar family. Two
    // Cyrillic letters give 4 as NVarChar and 2 as VarChar.
    switch (t.id) {
    case TypeId::NVarChar:
    case TypeId::NChar:
    case TypeId::NText:
    case TypeId::Xml: {
        std::string s = ArgText(argv[0]);
        size_t i = 0;
        while (i < s.size())
            n += Utf8Next(s, i) > 0xFFFF ? 4 : 2;
        break;
    }
    case TypeId::VarChar:
    case TypeId::Char:
    case TypeId::Text:
        n = (int64_t)Utf8Length(ArgText(argv[0]));
        break;
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image:
        n = sqlite3_value_bytes(argv[0]);
        break;
    default:
        // Other types report their own MaxLength when it is positive, whatever SQLite holds;
        // otherwise the bytes of the value are counted.
        n = t.MaxLength() > 0 ? t.MaxLength() : sqlite3_value_bytes(argv[0]);
    }
    sqlite3_result_int64(ctx, n);
}

} // namespace fn

} // namespace tsql
