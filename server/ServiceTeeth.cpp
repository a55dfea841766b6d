#include "server/ServiceTeeth.h"

#include <cstddef>

namespace pelmora {

namespace {

// The byte offset after n characters from pos (or the end).
std::size_t Advance(const std::string& s, std::size_t pos, long long n) {
    while (n > 0 && pos < s.size()) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
            ++pos;
        --n;
    }
    return pos;
}

// A length as the class library's StrToInt reads it: an optional sign and decimal digits.
bool ParseLength(const std::string& text, long long& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000LL) return false;
    }
    if (negative) value = -value;
    return true;
}

} // namespace

std::string ReadableTeeth(const std::string& coded) {
    std::size_t pos = Advance(coded, 0, 1);
    std::string out;
    bool first = true;
    while (pos < coded.size()) {
        std::size_t colon = coded.find(':', pos);
        if (colon == std::string::npos) return "???";
        long long length = 0;
        // A negative length would never use up the text.
        if (!ParseLength(coded.substr(pos, colon - pos), length) || length < 0) return "???";
        std::size_t end = Advance(coded, colon + 1, length);
        if (!first) out += ", ";
        out += coded.substr(colon + 1, end - colon - 1);
        first = false;
        pos = end;
    }
    return out;
}

} // namespace pelmora
