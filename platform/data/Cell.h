#pragma once
// A record cell: the stored value of one field in one record.
//
// Storage by field type (see StorageOf): booleans as bool; integers (small, word, integer, large,
// auto-increment) as int64; floats as double; currency and BCD as int64 in ten-thousandths;
// dates and times as double days since 30.12.1899; text (UTF-8) and bytes as std::string.
// std::monostate is null.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace data {

using Cell = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using CellRow = std::vector<Cell>;

inline bool IsNullCell(const Cell& c) {
    return c.index() == 0;
}

} // namespace data
