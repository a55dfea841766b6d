/*
 * Each POP3 operation runs as one libcurl transfer over a shared CurlSession. A public call builds
 * a URL, has Prepare reset and fill the handle, adds the options of its own command, and lets Run
 * perform it and turn a failure into an exception. The session keeps the server connection between
 * calls, so a listing, a retrieval and a deletion can share one login until the session is closed.
 * Extra options have to come after Prepare, which wipes those of the previous call.
 */
#include "net/TIdPOP3.h"

#include "net/NetError.h"
#include "net/internal/CurlSession.h"

namespace net {

namespace {
// A return shorter than the data received makes libcurl stop with a write error. That is how a
// failed append ends the transfer, as an exception must not cross libcurl's C frames.
size_t Pop3WriteCallback(char* data, size_t size, size_t count, void* user) try {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
} catch (...) {
    return 0;
}
} // namespace

// Construction, destruction and moves are defined here because unique_ptr needs the complete
// CurlSession, which the header only declares. A moved-from client has no session.
TIdPOP3::TIdPOP3() : session_(std::make_unique<detail::CurlSession>()) {}
TIdPOP3::~TIdPOP3() = default;
TIdPOP3::TIdPOP3(TIdPOP3&&) noexcept = default;
TIdPOP3& TIdPOP3::operator=(TIdPOP3&&) noexcept = default;

std::string TIdPOP3::Url(int number) const {
    // These characters would end the host part of the URL or split a line, so the rest of Host
    // would be read as something else.
    if (Host.empty() || Host.find_first_of("/@?# \r\n") != std::string::npos)
        throw ENetError("Invalid POP3 host");
    // An IPv6 literal needs brackets to keep its colons apart from the port: "::1" becomes
    // "[::1]", while "[::1]" stays as it is.
    std::string host = Host.find(':') != std::string::npos && Host.front() != '[' ? "[" + Host + "]" : Host;
    std::string url = std::string(UseTLS == TIdUseTLS::utUseImplicitTLS ? "pop3s://" : "pop3://") + host +
                      ":" + std::to_string(Port) + "/";
    // Without a number the URL names the mailbox, which libcurl lists; with 3 it ends in "/3" and
    // names that message.
    if (number > 0) url += std::to_string(number);
    return url;
}

void TIdPOP3::Prepare(const std::string& url) {
    auto& session = *session_;
    session.OnLog = OnLog;
    session.Masker().Clear();
    session.Masker().AddSaslPlain(Username, Password);
    if (Username.find_first_of("\r\n") != std::string::npos ||
        Password.find_first_of("\r\n") != std::string::npos)
        throw ENetError("Invalid POP3 user name or password");
    detail::TlsSettings tls;
    tls.verifyPeer = VerifyPeer;
    tls.caFile = CaFile;
    session.Prepare(ConnectTimeout, ReadTimeout, tls, "pop3,pop3s");
    CURL* easy = session.Easy();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, Password.c_str());
    if (UseTLS == TIdUseTLS::utUseRequireTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (UseTLS == TIdUseTLS::utUseExplicitTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
}

void TIdPOP3::Run(const std::string& what, const std::string& url) {
    CURLcode code = session_->Perform();
    if (code != CURLE_OK) {
        // After a time-out a late answer could be taken for the reply to the next command, so the
        // connection is dropped. Close leaves the time-out flags alone, and Throw still needs
        // them.
        if (session_->ReadTimedOut() || session_->ConnectTimedOut()) {
            session_->Close();
            connected_ = false;
        }
        session_->Throw(code, session_->Masker().Mask(url), what);
    }
}

void TIdPOP3::Connect() {
    std::string url = Url(0);
    Prepare(url);
    // NOOP replaces the default LIST, so only the login is tested; NOBODY tells libcurl to expect
    // no data after the reply.
    curl_easy_setopt(session_->Easy(), CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(session_->Easy(), CURLOPT_NOBODY, 1L);
    Run("POP3 connect", url);
    connected_ = true;
}

void TIdPOP3::Disconnect() {
    session_->Close();
    connected_ = false;
}

std::vector<TIdPOP3Item> TIdPOP3::List() {
    std::string url = Url(0);
    std::string listing;
    Prepare(url);
    curl_easy_setopt(session_->Easy(), CURLOPT_WRITEFUNCTION, &Pop3WriteCallback);
    curl_easy_setopt(session_->Easy(), CURLOPT_WRITEDATA, &listing);
    Run("POP3 list", url);
    std::vector<TIdPOP3Item> items;
    std::size_t i = 0;
    while (i < listing.size()) {
        std::size_t nl = listing.find('\n', i);
        if (nl == std::string::npos) nl = listing.size();
        std::string line = listing.substr(i, nl - i);
        i = nl + 1;
        TIdPOP3Item item;
        long long size = 0;
        int number = 0;
        // A line "2 1840" gives message 2 of 1840 bytes; lines without two numbers are skipped.
        if (std::sscanf(line.c_str(), "%d %lld", &number, &size) == 2 && number > 0) {
            item.Number = number;
            item.Size = size;
            items.push_back(item);
        }
    }
    return items;
}

int TIdPOP3::CheckMessages() {
    return static_cast<int>(List().size());
}

std::string TIdPOP3::Retrieve(int number) {
    if (number <= 0) throw ENetError("Invalid POP3 message number " + std::to_string(number));
    std::string url = Url(number);
    std::string message;
    Prepare(url);
    curl_easy_setopt(session_->Easy(), CURLOPT_WRITEFUNCTION, &Pop3WriteCallback);
    curl_easy_setopt(session_->Easy(), CURLOPT_WRITEDATA, &message);
    Run("POP3 retrieve", url);
    return message;
}

void TIdPOP3::Delete(int number) {
    if (number <= 0) throw ENetError("Invalid POP3 message number " + std::to_string(number));
    std::string url = Url(number);
    Prepare(url);
    // libcurl appends the number from the URL, so message 3 is sent as "DELE 3".
    curl_easy_setopt(session_->Easy(), CURLOPT_CUSTOMREQUEST, "DELE");
    curl_easy_setopt(session_->Easy(), CURLOPT_NOBODY, 1L);
    Run("POP3 delete", url);
}

} // namespace net
