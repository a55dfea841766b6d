/*
 * Converts a 16-byte identifier between its fields, a byte array and text, and makes new random
 * ones. The byte array holds D1, D2 and D3 low byte first, while the text shows their high digits
 * first, so the text parser fills the fields itself instead of going through FromBytes. Creation
 * does go through FromBytes, and then overwrites the bits that mark the version and variant.
 */
#include "rtl/Guid.h"

#include "rtl/Exception.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

namespace rtl {

std::array<std::uint8_t, 16> TGUID::ToBytes() const {
    std::array<std::uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(D1 >> (8 * i));
    b[4] = static_cast<std::uint8_t>(D2);
    b[5] = static_cast<std::uint8_t>(D2 >> 8);
    b[6] = static_cast<std::uint8_t>(D3);
    b[7] = static_cast<std::uint8_t>(D3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[static_cast<std::size_t>(8 + i)] = D4[static_cast<std::size_t>(i)];
    return b;
}

TGUID TGUID::FromBytes(const std::array<std::uint8_t, 16>& b) {
    TGUID g;
    // Each byte is widened to 32 bits before its shift, because b[3] << 24 as an int could reach
    // the sign bit. Bytes 33 22 11 00 give D1 = 0x00112233.
    g.D1 = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
    g.D2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.D3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    for (int i = 0; i < 8; ++i)
        g.D4[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(8 + i)];
    return g;
}

TGUID CreateGUID() {
    std::array<std::uint8_t, 16> b{};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from the bytes already received.
    while (got < b.size()) {
        ssize_t n = getrandom(b.data() + got, b.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EOSError("Cannot read the system's random source", errno);
        }
        got += static_cast<std::size_t>(n);
    }
    TGUID g = TGUID::FromBytes(b);
    // Replaces the top four bits and keeps the twelve random ones: 0xABCD becomes 0x4BCD.
    g.D3 = static_cast<std::uint16_t>((g.D3 & 0x0FFF) | 0x4000);  // version 4
    g.D4[0] = static_cast<std::uint8_t>((g.D4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return g;
}

std::string GUIDToStringNoBraces(const TGUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.D1, g.D2, g.D3,
                  g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return buf;
}

std::string GUIDToString(const TGUID& g) {
    return "{" + GUIDToStringNoBraces(g) + "}";
}

// Needs exactly 36 characters, or 38 with both braces; surrounding blanks are rejected. guid is
// assigned after the whole text has been checked, so it keeps its value on failure.
bool TryStringToGUID(std::string_view s, TGUID& guid) {
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return false;
    std::uint8_t bytes[16];
    std::size_t k = 0;
    for (std::size_t i = 0; i < 36;) {
        // Each group has an even number of digits, so stepping by two lands exactly on these dash
        // positions. The other 32 characters give the 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
            ++i;
            continue;
        }
        int v = 0;
        for (int j = 0; j < 2; ++j) {
            char c = s[i + static_cast<std::size_t>(j)];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v * 16 + d;
        }
        bytes[k++] = static_cast<std::uint8_t>(v);
        i += 2;
    }
    TGUID g;
    g.D1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.D4[static_cast<std::size_t>(i)] = bytes[8 + i];
    guid = g;
    return true;
}

TGUID StringToGUID(std::string_view text) {
    TGUID g;
    if (!TryStringToGUID(text, g))
        throw EConvertError("'" + std::string(text) + "' is not a valid GUID value");
    return g;
}

std::string NewGUIDString() {
    return GUIDToString(CreateGUID());
}

} // namespace rtl
