/*
 * Turns a message's addresses, texts and files into the MIME text to send, and lists the bare
 * addresses for the mail envelope. Callers fill the address lists and add the parts first; Build
 * then sorts the parts, renders each one as an Entity and wraps the result in multipart layers
 * from the inside out, with the message headers in front. Header values pass through OneLine,
 * EncodeWords and Fold so that they stay ASCII, short and free of line breaks, while bodies go
 * through EncodeBody. Addresses are checked when they are written, not when they are added, so a
 * bad one surfaces as ENetError from Build or the Envelope methods. Build changes nothing in the
 * message, but each call makes new boundaries and a new Message-ID.
 */
#include "net/TIdMessage.h"

#include "net/NetError.h"
#include "net/internal/Text.h"
#include "rtl/Base64.h"
#include "rtl/Encoding.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace net {

using detail::EqualsNoCase;

namespace {

// The second loop stops at b, so a text of blanks alone gives an empty string instead of running
// past the start.
std::string Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return std::string(text.substr(b, e - b));
}

// Header texts never carry line breaks: a break would start a header of its own.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// The refused characters are those that would end the address early in a header: breaks start a
// new line, angle brackets close the address, and blanks, commas and semicolons separate list
// entries. An empty address fails too; an "@" is not required.
void CheckAddress(const std::string& address) {
    bool ok = !address.empty() && std::none_of(address.begin(), address.end(), [](char c) {
        return c == '\r' || c == '\n' || c == '<' || c == '>' || c == ' ' || c == ',' || c == ';' ||
               c == '\0';
    });
    // The quoted address is cut to 80 characters and stripped of breaks, so a bad value can't
    // flood or split a log line.
    if (!ok) throw ENetError("Invalid e-mail address \"" + OneLine(address.substr(0, 80)) + "\"");
}

// Header lines are folded to at most this many characters (CR LF not counted).
constexpr std::size_t kHeaderLine = 76;

// A UTF-8 text as encoded words of the character set, the first at most firstMax characters long and the
// others at most max.
std::vector<std::string> EncodeWords(std::string_view utf8, std::string_view charset, char encoding,
                                     std::size_t firstMax, std::size_t max);
// "Name: value" as header lines of at most kHeaderLine characters, folded before blanks (a word longer
// than a line stays whole).
std::string Fold(std::string_view name, std::string_view value);

// Accepts codes 32 to 126. Tabs, breaks and other control characters count as not plain and so
// take the encoded path; an empty text is plain.
bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
    });
}

// Three results: the bare address when there is no name, a quoted name when it is ASCII, and
// encoded words otherwise. The address itself is never encoded.
std::string FormatAddress(const TIdEMailAddressItem& item, std::string_view charset, char encoding) {
    CheckAddress(item.Address);
    if (item.Name.empty()) return item.Address;
    std::string name = OneLine(item.Name);
    if (IsPlainAscii(name)) {
        std::string quoted = "\"";
        for (char c : name) {
            // Quotes and backslashes need a backslash inside a quoted string, or the name would
            // end early: X "Y" is written as "X \"Y\"".
            if (c == '"' || c == '\\') quoted.push_back('\\');
            quoted.push_back(c);
        }
        return quoted + "\" <" + item.Address + ">";
    }
    // A display name is split into encoded words at its blanks only (each blank kept at the end of a word):
    // readers that follow RFC 2047 drop the blanks between the words, others (Python's parser) keep them,
    // and neither then sees a word cut in two.
    std::vector<std::string> pieces(1);
    for (char c : name) {
        pieces.back().push_back(c);
        // A blank closes the current piece and opens the next, so a name that ends in a blank
        // leaves an empty last piece, which the loop below skips.
        if (c == ' ') pieces.emplace_back();
    }
    std::string cs = charset.empty() ? std::string("utf-8") : std::string(charset);
    bool q = encoding == 'Q' || encoding == 'q';
    // A word too long for one Q-encoded word goes in B, which is shorter, rather than be cut.
    auto encodedSize = [&](const std::string& t) {
        std::size_t n = detail::ToCharset(t, cs).size();
        // The 7 is "=?", "?B?" and "?=". Q is reckoned at its worst, three characters a byte, and
        // B at four for every three bytes begun: 10 bytes in utf-8 give 5 + 7 + min(30, 16) = 28.
        // With B requested, SIZE_MAX takes Q out of the comparison.
        return cs.size() + 7 + std::min(q ? 3 * n : SIZE_MAX, (n + 2) / 3 * 4);
    };
    std::vector<std::string> chunks;
    for (const auto& piece : pieces) {
        if (piece.empty()) continue;
        // While the first chunk is growing the limit is 64, which leaves 12 characters for the
        // header name in front of it; later chunks get 75, one less than a line because the
        // folding blank takes a column.
        std::size_t limit = chunks.size() <= 1 ? kHeaderLine - 12 : kHeaderLine - 1;
        if (!chunks.empty() && encodedSize(chunks.back() + piece) <= limit)
            chunks.back() += piece;
        else
            chunks.push_back(piece);
    }
    std::string words;
    // Here Q gives way to B for a chunk whose worst case exceeds 64 characters. In utf-8 that
    // starts at 18 bytes: 5 + 7 + 54 = 66, while 17 bytes give 63 and stay in Q.
    for (const auto& chunk : chunks)
        for (const auto& w : EncodeWords(chunk, charset,
                                         q && cs.size() + 7 + 3 * detail::ToCharset(chunk, cs).size() > kHeaderLine - 12
                                             ? 'B'
                                             : encoding,
                                         kHeaderLine - 12, kHeaderLine - 1)) {
            if (!words.empty()) words += " ";
            words += w;
        }
    return words + " <" + item.Address + ">";
}

// One invalid address throws and no list is returned. The blank after each comma is also where
// Fold can break a long list.
std::string FormatList(const TIdEMailAddressList& list, std::string_view charset, char encoding) {
    std::string out;
    for (const auto& item : list.Items()) {
        if (!out.empty()) out += ", ";
        out += FormatAddress(item, charset, encoding);
    }
    return out;
}

// Line breaks of a text become CR LF.
std::string NormalizeBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // Skips the LF of a CR LF pair so that the pair counts as one break: "a\rb\nc\r\n"
            // becomes three lines, not four.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Keeps what follows the last slash or backslash, whatever the platform, so no directory of the
// sender reaches the mail. Quotes, breaks and NUL are dropped because the name is later placed
// between quotes in a header. A path that ends in a separator gives "attachment".
std::string SafeFileName(std::string_view name) {
    std::size_t slash = name.find_last_of("/\\");
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    std::string out;
    for (char c : base)
        if (c != '"' && c != '\r' && c != '\n' && c != '\0') out.push_back(c);
    return out.empty() ? std::string("attachment") : out;
}

std::string ExtendedParam(std::string_view param, std::string_view utf8, std::string_view charset);

// The name parameter of Content-Type: quoted, non-ASCII names as encoded words inside the quotes, the
// form mail programs that do not read RFC 2231 show (Python's parser notes it as a defect and reads it).
std::string NameParam(std::string_view utf8, std::string_view charset, char encoding) {
    if (IsPlainAscii(utf8)) return ExtendedParam("name", utf8, charset);
    std::string out = "name=\"";
    bool first = true;
    // Both limits are 64, so a long name becomes several words with a blank between them, where
    // Fold can break the line.
    for (const auto& w : EncodeWords(utf8, charset, encoding, 64, 64)) {
        if (!first) out += " ";
        out += w;
        first = false;
    }
    return out + "\"";
}

// A parameter of a header: a short ASCII value quoted, anything else in RFC 2231 form
// (filename*=charset''%XX...), split into numbered parts that keep the lines short.
std::string ExtendedParam(std::string_view param, std::string_view utf8, std::string_view charset) {
    constexpr std::size_t part = 56;
    const std::string p(param);
    // Nothing is escaped in this quoted form. It relies on the callers passing a name from
    // SafeFileName, which holds neither quotes nor backslashes.
    if (IsPlainAscii(utf8) && utf8.size() <= part) return p + "=\"" + std::string(utf8) + "\"";
    std::string cs = charset.empty() ? std::string("utf-8") : std::string(charset);
    static constexpr char hex[] = "0123456789ABCDEF";
    // The charset prefix belongs to the first part only and counts towards that part's length.
    std::vector<std::string> parts{cs + "''"};
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        // Works one character at a time so that the escapes of a multi-byte character stay
        // together in one part.
        rtl::Utf8Next(utf8, pos);
        std::string bytes = detail::ToCharset(utf8.substr(start, pos - start), cs);
        std::string piece;
        for (char ch : bytes) {
            auto c = static_cast<unsigned char>(ch);
            bool attr = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
            // Characters outside this set are escaped, including blanks, quotes, "*", "'" and "%",
            // which have a meaning of their own in this syntax. In utf-8, "é.pdf" becomes
            // utf-8''%C3%A9.pdf.
            if (attr) {
                piece.push_back(static_cast<char>(c));
            } else {
                piece.push_back('%');
                piece.push_back(hex[c >> 4]);
                piece.push_back(hex[c & 15]);
            }
        }
        // The test comes before the append, so an escape is never cut across two parts.
        if (parts.back().size() + piece.size() > part) parts.emplace_back();
        parts.back() += piece;
    }
    // A single part needs no number (filename*=...). Several are numbered from zero, as
    // filename*0*=...; filename*1*=..., and readers join them by number.
    if (parts.size() == 1) return p + "*=" + parts.front();
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += "; ";
        out += p + "*" + std::to_string(i) + "*=" + parts[i];
    }
    return out;
}

// The counter keeps boundaries apart within the process, which nested multiparts need, and the
// random words make a match with body text unlikely. "=_" can't occur in base64 or
// quoted-printable output, where "=" is followed by hex digits, a break or padding.
std::string NewBoundary() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::ostringstream out;
    out << "=_Part_" << counter.fetch_add(1) << "_" << std::hex << device() << device();
    return out.str();
}

// One MIME part, possibly a whole multipart. The headers do not include the empty line that ends
// them; Render adds it.
struct Entity {
    std::string headers; // lines ended by CR LF
    std::string body;
};

std::string Render(const Entity& e) {
    return e.headers + "\r\n" + e.body;
}

// A child may itself be the result of an earlier Multipart call, which is how Build nests its
// layers. The extra text goes in front of the boundary parameter and must bring its own closing
// semicolon.
Entity Multipart(const std::string& subtype, const std::vector<Entity>& children,
                 const std::string& extra = {}) {
    std::string boundary = NewBoundary();
    Entity e;
    e.headers =
        "Content-Type: multipart/" + subtype + ";" + extra + "\r\n\tboundary=\"" + boundary + "\"\r\n";
    for (const auto& child : children) {
        e.body += "--" + boundary + "\r\n";
        e.body += Render(child);
        // A delimiter counts only at the start of a line, so a child that does not end in CR LF
        // gets one.
        if (e.body.size() < 2 || e.body.compare(e.body.size() - 2, 2, "\r\n") != 0) e.body += "\r\n";
    }
    // The two dashes after the boundary mark the end of this multipart; without them a reader
    // would expect another part.
    e.body += "--" + boundary + "--\r\n";
    return e;
}

// Transfer names other than base64 and quoted-printable leave the bytes as they are, apart from a
// closing CR LF when it is missing. An empty body becomes a single CR LF.
std::string EncodeBody(std::string_view bytes, const std::string& transfer) {
    if (EqualsNoCase(transfer, "base64")) return EncodeBase64Lines(bytes);
    if (EqualsNoCase(transfer, "quoted-printable")) return EncodeQuotedPrintable(bytes);
    std::string out(bytes);
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

// Only the text after the last dot counts, in any case: "A.PDF" gives application/pdf, while
// "a.tar.gz" is looked up as "gz" and falls through to application/octet-stream.
std::string GuessContentType(const std::string& name) {
    std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : detail::ToLower(name.substr(dot + 1));
    static const std::pair<const char*, const char*> types[] = {
        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "text/xml"},
        {"csv", "text/csv"},
        {"zip", "application/zip"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}

} // namespace

void TIdEMailAddressList::Add(std::string address, std::string name) {
    // The arguments are swapped here because the item holds the name first. Nothing is validated
    // at this point; CheckAddress does that when the address is used.
    items_.push_back({std::move(name), std::move(address)});
}

// Replaces the list with the entries of a text separated by commas or semicolons. A separator
// inside quotes or angle brackets is part of the entry: "X, Y" <a>; b gives address a with the
// name X, Y, then address b without a name.
void TIdEMailAddressList::SetEMailAddresses(std::string_view text) {
    items_.clear();
    std::vector<std::string> pieces;
    std::string current;
    bool quoted = false, angle = false;
    for (char c : text) {
        if (c == '"' && !angle) quoted = !quoted;
        if (c == '<' && !quoted) angle = true;
        if (c == '>' && !quoted) angle = false;
        if ((c == ',' || c == ';') && !quoted && !angle) {
            pieces.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last entry has no separator after it and has to be stored here.
    pieces.push_back(current);
    for (const auto& piece : pieces) {
        std::string item = Trim(piece);
        // Doubled or trailing separators leave empty pieces, which add no entry.
        if (item.empty()) continue;
        std::size_t lt = item.find('<');
        // The search starts at "<" so that a ">" earlier in the name is not taken for the closing
        // one. An entry whose bracket is never closed is kept whole as the address and fails later
        // in CheckAddress.
        std::size_t gt = item.find('>', lt == std::string::npos ? 0 : lt);
        if (lt != std::string::npos && gt != std::string::npos) {
            std::string name = Trim(std::string_view(item).substr(0, lt));
            // Removes one pair of surrounding quotes. The size test keeps a lone quote from
            // counting as both ends.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            Add(Trim(std::string_view(item).substr(lt + 1, gt - lt - 1)), name);
        } else {
            Add(item);
        }
    }
}

TIdMessagePart& TIdMessage::AddText(std::string contentType, std::string text) {
    TIdMessagePart part;
    part.PartKind = TIdMessagePart::Kind::Text;
    part.ContentType = std::move(contentType);
    part.Body = std::move(text);
    parts_.push_back(std::move(part));
    // The reference leads to the stored part, so a caller can still set fields such as CharSet or
    // ContentTransfer before Build reads them.
    return parts_.back();
}

TIdMessagePart& TIdMessage::AddAttachment(std::string fileName, std::string bytes, std::string contentType) {
    TIdMessagePart part;
    part.PartKind = TIdMessagePart::Kind::Attachment;
    part.ContentType = std::move(contentType);
    // Set here so that the message's own transfer encoding, which is meant for texts, is not
    // consulted for file bytes.
    part.ContentTransfer = "base64";
    part.ContentDisposition = "attachment";
    part.FileName = std::move(fileName);
    part.Body = std::move(bytes);
    parts_.push_back(std::move(part));
    return parts_.back();
}

TIdMessagePart& TIdMessage::AddAttachmentFile(const std::string& path, std::string contentType) {
    // Binary mode keeps the bytes exact. The whole file is held in memory, and a file that can't
    // be opened throws before any part is added.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::EFOpenError("Cannot open file \"" + path + "\"");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string name = SafeFileName(path);
    // The type is guessed from the cleaned name, and only when the caller gave none.
    if (contentType.empty()) contentType = GuessContentType(name);
    return AddAttachment(name, bytes.str(), std::move(contentType));
}

TIdMessagePart& TIdMessage::AddInline(std::string contentId, std::string fileName, std::string bytes,
                                      std::string contentType) {
    // Built as an attachment and then changed through the returned reference. The content id is
    // what an HTML text refers to with "cid:"; pass it without angle brackets, since Build writes
    // them.
    TIdMessagePart& part = AddAttachment(std::move(fileName), std::move(bytes), std::move(contentType));
    part.ContentDisposition = "inline";
    part.ContentID = std::move(contentId);
    return part;
}

std::string TIdMessage::EnvelopeFrom() const {
    // The same fallback from From to Sender as in the From header of Build, so envelope and header
    // agree. With both empty, CheckAddress throws.
    const std::string& address = From.Address.empty() ? Sender.Address : From.Address;
    CheckAddress(address);
    return address;
}

// The only place where BccList is read: Build writes no header for it, so those recipients get the
// mail without being named in it. An address in two lists appears twice, and no recipients give an
// empty result.
std::vector<std::string> TIdMessage::EnvelopeRecipients() const {
    std::vector<std::string> out;
    for (const auto* list : {&Recipients, &CCList, &BccList})
        for (const auto& item : list->Items()) {
            CheckAddress(item.Address);
            out.push_back(item.Address);
        }
    return out;
}

std::string TIdMessage::Build() const {
    const std::string headerCharset = HeaderCharSet.empty() ? CharSet : HeaderCharSet;
    // An unstructured header: the text as it is when ASCII, else encoded words, the first fitting after
    // the name.
    auto text = [&](std::string_view name, std::string_view t) {
        // Breaks become blanks before the ASCII test, so a subject "Hi\nX: y" stays one header
        // line, "Hi X: y", instead of adding a header.
        std::string v = OneLine(t);
        if (IsPlainAscii(v)) return Fold(name, v);
        // The first word gets what the name leaves of the line: for "Subject", 76 - 7 - 2 = 67
        // characters. Names of 50 characters or more get 24 instead, which also keeps the
        // subtraction from going below zero.
        std::string words;
        for (const auto& w : EncodeWords(v, headerCharset, HeaderEncoding,
                                         name.size() + 2 < kHeaderLine - 24 ? kHeaderLine - name.size() - 2 : 24,
                                         kHeaderLine - 1)) {
            if (!words.empty()) words += " ";
            words += w;
        }
        return Fold(name, words);
    };

    // The parts: text alternatives (plain before HTML), inline pictures, attachments.
    std::vector<TIdMessagePart> texts, inlines, attachments;
    // A content id alone makes a file part inline, whatever its disposition says.
    for (const auto& part : parts_) {
        if (part.PartKind == TIdMessagePart::Kind::Text)
            texts.push_back(part);
        else if (!part.ContentID.empty() || EqualsNoCase(part.ContentDisposition, "inline"))
            inlines.push_back(part);
        else
            attachments.push_back(part);
    }
    // Body and ContentType of the message count only when no text part was added. Even a message
    // of attachments alone therefore starts with a text part, perhaps an empty one.
    if (texts.empty()) {
        TIdMessagePart body;
        body.ContentType = ContentType.empty() ? "text/plain" : ContentType;
        body.Body = Body;
        texts.push_back(body);
    }
    // Readers show the last alternative they can display, so HTML has to follow plain text. The
    // partition is stable and otherwise keeps the order in which texts were added.
    std::stable_partition(texts.begin(), texts.end(),
                          [](const TIdMessagePart& p) { return !EqualsNoCase(p.ContentType, "text/html"); });

    auto textEntity = [&](const TIdMessagePart& part) {
        std::string charset = part.CharSet.empty() ? CharSet : part.CharSet;
        std::string transfer = part.ContentTransfer.empty() ? ContentTransferEncoding : part.ContentTransfer;
        if (transfer.empty()) transfer = "quoted-printable";
        Entity e;
        e.headers = "Content-Type: " + OneLine(part.ContentType) + "; charset=\"" + OneLine(charset) +
                    "\"\r\n" + "Content-Transfer-Encoding: " + OneLine(transfer) + "\r\n";
        // Breaks are settled first, because base64 would hide them from any later step. Only then
        // are the characters converted and the transfer encoding applied.
        e.body = EncodeBody(detail::ToCharset(NormalizeBreaks(part.Body), charset), transfer);
        return e;
    };
    auto fileEntity = [&](const TIdMessagePart& part) {
        std::string name = SafeFileName(part.FileName);
        std::string disposition = part.ContentDisposition.empty() ? "attachment" : part.ContentDisposition;
        std::string transfer = part.ContentTransfer.empty() ? "base64" : part.ContentTransfer;
        Entity e;
        // The name is written twice, in the encoded-word form for Content-Type and in the RFC 2231
        // form for Content-Disposition, so that readers of either kind find it.
        e.headers = Fold("Content-Type",
                         OneLine(part.ContentType) + "; " + NameParam(name, headerCharset, HeaderEncoding)) +
                    "Content-Transfer-Encoding: " + OneLine(transfer) + "\r\n" +
                    Fold("Content-Disposition",
                         OneLine(disposition) + "; " + ExtendedParam("filename", name, headerCharset));
        if (!part.ContentID.empty()) e.headers += "Content-ID: <" + OneLine(part.ContentID) + ">\r\n";
        // File bytes skip NormalizeBreaks and ToCharset, either of which would corrupt binary
        // content.
        e.body = EncodeBody(part.Body, transfer);
        return e;
    };

    // The layers grow from the inside out: mixed holds related and the attachments, related holds
    // alternative and the inline files. A layer with nothing to add is left out, so a single text
    // stays a plain entity without any multipart.
    Entity content;
    if (texts.size() == 1) {
        content = textEntity(texts.front());
    } else {
        std::vector<Entity> alternatives;
        for (const auto& t : texts)
            alternatives.push_back(textEntity(t));
        content = Multipart("alternative", alternatives);
    }
    if (!inlines.empty()) {
        std::vector<Entity> related{content};
        for (const auto& p : inlines)
            related.push_back(fileEntity(p));
        // The type parameter names the type of the first child, the one that refers to the others:
        // the text's own type when there is one text, else multipart/alternative.
        content = Multipart(
            "related", related,
            " type=\"" +
                std::string(texts.size() == 1 ? texts.front().ContentType : "multipart/alternative") + "\";");
    }
    if (!attachments.empty()) {
        std::vector<Entity> mixed{content};
        for (const auto& p : attachments)
            mixed.push_back(fileEntity(p));
        content = Multipart("mixed", mixed);
    }

    std::string h;
    // With no From address the Sender stands in, and FormatAddress throws when that is empty too.
    h += Fold("From", FormatAddress(From.Address.empty() ? Sender : From, headerCharset, HeaderEncoding));
    if (!Sender.Address.empty()) h += Fold("Sender", FormatAddress(Sender, headerCharset, HeaderEncoding));
    if (!ReplyTo.Empty()) h += Fold("Reply-To", FormatList(ReplyTo, headerCharset, HeaderEncoding));
    if (!Recipients.Empty()) h += Fold("To", FormatList(Recipients, headerCharset, HeaderEncoding));
    if (!CCList.Empty()) h += Fold("Cc", FormatList(CCList, headerCharset, HeaderEncoding));
    h += text("Subject", Subject);
    // A Date of zero means unset and is replaced by the current time.
    h += "Date: " + FormatMailDate(Date ? Date : std::time(nullptr)) + "\r\n";
    {
        // The right side of the id is the domain of From, or "localhost" when From has no "@". The
        // random words and the time on the left make the id unique.
        std::string domain = "localhost";
        std::size_t at = From.Address.find('@');
        if (at != std::string::npos) domain = From.Address.substr(at + 1);
        std::random_device device;
        std::ostringstream id;
        id << std::hex << device() << device() << "." << std::time(nullptr);
        h += "Message-ID: <" + id.str() + "@" + domain + ">\r\n";
    }
    if (!Organization.empty()) h += text("Organization", Organization);
    switch (Priority) {
    case TIdMessagePriority::mpHighest:
        h += "X-Priority: 1 (Highest)\r\n";
        break;
    case TIdMessagePriority::mpHigh:
        h += "X-Priority: 2 (High)\r\n";
        break;
    case TIdMessagePriority::mpLow:
        h += "X-Priority: 4 (Low)\r\n";
        break;
    case TIdMessagePriority::mpLowest:
        h += "X-Priority: 5 (Lowest)\r\n";
        break;
    // Normal priority is what readers assume, so it gets no header.
    case TIdMessagePriority::mpNormal:
        break;
    }
    for (const auto& [name, value] : ExtraHeaders) {
        // A blank, colon, control or non-ASCII character in the name would break the header
        // syntax, so it throws. Values need no such test, since the text helper removes their
        // breaks and encodes them.
        bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(),
                                                   [](char c) { return c > 32 && c < 127 && c != ':'; });
        if (!nameOk) throw ENetError("Invalid mail header name \"" + OneLine(name.substr(0, 40)) + "\"");
        h += text(name, value);
    }
    // Has to come before Render: the outermost entity's Content-Type lines continue the message
    // headers, and the empty line that Render adds ends both.
    h += "MIME-Version: 1.0\r\n";
    return h + Render(content);
}

std::string EncodeQuotedPrintable(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    std::size_t column = 0;
    auto emit = [&](std::string_view token) {
        // The limit is 75 because the soft break's own "=" takes column 76. An escape arrives as
        // one token and so is never split over two lines.
        if (column + token.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out.append(token);
        column += token.size();
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        for (std::size_t k = i; k < end; ++k) {
            auto c = static_cast<unsigned char>(bytes[k]);
            // A blank or tab at the end of a line may be stripped on the way, so it is escaped
            // there: "a = b " becomes "a =3D b=20".
            bool last = k + 1 == end;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                char one[1] = {static_cast<char>(c)};
                emit(std::string_view(one, 1));
            } else {
                char three[3] = {'=', hex[c >> 4], hex[c & 15]};
                emit(std::string_view(three, 3));
            }
        }
        // The text ended without a break; the check after the loop supplies the closing CR LF.
        if (end >= bytes.size()) break;
        // A hard line break: CR LF, a lone CR or a lone LF.
        if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        out += "\r\n";
        column = 0;
        i = end + 1;
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

std::string EncodeBase64Lines(std::string_view bytes) {
    std::string out = rtl::EncodeBase64Mime(bytes);
    out += "\r\n";
    return out;
}

namespace {

std::vector<std::string> EncodeWords(std::string_view utf8, std::string_view charset, char encoding,
                                     std::size_t firstMax, std::size_t max) {
    std::string cs = charset.empty() ? std::string("utf-8") : std::string(charset);
    std::string bytes = detail::ToCharset(utf8, cs);
    bool utf = EqualsNoCase(cs, "utf-8");
    bool q = encoding == 'Q' || encoding == 'q';
    // 12 characters for utf-8, the same sum as in FormatAddress.
    const std::size_t overhead = 2 + cs.size() + 3 + 2; // "=?" cs "?B?" ... "?="
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t limit = words.empty() ? firstMax : max;
        // At least 16 characters of content are allowed even when the limit is smaller, so a long
        // charset name can push a word past the limit but never stop the loop.
        const std::size_t room = overhead + 16 < limit ? limit - overhead : 16;
        std::size_t take;
        if (q) {
            take = 0;
            std::size_t len = 0;
            while (i + take < bytes.size()) {
                auto c = static_cast<unsigned char>(bytes[i + take]);
                // These widths must match what the Q branch below writes, one character for
                // letters, digits and blanks and three for the rest, or words would outgrow their
                // room.
                std::size_t w =
                    ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ')
                        ? 1
                        : 3;
                if (len + w > room) break;
                len += w;
                ++take;
            }
        } else {
            // Only whole groups of four characters are used: in utf-8 with limit 67 the room is
            // 55, which holds 13 groups, so 39 bytes and a word of 12 + 52 = 64.
            take = room / 4 * 3;
        }
        if (take == 0) take = 1;
        // Cut to what is left before the UTF-8 step, which then moves the end back while the next
        // byte is a continuation byte.
        if (i + take > bytes.size()) take = bytes.size() - i;
        // Never split a UTF-8 character between two words.
        if (utf)
            while (take > 1 && i + take < bytes.size() &&
                   (static_cast<unsigned char>(bytes[i + take]) & 0xC0) == 0x80)
                --take;
        std::string_view chunk(bytes.data() + i, take);
        std::string word = "=?" + cs + (q ? "?Q?" : "?B?");
        if (q) {
            static constexpr char hex[] = "0123456789ABCDEF";
            for (char ch : chunk) {
                auto c = static_cast<unsigned char>(ch);
                // A raw blank would end the encoded word, so Q writes it as "_". A real underscore
                // is neither letter nor digit and is escaped as =5F, which keeps the two apart.
                if (c == ' ')
                    word.push_back('_');
                else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                    word.push_back(static_cast<char>(c));
                else {
                    word.push_back('=');
                    word.push_back(hex[c >> 4]);
                    word.push_back(hex[c & 15]);
                }
            }
        } else {
            word += rtl::EncodeBase64(chunk);
        }
        word += "?=";
        words.push_back(std::move(word));
        i += take;
    }
    return words;
}

std::string Fold(std::string_view name, std::string_view value) {
    std::string line = std::string(name) + ": ";
    std::string out;
    std::size_t lastBlank = std::string::npos; // in line, a blank where the line may be folded
    for (char c : value) {
        // The blank right after "Name: " is no folding point, since folding there would leave a
        // line with the name alone.
        if (c == ' ' && line.size() > name.size() + 2) lastBlank = line.size();
        line.push_back(c);
        // The line is cut in front of the last blank that was noted, and that blank becomes the
        // first character of the next line, which marks it as a continuation. Without such a blank
        // the line grows until one comes.
        if (line.size() > kHeaderLine && lastBlank != std::string::npos) {
            out += line.substr(0, lastBlank) + "\r\n";
            line.erase(0, lastBlank);
            lastBlank = std::string::npos;
            // The search starts at 1 because position 0 is the blank just folded at; cutting there
            // again would write an empty line, which ends the headers.
            for (std::size_t k = 1; k < line.size(); ++k)
                if (line[k] == ' ' && k + 1 <= kHeaderLine) lastBlank = k;
        }
    }
    return out + line + "\r\n";
}

} // namespace

std::string EncodeHeaderText(std::string_view utf8, std::string_view charset, char encoding) {
    // Breaks and tabs are not plain, so a text that contains them is encoded and they end up
    // inside the words, not as raw breaks.
    if (IsPlainAscii(utf8)) return std::string(utf8);
    std::string out;
    for (const auto& w : EncodeWords(utf8, charset, encoding, 75, 75)) {
        // Readers drop the break and blank between two neighbouring encoded words, so the text
        // joins up again unchanged.
        if (!out.empty()) out += "\r\n ";
        out += w;
    }
    return out;
}

std::string FormatMailDate(std::time_t time) {
    // Day and month names are fixed in English as mail requires; strftime would follow the locale
    // of the process.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // The time is broken down as UTC, which is why the zone is always +0000. The result goes into
    // a local struct, so concurrent calls do not disturb each other.
    gmtime_r(&time, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

} // namespace net
