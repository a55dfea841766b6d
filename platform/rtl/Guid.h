#pragma once
// TGUID: a 16-byte identifier with the class library's fields and text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex digits).

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::array<std::uint8_t, 8> D4{};

    // The 16 bytes in the Windows memory layout (D1, D2, D3 little-endian), as SQL Server stores them.
    std::array<std::uint8_t, 16> ToBytes() const;
    static TGUID FromBytes(const std::array<std::uint8_t, 16>& bytes);

    bool IsNull() const { return *this == TGUID{}; }
    friend bool operator==(const TGUID&, const TGUID&) = default;
    friend auto operator<=>(const TGUID&, const TGUID&) = default; // field order: D1, D2, D3, D4
};

constexpr TGUID GUID_NULL{};

// A new random (version 4) GUID from the system's random source.
TGUID CreateGUID();
std::string GUIDToString(const TGUID& guid);         // "{...}"
std::string GUIDToStringNoBraces(const TGUID& guid); // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
// Accepts the form with or without braces, in any case; EConvertError "'x' is not a valid GUID value"
// otherwise.
TGUID StringToGUID(std::string_view text);
bool TryStringToGUID(std::string_view text, TGUID& guid);
inline bool IsEqualGUID(const TGUID& a, const TGUID& b) {
    return a == b;
}
// A new GUID as text with braces (what the system's "new GUID" helpers return).
std::string NewGUIDString();

} // namespace rtl
