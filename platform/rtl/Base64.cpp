/*
 * Turns bytes into Base64 text and back. The public encoders differ only in the input type and the
 * line length (0 for one line, 76 for MIME) they hand to Encode. Both decoders share Decode, which
 * appends to a string or a byte vector; when it throws, the partial output is lost with the
 * caller's local variable.
 */
#include "rtl/Base64.h"

#include "rtl/Exception.h"

namespace rtl {

namespace {

// A character's position is its six-bit value; Value is the inverse and must change with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(const std::uint8_t* p, std::size_t n, std::size_t lineLength) {
    std::string out;
    out.reserve((n + 2) / 3 * 4 + (lineLength ? n / 57 * 2 + 2 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        // The break comes before the character that would overflow the line, so none follows the
        // last: 57 bytes give 76 characters and no CR LF.
        if (lineLength && column == lineLength) {
            out += "\r\n";
            column = 0;
        }
        out.push_back(c);
        ++column;
    };
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes become four groups of six bits: "Man" gives 19, 22, 5, 46, which is "TWFu".
        std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    // One byte left gives two characters and "==", two give three and "=": "M" is "TQ==", "Ma" is
    // "TWE=".
    if (i < n) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (i + 1 < n) v |= std::uint32_t(p[i + 1]) << 8;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

[[noreturn]] void Invalid() {
    throw EConvertError("Invalid Base64 text");
}

template <typename Out> void Decode(std::string_view text, Out& out) {
    std::uint32_t acc = 0;
    int bits = 0;
    int symbols = 0; // data characters read
    int padding = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) Invalid(); // data after the padding
        int v = Value(c);
        if (v < 0) Invalid();
        // Old bits may run out at the top, as at most the low 12 are still needed.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<typename Out::value_type>((acc >> bits) & 0xFF));
        }
    }
    // A single character over holds six bits, too few for a byte.
    int rest = symbols % 4;
    if (rest == 1) Invalid();
    // Padding, if present, must complete the group of four: "TQ==" passes, "TQ=" and "TWFu=" do
    // not.
    if (padding > 0 && (rest == 0 || rest + padding != 4)) Invalid();
}

} // namespace

std::string EncodeBase64(std::string_view data) {
    return Encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), 0);
}

std::string EncodeBase64(const std::vector<std::uint8_t>& data) {
    return Encode(data.data(), data.size(), 0);
}

std::string EncodeBase64Mime(std::string_view data) {
    return Encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), 76);
}

std::string EncodeBase64Mime(const std::vector<std::uint8_t>& data) {
    return Encode(data.data(), data.size(), 76);
}

std::string DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    Decode(text, out);
    return out;
}

std::vector<std::uint8_t> DecodeBase64Bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    Decode(text, out);
    return out;
}

} // namespace rtl
