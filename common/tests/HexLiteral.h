#pragma once
// The T-SQL binary literal (0x...) of some bytes, for fixtures that store blobs.

#include <string>

namespace common::testing {

inline std::string HexLiteral(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "0x";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace common::testing
