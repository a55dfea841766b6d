#pragma once
// Reads a MIME message back for tests: headers (unfolded), nested multiparts, decoded bodies and
// decoded header texts (encoded words in UTF-8 or Windows-1251, returned as UTF-8).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netpeer {

struct MimeEntity {
    std::vector<std::pair<std::string, std::string>> Headers; // raw values, unfolded
    std::string RawBody;                                      // as transferred
    std::vector<MimeEntity> Parts;                            // children of a multipart

    // The raw value of the first header of that name (case-insensitive).
    std::string Header(const std::string& name) const;
    // The media type in lower case, e.g. "multipart/mixed".
    std::string MediaType() const;
    // A parameter of a header, e.g. Param("Content-Type", "charset"), quotes removed; an RFC 2231
    // parameter (name*=, name*0*=...) decoded to UTF-8.
    std::string Param(const std::string& header, const std::string& name) const;
    // The body bytes after the transfer encoding is undone.
    std::string DecodedBody() const;
    // The decoded body converted from its charset to UTF-8.
    std::string Text() const;
    // All leaf entities, depth first.
    std::vector<const MimeEntity*> Leaves() const;
};

MimeEntity ParseMime(std::string_view message);
// Decodes encoded words ("=?windows-1251?B?...?=") into UTF-8.
std::string DecodeHeader(std::string_view value);
std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text);
std::string Cp1251ToUtf8(std::string_view bytes);
std::string Utf8ToCp1251(std::string_view utf8);

} // namespace netpeer
