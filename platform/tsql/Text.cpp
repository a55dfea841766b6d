/*
 * Works on UTF-8 text: case mapping, counting and slicing by character, comparison under a
 * collation, and LIKE matching. Most of it rests on Utf8Next, which steps through a string one
 * code point at a time and takes a malformed byte as a character of its own, so bad input never
 * stops a loop. The case folds work on single code points and serve name folding as well as
 * case-insensitive comparison and matching. No state is kept between calls.
 */
#include "tsql/Text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tsql {

// Only a to z change; bytes of longer UTF-8 sequences are all 0x80 or above and stay as they are,
// whatever the locale.
std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return r;
}

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return r;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns the code point at i and moves i past it; i must be inside s. A stray continuation byte,
// a sequence cut off by the end, or a broken one yields the single byte as its own value, so i
// always advances by at least one.
uint32_t Utf8Next(std::string_view s, size_t& i) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n == 0 || i + n >= s.size()) {
        ++i;
        return c;
    }
    // The mask drops the length marker of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For D0 81, 0xD0 gives 0x10, and the next byte makes it 0x10 << 6 | 0x01 =
    // 0x401, the letter Ё.
    uint32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        unsigned char cc = (unsigned char)s[i + k];
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is used up, so the bytes after it are examined again as possible
            // starts.
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += n + 1;
    return cp;
}

void Utf8Append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

// Counts the bytes that start a character by skipping continuation bytes; on well-formed text this
// equals the number of Utf8Next steps.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view s, size_t chars) {
    return Utf8Substr(s, 0, (int64_t)chars);
}

// start is counted in characters from 0. A negative start is moved to 0 without shortening count,
// and a start past the end gives an empty string. For "привет" with start 1 and count 2, bytes 2
// to 5 are copied, which is "ри".
std::string Utf8Substr(std::string_view s, int64_t start, int64_t count) {
    if (count <= 0) return {};
    if (start < 0) start = 0;
    size_t i = 0;
    int64_t idx = 0;
    while (i < s.size() && idx < start) {
        Utf8Next(s, i);
        ++idx;
    }
    size_t b = i;
    int64_t taken = 0;
    while (i < s.size() && taken < count) {
        Utf8Next(s, i);
        ++taken;
    }
    return std::string(s.substr(b, i - b));
}

uint32_t FoldUpper(uint32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 32;
    if (cp < 0x80) return cp;
    // 0xF7 is the division sign; subtracting 32 would turn it into the multiplication sign.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    if (cp >= 0x430 && cp <= 0x44F) return cp - 32;
    // This Cyrillic block lies 80 above its capitals, unlike the 32 of the main alphabet: ё 0x451
    // goes to Ё 0x401.
    if (cp >= 0x450 && cp <= 0x45F) return cp - 80;
    if (cp >= 0x100 && cp <= 0x17F && (cp & 1) && cp != 0x131 && cp != 0x138 && cp != 0x149) return cp - 1;
    return cp;
}

uint32_t FoldLower(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp < 0x80) return cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    if (cp >= 0x100 && cp <= 0x17F && !(cp & 1) && cp != 0x130 && cp != 0x138) return cp + 1;
    return cp;
}

namespace {
// The text with every character mapped by fold (ASCII without decoding).
template <uint32_t (*fold)(uint32_t)>
std::string MapCase(std::string_view s) {
    // the ASCII head (most names and keywords are all of it) mapped in place, byte by byte
    std::string r(s);
    size_t i = 0;
    for (; i < r.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(r[i]);
        if (c >= 0x80) break;
        // The cast loses nothing, since both folds map ASCII to ASCII.
        r[i] = static_cast<char>(fold(c));
    }
    if (i == r.size()) return r;
    // The rest is rebuilt rather than changed in place because its length can grow: a lone byte E9
    // is read as U+00E9 and written back as two bytes. The cut is at a character start, as only
    // ASCII precedes it.
    r.resize(i);
    while (i < s.size()) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            r += (char)fold(c);
            ++i;
            continue;
        }
        Utf8Append(r, fold(Utf8Next(s, i)));
    }
    return r;
}
} // namespace

std::string Upper(std::string_view s) {
    return MapCase<FoldUpper>(s);
}

std::string Lower(std::string_view s) {
    return MapCase<FoldLower>(s);
}

std::string FoldName(std::string_view s) {
    return Lower(s);
}

namespace {

// Sort weight of a code point: Ё/ё right after Е/е, everything else by code point.
inline uint64_t Weight(uint32_t cp, Collation c) {
    if (c == Collation::CI) cp = FoldLower(cp);
    // Multiplying by 4 leaves gaps between neighbors: е weighs 4308, ё 4310 and ж 4312. By code
    // point alone ё (0x451) would sort after я (0x44F). Under CI the capital Ё has already been
    // folded to ё.
    uint64_t w = (uint64_t)cp * 4;
    if (c != Collation::BIN) {
        if (cp == 0x451) w = 0x435 * 4 + 2;
        if (cp == 0x401) w = 0x415 * 4 + 2;
    }
    return w;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

int CollateCompare(std::string_view a, std::string_view b, Collation c) {
    // Trailing blanks do not count under any collation, so 'a' and 'a  ' compare equal.
    a = TrimRight(a);
    b = TrimRight(b);
    // Equal bytes weigh the same: the texts' common head is passed over whole, back to the start of the
    // character in which they first differ (a byte that is no continuation byte always starts one).
    size_t k = 0;
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (; k + 8 <= common; k += 8) { // eight bytes at a time, then the byte where they differ
        // The words are tested only for equality, so byte order does not matter, and memcpy allows
        // any alignment.
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + k, 8);
        std::memcpy(&y, b.data() + k, 8);
        if (x != y) break;
    }
    while (k < common && a[k] == b[k])
        ++k;
    if (k == a.size() && k == b.size()) return 0;
    auto continues = [](std::string_view s, size_t at) {
        return at < s.size() && ((unsigned char)s[at] & 0xC0) == 0x80;
    };
    // е (D0 B5) and ж (D0 B6) first differ at their second byte; stepping back to D0 lets the loop
    // below decode whole characters instead of weighing a continuation byte.
    while (k > 0 && (continues(a, k) || continues(b, k)))
        --k;
    size_t i = k, j = k;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[j];
        // For two ASCII characters the byte order agrees with the order of Weight, so decoding is
        // skipped.
        if (ca < 0x80 && cb < 0x80) {
            if (c == Collation::CI) {
                if (ca >= 'A' && ca <= 'Z') ca += 32;
                if (cb >= 'A' && cb <= 'Z') cb += 32;
            }
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i, ++j;
            continue;
        }
        uint64_t wa = Weight(Utf8Next(a, i), c), wb = Weight(Utf8Next(b, j), c);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    // All compared characters weighed the same, so the text with something left is the greater
    // one.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool CollationFromName(std::string_view name, Collation& c) {
    std::string u = AsciiUpper(name);
    // The first marker found decides, with _BIN ahead of _CS and _CI; _BIN2 names match the first
    // test too. An unknown name returns false and leaves c untouched.
    if (u.find("_BIN") != std::string::npos) {
        c = Collation::BIN;
        return true;
    }
    if (u.find("_CS") != std::string::npos) {
        c = Collation::CS;
        return true;
    }
    if (u.find("_CI") != std::string::npos) {
        c = Collation::CI;
        return true;
    }
    if (u == "DATABASE_DEFAULT") {
        c = Collation::CI;
        return true;
    }
    return false;
}

namespace {

bool SameChar(uint32_t a, uint32_t b, Collation c) {
    if (c == Collation::CI) return FoldLower(a) == FoldLower(b);
    return a == b;
}

bool LikeAt(const std::vector<uint32_t>& v, size_t vi, const std::vector<uint32_t>& p, size_t pi,
            uint32_t esc, Collation c, int depth, bool unicode) {
    // Depth grows by one for each run of % and bounds the recursion; beyond the limit the answer
    // is no match.
    if (depth > 10000) return false;
    while (pi < p.size()) {
        uint32_t pc = p[pi];
        // An escape of 0 means there is none. With ! as escape, 50!% matches only the text 50%. An
        // escape as the pattern's last character is treated as an ordinary one.
        if (esc && pc == esc && pi + 1 < p.size()) {
            if (vi >= v.size() || !SameChar(v[vi], p[pi + 1], c)) return false;
            ++vi;
            pi += 2;
            continue;
        }
        if (pc == '%') {
            // A run of % means the same as one, and skipping it whole saves a level of recursion
            // for each.
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size()) return true;
            // Tries the rest of the pattern at each later position: for 'abcb' and '%b' the b at 1
            // fails because text remains, and the b at 3 succeeds.
            for (size_t k = vi; k <= v.size(); ++k)
                if (LikeAt(v, k, p, pi, esc, c, depth + 1, unicode)) return true;
            return false;
        }
        if (vi >= v.size()) return false;
        if (pc == '_') {
            ++vi, ++pi;
            continue;
        }
        if (pc == '[') {
            size_t close = pi + 1;
            if (close < p.size() && p[close] == '^') ++close;
            // A ] directly after [ or [^ belongs to the set and does not close it. If no closing
            // bracket follows, the [ is compared as an ordinary character further down.
            if (close < p.size() && p[close] == ']') ++close;
            while (close < p.size() && p[close] != ']')
                ++close;
            if (close < p.size()) {
                size_t k = pi + 1;
                bool neg = false;
                if (p[k] == '^') {
                    neg = true;
                    ++k;
                }
                bool hit = false;
                uint32_t ch = c == Collation::CI ? FoldLower(v[vi]) : v[vi];
                for (; k < close; ++k) {
                    uint32_t lo = c == Collation::CI ? FoldLower(p[k]) : p[k];
                    // A range needs a character on both sides of the dash before the closing
                    // bracket, so in [a-] the dash stands for itself. Bounds are compared by code
                    // point, after folding under CI.
                    if (k + 2 < close && p[k + 1] == '-') {
                        uint32_t hi = c == Collation::CI ? FoldLower(p[k + 2]) : p[k + 2];
                        if (ch >= lo && ch <= hi) hit = true;
                        k += 2;
                    } else if (ch == lo) {
                        hit = true;
                    }
                }
                if (hit == neg) return false;
                ++vi;
                pi = close + 1;
                continue;
            }
        }
        if (!SameChar(v[vi], pc, c)) return false;
        ++vi, ++pi;
    }
    // trailing blanks of the value: not significant for varchar, significant for Unicode
    while (!unicode && vi < v.size() && v[vi] == ' ')
        ++vi;
    // The pattern is used up, so the value must be too. For 'abc  ' and the pattern 'abc', the
    // loop above moves vi from 3 to 5 for varchar and the match holds; for Unicode vi stays at 3
    // and it fails.
    return vi == v.size();
}

std::vector<uint32_t> Decode(std::string_view s) {
    std::vector<uint32_t> r;
    // The byte count is an upper bound, since each character takes at least one byte.
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        r.push_back(Utf8Next(s, i));
    return r;
}

} // namespace

bool LikeMatch(std::string_view value, std::string_view pattern, uint32_t escape, Collation c, bool unicode) {
    return LikeAt(Decode(value), 0, Decode(pattern), 0, escape, c, 0, unicode);
}

} // namespace tsql
