#pragma once
// Private text helpers of the network clients: Windows-1251, character sets, percent-encoding.

#include <string>
#include <string_view>

namespace net::detail {

// UTF-8 to Windows-1251; characters that Windows-1251 lacks become "?".
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view bytes);

// Converts UTF-8 text into the named character set ("utf-8" keeps it, "windows-1251" converts).
std::string ToCharset(std::string_view utf8, std::string_view charset);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string ToLower(std::string_view text);

// Percent-encodes every byte except unreserved ones (letters, digits, "-", ".", "_", "~").
std::string PercentEncode(std::string_view bytes);

} // namespace net::detail
