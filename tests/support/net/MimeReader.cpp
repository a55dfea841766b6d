/*
 * Parses a message into a tree of MimeEntity values and decodes its contents on request. ParseMime
 * cuts the text at the first blank line, unfolds the headers and calls itself on the pieces
 * between multipart boundaries, so Parts mirrors the nesting. The tree owns copies of the text and
 * keeps it raw; MediaType, Param, DecodedBody and Text work from those copies at every call. Text
 * undoes the transfer encoding first and then the charset, where Windows-1251 is converted and
 * other charsets pass through as bytes.
 */
#include "net/MimeReader.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <strings.h>

namespace netpeer {

namespace {

// Changes ASCII letters only, whatever the locale, so bytes of multi-byte characters stay intact.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

// Converts with iconv, replacing input it rejects with '?' and throwing when the charset pair is
// not supported.
std::string Iconv(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv");
    // No UTF-8 character is longer than four bytes, so four bytes for each input byte is enough
    // room in both directions used here.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) break;
            *dst++ = '?';
            --dstLeft;
            ++src;
            --srcLeft;
        }
    }
    // dstLeft is the unused tail; cutting it off leaves exactly the bytes written.
    out.resize(out.size() - dstLeft);
    iconv_close(cd);
    return out;
}

std::string ToUtf8(std::string_view bytes, const std::string& charset) {
    std::string cs = Lower(charset);
    if (cs == "windows-1251" || cs == "cp1251") return Cp1251ToUtf8(bytes);
    return std::string(bytes);
}

// Splits header block lines (already unfolded) into name/value pairs.
void ParseHeaders(std::string_view block, std::vector<std::pair<std::string, std::string>>& out) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < block.size()) {
        std::size_t nl = block.find('\n', i);
        // A last line without a line feed runs to the end of the block; i then passes the size and
        // ends the loop.
        if (nl == std::string_view::npos) nl = block.size();
        std::string line(block.substr(i, nl - i));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        i = nl + 1;
        // The leading blank of a folded line is kept, so "a;" followed by " b" becomes "a; b". A
        // blank-led first line has nothing to continue and stands alone.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line; // a folded line continues the previous one
        else
            lines.push_back(line);
    }
    for (const auto& line : lines) {
        std::size_t colon = line.find(':');
        // A line without a colon is skipped rather than treated as an error.
        if (colon == std::string::npos) continue;
        out.push_back({line.substr(0, colon), Trim(std::string_view(line).substr(colon + 1))});
    }
}

} // namespace

// An absent header and an empty one both give an empty string.
std::string MimeEntity::Header(const std::string& name) const {
    for (const auto& [n, v] : Headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::string MimeEntity::MediaType() const {
    std::string ct = Header("Content-Type");
    std::string type = Trim(ct.substr(0, ct.find(';')));
    // A missing or empty type counts as text/plain, the MIME default.
    return Lower(type.empty() ? std::string("text/plain") : type);
}

std::string MimeEntity::Param(const std::string& header, const std::string& name) const {
    std::string value = Header(header);
    // name="..." or name=token; name*=charset''%XX (RFC 2231) and its continuations name*0*=, name*1*=...
    std::string plain, extended;
    bool havePlain = false, haveExtended = false;
    // i stands on the semicolon before a parameter in every round, so the media type or
    // disposition in front of the first one is skipped.
    std::size_t i = value.find(';');
    while (i != std::string::npos) {
        std::size_t next = std::string::npos;
        std::size_t eq = value.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = Lower(Trim(std::string_view(value).substr(i + 1, eq - i - 1)));
        std::string v;
        std::size_t p = eq + 1;
        while (p < value.size() && value[p] == ' ')
            ++p;
        if (p < value.size() && value[p] == '"') {
            std::size_t close = value.find('"', p + 1);
            v = value.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            // The search for the next parameter starts at the closing quote, so a semicolon inside
            // the quotes does not split the value. Without a closing quote the rest of the header
            // is the value and the loop ends.
            next = close == std::string::npos ? std::string::npos : value.find(';', close);
        } else {
            next = value.find(';', p);
            v = Trim(
                std::string_view(value).substr(p, next == std::string::npos ? std::string::npos : next - p));
        }
        const std::string want = Lower(name);
        if (key == want) {
            plain = v;
            havePlain = true;
        } else if (key.rfind(want + "*", 0) == 0) {
            // The prefix test accepts name*, name*0, name*0* and so on. For utf-8''%D0%9F in
            // name*0* and x in name*1* the joined text is utf-8''%D0%9Fx, which decodes below to
            // the bytes D0 9F 78.
            extended += v; // the parts come in order
            haveExtended = true;
        }
        i = next;
    }
    // An extended value wins over a plain one when a header carries both.
    if (!haveExtended) return havePlain ? plain : std::string{};
    std::string charset;
    // The form is charset'language'text; the language is dropped. Unless both quotes are present,
    // the whole string is taken as UTF-8 text.
    std::size_t q1 = extended.find('\'');
    std::size_t q2 = q1 == std::string::npos ? std::string::npos : extended.find('\'', q1 + 1);
    if (q2 != std::string::npos) {
        charset = Lower(extended.substr(0, q1));
        extended = extended.substr(q2 + 1);
    }
    std::string bytes;
    for (std::size_t k = 0; k < extended.size(); ++k) {
        // A percent sign with fewer than two characters after it is copied as it stands.
        if (extended[k] == '%' && k + 2 < extended.size()) {
            bytes.push_back(static_cast<char>(std::stoi(extended.substr(k + 1, 2), nullptr, 16)));
            k += 2;
        } else {
            bytes.push_back(extended[k]);
        }
    }
    return ToUtf8(bytes, charset.empty() ? "utf-8" : charset);
}

std::string MimeEntity::DecodedBody() const {
    std::string cte = Lower(Header("Content-Transfer-Encoding"));
    if (cte == "base64") return DecodeBase64(RawBody);
    if (cte == "quoted-printable") return DecodeQuotedPrintable(RawBody);
    // Any other encoding, or none, means that the body was sent as it is.
    return RawBody;
}

std::string MimeEntity::Text() const {
    std::string charset = Param("Content-Type", "charset");
    return ToUtf8(DecodedBody(), charset);
}

// The pointers refer into this tree, so they are valid only while it lives unchanged. An entity
// without parts, even a multipart one, is its own single leaf.
std::vector<const MimeEntity*> MimeEntity::Leaves() const {
    std::vector<const MimeEntity*> out;
    if (Parts.empty()) {
        out.push_back(this);
        return out;
    }
    for (const auto& p : Parts) {
        auto sub = p.Leaves();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

MimeEntity ParseMime(std::string_view message) {
    MimeEntity e;
    std::size_t split = message.find("\r\n\r\n");
    std::size_t bodyStart = split == std::string_view::npos ? message.size() : split + 4;
    // Bare line feeds are tried only when no CR LF blank line exists. With neither, the whole text
    // is headers and the body is empty.
    if (split == std::string_view::npos) {
        split = message.find("\n\n");
        bodyStart = split == std::string_view::npos ? message.size() : split + 2;
    }
    ParseHeaders(message.substr(0, split == std::string_view::npos ? message.size() : split), e.Headers);
    e.RawBody = std::string(message.substr(bodyStart));
    if (e.MediaType().rfind("multipart/", 0) == 0) {
        std::string boundary = "--" + e.Param("Content-Type", "boundary");
        std::string_view body = e.RawBody;
        std::size_t pos = body.find(boundary);
        // pos stands on the first dash of a delimiter in every round; the guard limits one entity
        // to 1000 parts.
        for (int guard = 0; pos != std::string_view::npos && guard < 1000; ++guard) {
            std::size_t start = body.find('\n', pos);
            if (start == std::string_view::npos) break;
            // Two dashes right after the boundary mark the closing delimiter, so what follows it
            // is ignored.
            if (body.substr(pos + boundary.size(), 2) == "--") break;
            // The CR LF before a delimiter belongs to the delimiter, not to the part. For
            // "--b\r\nAB\r\n--b--" start is 4 and next is 7, so the part is the two bytes "AB" and
            // pos moves to 9.
            std::size_t next = body.find("\r\n" + boundary, start);
            // Text with no delimiter after it is not added as a part.
            if (next == std::string_view::npos) break;
            e.Parts.push_back(ParseMime(body.substr(start + 1, next - start - 1)));
            pos = next + 2;
        }
    }
    return e;
}

// Skips characters outside the alphabet, which covers line breaks and padding.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else
            continue;
        // v is never cleared: older bits move up and the mask picks the current byte. "TWE="
        // brings in 19, 22 and 4; after 12 bits 'M' comes out, after the next six 'a', and the two
        // bits left over are dropped.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((v >> bits) & 0xFF));
        }
    }
    return out;
}

// Example: "a=3Db=\r\nc" gives "a=bc". An equals sign that starts neither a soft break nor two hex
// digits is copied literally.
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 1 < text.size()) {
            if (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') {
                i += 2; // soft line break
                continue;
            }
            if (text[i + 1] == '\n') {
                i += 1;
                continue;
            }
            if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
                out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Decodes the encoded words and copies the text around them: "=?utf-8?Q?a_b?= =?utf-8?B?Yw==?="
// gives "a bc".
std::string DecodeHeader(std::string_view value) {
    std::string out;
    std::size_t i = 0;
    bool lastWasWord = false;
    while (i < value.size()) {
        std::size_t start = value.find("=?", i);
        if (start == std::string_view::npos) {
            out.append(value.substr(i));
            break;
        }
        std::size_t q1 = value.find('?', start + 2);
        std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
        // The search starts after the second separator, because that question mark followed by a
        // payload such as "=41" would itself look like the end.
        std::size_t end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
        // An unfinished word is copied as plain text together with everything after it.
        if (end == std::string_view::npos) {
            out.append(value.substr(i));
            break;
        }
        std::string_view between = value.substr(i, start - i);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasWord && Trim(between).empty())) out.append(between);
        std::string charset(value.substr(start + 2, q1 - start - 2));
        char enc = value[q1 + 1];
        std::string_view payload = value.substr(q2 + 1, end - q2 - 1);
        std::string bytes;
        if (enc == 'B' || enc == 'b') {
            bytes = DecodeBase64(payload);
        } else {
            // Underscores stand for spaces in this form. They are replaced before decoding so that
            // a real underscore, sent as =5F, survives.
            std::string p(payload);
            for (char& c : p)
                if (c == '_') c = ' ';
            bytes = DecodeQuotedPrintable(p);
        }
        out += ToUtf8(bytes, charset);
        lastWasWord = true;
        i = end + 2;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    return Iconv(bytes, "UTF-8", "CP1251");
}
std::string Utf8ToCp1251(std::string_view utf8) {
    return Iconv(utf8, "CP1251", "UTF-8");
}

} // namespace netpeer
