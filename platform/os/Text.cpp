/*
 * Folds case by re-encoding letters byte by byte and compares two texts by their folded copies.
 */
#include "os/Text.h"

namespace os::detail {

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 32));
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            // A two-byte letter is decoded, shifted and encoded again because lower case may need
            // the other lead byte: D0 AF gives 0x42F, plus 0x20 is 0x44F, written as D1 8F.
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (cp >= 0x410 && cp <= 0x42F) {
                cp += 0x20;
            } else if (cp >= 0x400 && cp <= 0x40F) {
                cp += 0x50;
            }
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    return FoldCase(a) == FoldCase(b);
}

} // namespace os::detail
