#pragma once
// Text helpers of the engine: UTF-8 lengths, case folding of Latin and Cyrillic letters, and the
// comparison rules of SQL Server's collations (case-insensitive by default, trailing blanks ignored).

#include <cstdint>
#include <string>
#include <string_view>

namespace tsql {

std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
int HexDigit(char c);

size_t Utf8Length(std::string_view s);
std::string Utf8Prefix(std::string_view s, size_t chars);
// Characters [start, start+count) (0-based); clamps at the ends.
std::string Utf8Substr(std::string_view s, int64_t start, int64_t count);
// Decodes one code point at s[i], advancing i; invalid bytes decode as themselves.
uint32_t Utf8Next(std::string_view s, size_t& i);
void Utf8Append(std::string& out, uint32_t cp);

// Upper/lower case of Latin (ASCII and Latin-1) and Cyrillic letters.
uint32_t FoldUpper(uint32_t cp);
uint32_t FoldLower(uint32_t cp);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// The key under which names are compared (identifiers are case-insensitive).
std::string FoldName(std::string_view s);

enum class Collation : uint8_t { CI, CS, BIN };
// Compares as SQL Server's collation does: trailing blanks ignored; CI folds case; Ё sorts after Е.
int CollateCompare(std::string_view a, std::string_view b, Collation c);
// Collation named in a COLLATE clause: *_CI_* -> CI, *_CS_* -> CS, *_BIN/_BIN2 -> BIN.
bool CollationFromName(std::string_view name, Collation& c);
// LIKE with %, _, [abc], [a-z], [^a] and an optional escape character.
// `unicode`: LIKE of nchar/nvarchar, where trailing blanks of the value are significant (for varchar
// they are not)
bool LikeMatch(std::string_view value, std::string_view pattern, uint32_t escape, Collation c,
               bool unicode = false);

} // namespace tsql
