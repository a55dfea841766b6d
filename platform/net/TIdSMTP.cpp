/*
 * A message is handed to libcurl as an upload with its own envelope, and the server's replies are
 * kept for the caller. Connect and Send both go through PrepareSession, perform the transfer,
 * collect the replies and close the connection before a failure is thrown. The login is therefore
 * repeated for each message, and a successful Connect leaves no connection for Send to use. The
 * message text and the recipient list belong to Send and must outlive the transfer that reads
 * them.
 */
#include "net/TIdSMTP.h"

#include "net/NetError.h"
#include "net/TIdMessage.h"
#include "net/internal/CurlSession.h"

#include <algorithm>

namespace net {

namespace {
// A read position over text owned elsewhere; nothing is copied, so the string must stay unchanged
// until the upload ends.
struct UploadSource {
    std::string_view data;
    std::size_t offset = 0;
};

// Hands out the next piece that fits libcurl's buffer. With 100 bytes and room for 64 the calls
// return 64, 36 and then 0, which libcurl takes as the end of the message.
size_t ReadCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<UploadSource*>(user);
    std::size_t n = std::min(size * count, source->data.size() - source->offset);
    std::copy_n(source->data.data() + source->offset, n, buffer);
    source->offset += n;
    return n;
}

// A line break inside a value could begin a new SMTP command, and a NUL would cut the value short
// where it is passed as a C string.
void CheckText(const std::string& text, const char* what) {
    if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos)
        throw ENetError(std::string("Invalid SMTP ") + what);
}
} // namespace

TIdSMTP::TIdSMTP() : session_(std::make_unique<detail::CurlSession>()) {}
TIdSMTP::~TIdSMTP() = default;
TIdSMTP::TIdSMTP(TIdSMTP&&) noexcept = default;
TIdSMTP& TIdSMTP::operator=(TIdSMTP&&) noexcept = default;

std::string TIdSMTP::Url() const {
    CheckText(Host, "host");
    if (Host.empty() || Host.find_first_of("/@?# ") != std::string::npos)
        throw ENetError("Invalid SMTP host");
    std::string scheme = UseTLS == TIdUseTLS::utUseImplicitTLS ? "smtps://" : "smtp://";
    std::string host = Host.find(':') != std::string::npos && Host.front() != '[' ? "[" + Host + "]" : Host;
    // libcurl takes the path of an SMTP URL as the EHLO name, so HeloName travels here and not in
    // an option.
    return scheme + host + ":" + std::to_string(Port) + "/" + (HeloName.empty() ? "localhost" : HeloName);
}

void TIdSMTP::PrepareSession(bool connectOnly) {
    auto& session = *session_;
    session.OnLog = OnLog;
    session.Masker().Clear();
    session.Masker().AddSaslPlain(Username, Password);
    CheckText(Username, "user name");
    CheckText(Password, "password");
    CheckText(HeloName, "EHLO name");
    // The name goes into the URL unescaped, so characters with a meaning there are refused.
    if (HeloName.find_first_of("/?#@ ") != std::string::npos) throw ENetError("Invalid SMTP EHLO name");
    detail::TlsSettings tls;
    tls.verifyPeer = VerifyPeer;
    tls.caFile = CaFile;
    session.Prepare(ConnectTimeout, ReadTimeout, tls, "smtp,smtps");
    CURL* easy = session.Easy();
    std::string url = Url();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // CURLUSESSL_ALL fails the transfer when STARTTLS cannot be had; CURLUSESSL_TRY below
    // continues without TLS in that case.
    if (UseTLS == TIdUseTLS::utUseRequireTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (UseTLS == TIdUseTLS::utUseExplicitTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // With satNone or an empty user name no credentials are set and the session goes on without a
    // login.
    if (AuthType == TIdSMTPAuthenticationType::satDefault && !Username.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, Username.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, Password.c_str());
        curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, "AUTH=PLAIN;AUTH=LOGIN");
    }
    if (connectOnly) curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
}

// Reads the lines of the last Perform, so it has to run before another one clears them. "250 OK"
// becomes code 250 with text "OK"; a bare "250" gets an empty text.
void TIdSMTP::CollectReplies() {
    replies_.clear();
    for (const auto& line : session_->ReceivedLines()) {
        if (line.size() < 3 ||
            !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // A multi-line reply ("250-...", then "250 ...") counts once, with its last line.
        if (line.size() > 3 && line[3] == '-') continue;
        int code = std::stoi(line.substr(0, 3));
        replies_.push_back({code, line.size() > 4 ? session_->Masker().Mask(line.substr(4)) : std::string()});
    }
}

void TIdSMTP::Connect() {
    PrepareSession(true);
    CURLcode code = session_->Perform();
    CollectReplies();
    session_->Close();
    std::string masked = session_->Masker().Mask(Url());
    if (code != CURLE_OK) session_->Throw(code, masked, "SMTP connect");
    // Records that the check succeeded; the connection itself is already closed.
    connected_ = true;
}

void TIdSMTP::Send(const TIdMessage& message) {
    // Envelope and text are made before the session is touched, so an unusable message throws
    // without contacting the server.
    std::string from = message.EnvelopeFrom();
    std::vector<std::string> recipients = message.EnvelopeRecipients();
    if (recipients.empty()) throw ENetError("The message has no recipient");
    std::string data = message.Build();

    PrepareSession(false);
    CURL* easy = session_->Easy();
    std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_slist* rcpt = nullptr;
    for (const auto& r : recipients) {
        curl_slist* next = curl_slist_append(rcpt, ("<" + r + ">").c_str());
        // A failed append leaves the old list intact and still owned here, so it is freed before
        // throwing.
        if (!next) {
            curl_slist_free_all(rcpt);
            throw ENetError("Out of memory for the recipients");
        }
        rcpt = next;
    }
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, rcpt);
    UploadSource source{data};
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, &source);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    session_->Log("Sending a message to " + std::to_string(recipients.size()) + " recipient(s)");
    CURLcode code = session_->Perform();
    // libcurl keeps only a pointer to the list. The list therefore lives through Perform, and the
    // option is cleared before the memory is freed.
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(rcpt);
    CollectReplies();
    session_->Close();
    std::string masked = session_->Masker().Mask(Url());
    if (code != CURLE_OK) session_->Throw(code, masked, "SMTP send");
}

void TIdSMTP::Disconnect() {
    session_->Close();
    connected_ = false;
}

} // namespace net
