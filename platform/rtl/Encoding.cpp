/*
 * Converts text between UTF-8 and the single-byte code pages 1251 and 866, and between UTF-8 and
 * UTF-16. Conversions go through code points: a function per code page maps a byte to its
 * character, Utf8Next decodes one character and Utf8Append encodes one. Malformed input does not
 * stop a conversion but turns into U+FFFD, or into '?' in a code page. Nothing is kept between
 * calls; the tables are constants.
 */
#include "rtl/Encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace rtl {

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

char32_t Cp1251ToChar(unsigned char byte) noexcept {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kHigh[byte - 0x80];
}

// Inverts Cp1251ToChar. No character occurs twice in kHigh or falls into the two ranges tested
// first, so each byte comes back from its own character. U+20AC, for example, is found at index 8
// and gives 0x88.
unsigned char CharToCp1251(char32_t ch) noexcept {
    if (ch < 0x80) return static_cast<unsigned char>(ch);
    if (ch >= 0x0410 && ch <= 0x044F) return static_cast<unsigned char>(0xC0 + (ch - 0x0410));
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

namespace {
// CP866 0xB0..0xDF (box drawing) and 0xF0..0xFF.
constexpr std::array<char16_t, 48> kCp866Box = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
constexpr std::array<char16_t, 16> kCp866Tail = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457,
                                                 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
                                                 0x2116, 0x00A4, 0x25A0, 0x00A0};
} // namespace

// The letters lie in two runs around the box drawing: 0x80..0xAF give U+0410..U+043F and
// 0xE0..0xEF give U+0440..U+044F. The tests run upwards, and each subtraction relies on the
// earlier ones having failed.
char32_t Cp866ToChar(unsigned char byte) noexcept {
    if (byte < 0x80) return byte;
    if (byte < 0xB0) return 0x0410 + (byte - 0x80);
    if (byte < 0xE0) return kCp866Box[byte - 0xB0];
    if (byte < 0xF0) return 0x0440 + (byte - 0xE0);
    return kCp866Tail[byte - 0xF0];
}

std::string Cp866ToUtf8(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    for (char c : cp866)
        Utf8Append(out, Cp866ToChar(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp866(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = Utf8Next(utf8, pos);
        unsigned char b = '?';
        // Inverts Cp866ToChar by trying the bytes in order, up to 256 calls for one character.
        // U+044F stops at 0xEF; without a match, as for U+FFFD, the '?' stays.
        for (int i = 0; i < 256; ++i)
            if (Cp866ToChar(static_cast<unsigned char>(i)) == ch) {
                b = static_cast<unsigned char>(i);
                break;
            }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            Utf8Append(out, Cp1251ToChar(b));
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    // Enough for the whole result: each step reads at least one byte and writes exactly one.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++pos;
            continue;
        }
        char32_t ch = Utf8Next(utf8, pos); // a broken sequence reads as U+FFFD and becomes '?'
        out.push_back(static_cast<char>(ch == kReplacement ? '?' : CharToCp1251(ch)));
    }
    return out;
}

// The lead byte fixes the length, its payload bits and the smallest code point allowed; each
// further byte adds six bits. D0 96 starts with 0x10 and becomes 0x416. Every failure moves pos by
// one byte, so callers' loops end and decoding resumes at the very next byte.
char32_t Utf8Next(std::string_view text, std::size_t& pos) noexcept {
    auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len;
    char32_t ch;
    char32_t min;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall to the last branch with stray
    // continuation bytes and 0xF5..0xFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        ch = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        ch = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        ch = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // Must precede the loop, which reads up to text[pos + len - 1] without a further bounds check.
    if (pos + len > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        ch = (ch << 6) | (b & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below 0x800, and F4 90 80 80
    // to 0x110000.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return ch;
}

void Utf8Append(std::string& out, char32_t ch) {
    // Replaced before the length is chosen, so an invalid code point is written as the three bytes
    // EF BF BD.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = kReplacement;
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // eight ASCII bytes at a time (most texts are ASCII, or mostly)
        std::uint64_t eight;
        // The size test has to come first, because memcpy reads eight bytes. The mask picks the
        // top bit of each byte, so the machine's byte order does not matter.
        if (pos + 8 <= text.size() &&
            (std::memcpy(&eight, text.data() + pos, 8), (eight & 0x8080808080808080ULL) == 0)) {
            pos += 8;
            continue;
        }
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        std::size_t before = pos;
        char32_t ch = Utf8Next(text, pos);
        // U+FFFD may also stand in the text legitimately, but then it takes three bytes; only an
        // advance of one byte marks an error.
        if (ch == kReplacement && pos == before + 1) return false;
    }
    return true;
}

std::size_t Utf8Length(std::string_view text) noexcept {
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            Utf8Next(text, pos);
        ++n;
    }
    return n;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes: four bytes make two units, shorter
    // sequences and invalid bytes one.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = Utf8Next(utf8, pos);
        if (ch >= 0x10000) {
            // The remaining 20 bits are split into two halves of ten: U+1F600 leaves 0xF600 and
            // gives D83D DE00.
            ch -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (ch >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (ch & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(ch));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t ch = utf16[i];
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            // Rejoins a pair, so D83D DE00 gives U+1F600 again. The bounds test comes first, as a
            // high surrogate may be the last unit.
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                ch = 0x10000 + ((ch - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                // Skips the low half, which would otherwise be read next as a lone surrogate.
                ++i;
            } else {
                // Only the high surrogate is consumed; the unit after it is still converted on its
                // own.
                ch = kReplacement;
            }
        } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
            ch = kReplacement;
        }
        Utf8Append(out, ch);
    }
    return out;
}

} // namespace rtl
