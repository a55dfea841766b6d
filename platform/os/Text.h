#pragma once
// Private text helpers of platform/os (not for use outside it).

#include <string>
#include <string_view>

namespace os::detail {

// Lower case of ASCII and Cyrillic letters in UTF-8 text, for comparisons without regard to case.
std::string FoldCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

} // namespace os::detail
