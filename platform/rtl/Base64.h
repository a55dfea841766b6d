#pragma once
// Base64 (RFC 4648 alphabet with '=' padding).
//
// EncodeBase64 writes one line; EncodeBase64Mime breaks the text with CR LF after every 76 characters (no
// break after the last line). Decoding accepts both forms: CR, LF, blanks and tabs are ignored anywhere, and
// the padding may be left off. Any other character, '=' before the end, or a length that cannot come from
// Base64 raises EConvertError.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

std::string EncodeBase64(std::string_view data);
std::string EncodeBase64(const std::vector<std::uint8_t>& data);
std::string EncodeBase64Mime(std::string_view data);
std::string EncodeBase64Mime(const std::vector<std::uint8_t>& data);

std::string DecodeBase64(std::string_view text);
std::vector<std::uint8_t> DecodeBase64Bytes(std::string_view text);

} // namespace rtl
