#pragma once
// A record cell: the stored value of one field in one record.
//
// Storage by field type (see StorageOf): booleans as bool; integers (small, word, integer, large,
// auto-increment) as int64; floats as double; currency and BCD as int64 in ten-thousandths;
// dates and times as double days since 30.12.1899; text (UTF-8) and bytes as std::string.
// std::monostate is null.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace data {

using Cell = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using CellRow = std::vector<Cell>;

inline bool IsNullCell(const Cell& c) {
    return c.index() == 0;
}

// s := text, left alone when it already holds it (names, origins and keys come again and again).
inline void AssignText(std::string& s, std::string_view text) {
    if (s.size() == text.size() && (text.empty() || std::memcmp(s.data(), text.data(), text.size()) == 0))
        return;
    s.assign(text.data(), text.size());
}

} // namespace data
