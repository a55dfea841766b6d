#include "net/internal/Text.h"

#include "net/NetError.h"

#include "rtl/Encoding.h"

namespace net::detail {

std::string Utf8ToCp1251(std::string_view utf8) {
    return rtl::Utf8ToCp1251(utf8);
}
std::string Cp1251ToUtf8(std::string_view bytes) {
    return rtl::Cp1251ToUtf8(bytes);
}

std::string ToCharset(std::string_view utf8, std::string_view charset) {
    if (charset.empty() || EqualsNoCase(charset, "utf-8") || EqualsNoCase(charset, "us-ascii"))
        return std::string(utf8);
    if (EqualsNoCase(charset, "windows-1251") || EqualsNoCase(charset, "cp1251")) return Utf8ToCp1251(utf8);
    throw ENetError("Character set not supported: " + std::string(charset));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string PercentEncode(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

} // namespace net::detail
