#pragma once
// An e-mail message and its MIME form: text/plain and text/html alternatives, quoted-printable and Base64
// bodies in Windows-1251 or UTF-8, B-encoded headers, attachments and inline images with a content id.
// Texts are UTF-8; they are converted to the message's character set as the message is built.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct TIdEMailAddressItem {
    std::string Name;
    std::string Address;
};

class TIdEMailAddressList {
public:
    void Clear() { items_.clear(); }
    void Add(std::string address, std::string name = {});
    // Reads a list typed by a user: addresses separated by "," or ";", each "address", "<address>" or
    // "Name <address>" (the name may be quoted).
    void SetEMailAddresses(std::string_view text);
    bool Empty() const { return items_.empty(); }
    const std::vector<TIdEMailAddressItem>& Items() const { return items_; }

private:
    std::vector<TIdEMailAddressItem> items_;
};

enum class TIdMessagePriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// One body part: a text alternative, an attachment or an inline picture.
class TIdMessagePart {
public:
    enum class Kind { Text, Attachment };
    Kind PartKind = Kind::Text;
    std::string ContentType = "text/plain";
    std::string CharSet;            // texts: "windows-1251" or "utf-8"; empty: the message's
    std::string ContentTransfer;    // "quoted-printable", "base64", "7bit", "8bit"; empty: a default
    std::string ContentDisposition; // "attachment" or "inline"; empty: by kind
    std::string ContentID;          // without angle brackets, e.g. "logo.jpg"
    std::string FileName;           // the name the recipient sees
    std::string Body;               // texts: UTF-8; attachments: the bytes
};

class TIdMessage {
public:
    TIdEMailAddressItem From;
    TIdEMailAddressItem Sender;
    TIdEMailAddressList Recipients;
    TIdEMailAddressList CCList;
    TIdEMailAddressList BccList;
    TIdEMailAddressList ReplyTo;
    std::string Subject;
    std::string Organization;
    // Seconds since 1970 (UTC); 0: the time the message is built.
    std::time_t Date = 0;
    TIdMessagePriority Priority = TIdMessagePriority::mpNormal;
    // The character set of the texts ("windows-1251" or "utf-8") and the transfer encoding of the bodies.
    std::string CharSet = "utf-8";
    std::string ContentTransferEncoding = "quoted-printable";
    // The character set and encoding ('B' or 'Q') of the header texts (names, subject, file names).
    std::string HeaderCharSet;
    char HeaderEncoding = 'B';
    // A plain body: used when no text part is added. ContentType of that body: "text/plain" or "text/html".
    std::string Body;
    std::string ContentType = "text/plain";
    // Further header lines, in order, after the standard ones.
    std::vector<std::pair<std::string, std::string>> ExtraHeaders;

    // Adds a text alternative ("text/plain" or "text/html"). In the message, plain text comes before
    // HTML, so that a mail program shows the HTML where it can.
    TIdMessagePart& AddText(std::string contentType, std::string text);
    // Adds an attachment from bytes.
    TIdMessagePart& AddAttachment(std::string fileName, std::string bytes,
                                  std::string contentType = "application/octet-stream");
    // Adds an attachment read from a file; the name the recipient sees is the file's name.
    TIdMessagePart& AddAttachmentFile(const std::string& path, std::string contentType = {});
    // Adds a picture shown inside the HTML body as "cid:<contentId>".
    TIdMessagePart& AddInline(std::string contentId, std::string fileName, std::string bytes,
                              std::string contentType = "image/jpeg");
    std::vector<TIdMessagePart>& MessageParts() { return parts_; }
    const std::vector<TIdMessagePart>& MessageParts() const { return parts_; }

    // The whole message as sent: header lines and MIME body, lines ended by CR LF.
    std::string Build() const;

    // The envelope: the sender's address and every recipient (To, Cc, Bcc).
    std::string EnvelopeFrom() const;
    std::vector<std::string> EnvelopeRecipients() const;

private:
    std::vector<TIdMessagePart> parts_;
};

// Encoders of the MIME form, on bytes.
std::string EncodeQuotedPrintable(std::string_view bytes);
// Base64 in lines of 76 characters ended by CR LF.
std::string EncodeBase64Lines(std::string_view bytes);
// One header text as encoded words ("=?windows-1251?B?...?="), split to keep lines short; text that is
// plain ASCII stays as it is. The text is UTF-8 and is converted to the character set first.
std::string EncodeHeaderText(std::string_view utf8, std::string_view charset, char encoding = 'B');
// The date of a header, e.g. "Tue, 15 Dec 2026 18:25:00 +0000".
std::string FormatMailDate(std::time_t time);

} // namespace net
