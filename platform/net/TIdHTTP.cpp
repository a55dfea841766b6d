/*
 * Sends HTTP requests through one libcurl session and turns the replies into return values or
 * exceptions. The verb methods pass through Run to Execute, which fills the masker, checks the
 * input, translates request_ into libcurl options, performs the transfer and leaves the reply in
 * response_. HeaderCallback and WriteCallback fill that reply while the transfer runs. Execute
 * leaves judging the status to Run, which returns the body of a 2xx and throws for the rest. The
 * form functions at the end work without a client.
 */
#include "net/TIdHTTP.h"

#include "net/NetError.h"
#include "net/internal/CurlSession.h"
#include "net/internal/Text.h"
#include "rtl/Base64.h"

#include <algorithm>

namespace net {

using detail::EqualsNoCase;

void THeaderList::AddValue(std::string name, std::string value) {
    items_.push_back({std::move(name), std::move(value)});
}

// Replaces the value of the first item of that name, keeping its place and spelling; later items
// of the same name stay. An unknown name is appended.
void THeaderList::SetValue(const std::string& name, std::string value) {
    for (auto& item : items_)
        if (EqualsNoCase(item.Name, name)) {
            item.Value = std::move(value);
            return;
        }
    items_.push_back({name, std::move(value)});
}

void THeaderList::Remove(const std::string& name) {
    std::erase_if(items_, [&](const THeader& h) { return EqualsNoCase(h.Name, name); });
}

bool THeaderList::Contains(const std::string& name) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const THeader& h) { return EqualsNoCase(h.Name, name); });
}

// Gives the first match. An absent header and one with an empty value both yield an empty text;
// Contains tells them apart.
std::string THeaderList::Value(const std::string& name) const {
    for (const auto& item : items_)
        if (EqualsNoCase(item.Name, name)) return item.Value;
    return {};
}

void TIdHTTPRequest::Clear() {
    ContentType.clear();
    // Accept and UserAgent go back to default texts rather than to empty ones, so Execute sends
    // both unless they are changed.
    Accept = "text/html, */*";
    AcceptCharset.clear();
    AcceptEncoding.clear();
    AcceptLanguage.clear();
    UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    Host.clear();
    Connection.clear();
    Referer.clear();
    BasicAuthentication = false;
    Username.clear();
    Password.clear();
    CustomHeaders.Clear();
}

namespace {

// A line break would start another header or request line; a NUL would cut the text short where it
// is passed to libcurl as a C string.
bool IsSafeHeaderText(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

void CheckHeader(const std::string& name, const std::string& value) {
    // Visible ASCII without the colon, codes 33 to 126; bytes above that fail whether char is
    // signed or not. The message names the header but not its value, which may be a secret.
    bool nameOk = !name.empty() &&
                  std::all_of(name.begin(), name.end(), [](char c) { return c > 32 && c < 127 && c != ':'; });
    if (!nameOk || !IsSafeHeaderText(value))
        throw ENetError("Invalid HTTP header \"" + detail::ToLower(name.substr(0, 40)) + "\"");
}

struct ReplyCollector {
    TIdHTTPResponse* response;
};

// libcurl calls this for each header line; the data is not NUL-terminated, so the length counts.
// "HTTP/1.1 404 Not Found" gives code 404 and reason "Not Found"; "HTTP/1.1 200" gives 200 and an
// empty reason.
size_t HeaderCallback(char* data, size_t size, size_t count, void* user) try {
    auto* response = static_cast<ReplyCollector*>(user)->response;
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new reply (after a 1xx or a redirection): only the last one counts.
        response->RawHeaders.Clear();
        response->Body.clear();
        response->ResponseText = std::string(line);
        response->Reason.clear();
        std::size_t sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::size_t sp2 = line.find(' ', sp + 1);
            std::string code(
                line.substr(sp + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp - 1));
            response->ResponseCode = std::atoi(code.c_str());
            if (sp2 != std::string_view::npos) response->Reason = std::string(line.substr(sp2 + 1));
        }
        return size * count;
    }
    std::size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is passed over.
    if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        response->RawHeaders.AddValue(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
} catch (...) {
    return 0; // out of memory: the transfer stops with an error
}

// Returning less than was offered stops the transfer, which is how a failed append is reported
// without an exception passing through libcurl.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) try {
    static_cast<ReplyCollector*>(user)->response->Body.append(data, size * count);
    return size * count;
} catch (...) {
    return 0;
}

struct HeaderSList {
    curl_slist* list = nullptr;
    ~HeaderSList() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list intact, so list
        // changes only after the test and the destructor can still free it.
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) throw ENetError("Out of memory for HTTP headers");
        list = next;
    }
};

} // namespace

TIdHTTP::TIdHTTP() : session_(std::make_unique<detail::CurlSession>()) {}
TIdHTTP::~TIdHTTP() = default;

// Takes effect with the next Execute, which refills the masker from this list.
void TIdHTTP::AddSecret(std::string_view secret) {
    secrets_.emplace_back(secret);
}

// Runs one request and returns a reference to response_, which the next call overwrites. hasBody
// is separate from body so that an empty body can still be sent as one.
const TIdHTTPResponse& TIdHTTP::Execute(const std::string& method, const std::string& url,
                                        std::string_view body, bool hasBody) {
    auto& session = *session_;
    auto& masker = session.Masker();
    // Filled before the input is checked, since the error messages below already quote the URL.
    masker.Clear();
    masker.Add(request_.Password);
    for (const auto& s : secrets_)
        masker.Add(s);
    for (const auto& h : request_.CustomHeaders.Items())
        if (EqualsNoCase(h.Name, "Authorization") || EqualsNoCase(h.Name, "Proxy-Authorization")) {
            // Registered both whole and without the scheme: "Bearer abc" adds "Bearer abc" and
            // "abc", since the token may turn up alone.
            masker.Add(h.Value);
            std::size_t sp = h.Value.find(' ');
            if (sp != std::string::npos) masker.Add(h.Value.substr(sp + 1));
        }
    std::string maskedUrl = masker.Mask(url);
    session.OnLog = OnLog;

    // A request that fails must not leave the previous reply behind.
    response_ = TIdHTTPResponse{};
    response_.Url = maskedUrl;
    if (url.empty() || !IsSafeHeaderText(url) || url.find(' ') != std::string::npos)
        throw ENetError("Invalid URL \"" + maskedUrl + "\"", maskedUrl);
    std::string upperMethod = method;
    // Upper-cased for ASCII only, independent of the locale: "get" becomes "GET". Anything but
    // letters is refused below, as the method goes into the request line.
    for (char& c : upperMethod)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (upperMethod.empty() ||
        !std::all_of(upperMethod.begin(), upperMethod.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        throw ENetError("Invalid HTTP method \"" + method.substr(0, 20) + "\"", maskedUrl);

    detail::TlsSettings tls;
    tls.verifyPeer = verifyPeer_;
    tls.caFile = caFile_;
    session.Prepare(connectTimeout_, readTimeout_, tls, "http,https");
    CURL* easy = session.Easy();

    // Headers in the documented order; libcurl's own defaults are suppressed where we send none.
    HeaderSList headers;
    auto add = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        CheckHeader(name, value);
        headers.Add(std::string(name) + ": " + value);
    };
    bool hasContentType = hasBody && !request_.ContentType.empty();
    add("Host", request_.Host);
    add("Connection", request_.Connection);
    if (hasBody) add("Content-Type", request_.ContentType);
    add("Accept", request_.Accept);
    add("Accept-Charset", request_.AcceptCharset);
    add("Accept-Encoding", request_.AcceptEncoding);
    add("Accept-Language", request_.AcceptLanguage);
    add("Referer", request_.Referer);
    add("User-Agent", request_.UserAgent);
    if (request_.BasicAuthentication && !request_.Username.empty()) {
        std::string credentials = rtl::EncodeBase64(request_.Username + ":" + request_.Password);
        // The Base64 form needs masking of its own: it goes out in the header and does not contain
        // the password as plain text.
        masker.Add(credentials);
        headers.Add("Authorization: Basic " + credentials);
    }
    for (const auto& h : request_.CustomHeaders.Items()) {
        CheckHeader(h.Name, h.Value);
        // "Name;" makes libcurl send the header with an empty value.
        headers.Add(h.Value.empty() ? h.Name + ";" : h.Name + ": " + h.Value);
        if (EqualsNoCase(h.Name, "Content-Type")) hasContentType = true;
    }
    if (request_.Accept.empty() && !request_.CustomHeaders.Contains("Accept")) headers.Add("Accept:");
    if (hasBody && !hasContentType) headers.Add("Content-Type:");
    if (!request_.CustomHeaders.Contains("Expect")) headers.Add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     protocolVersion_ == "1.0" ? static_cast<long>(CURL_HTTP_VERSION_1_0)
                                               : static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, handleRedirects_ ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(redirectMaximum_));
    if (hasBody) {
        // libcurl does not copy the body, so it must last until Perform returns. The size is given
        // apart because the bytes may contain NULs. A null pointer would make libcurl ask a read
        // callback for the data, hence the empty string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data() ? body.data() : "");
        // POSTFIELDS makes the request a POST; for other methods, even a GET with a body, this
        // changes the word in the request line.
        if (upperMethod != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, upperMethod.c_str());
    } else if (upperMethod == "HEAD") {
        // Tells libcurl to expect no body; a HEAD sent as a custom method would make it wait for
        // the bytes announced by Content-Length.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (upperMethod != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, upperMethod.c_str());
    }
    ReplyCollector collector{&response_};
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &collector);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &collector);

    session.Log("Request " + upperMethod + " " + maskedUrl);
    CURLcode code = session.Perform();
    // The list is freed when this function returns, while the handle lives on.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    // The URL after redirections; the text belongs to libcurl. The response is completed before
    // the error tests, so it is filled in even when they throw.
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response_.Url = masker.Mask(effective);
    response_.ContentType = response_.RawHeaders.Value("Content-Type");
    response_.Location = masker.Mask(response_.RawHeaders.Value("Location"));
    if (code == CURLE_TOO_MANY_REDIRECTS) {
        std::string text = "Too many redirects (more than " + std::to_string(redirectMaximum_) + ")";
        throw ERedirectError(response_.ResponseText + " (" + text + "): " + upperMethod + " " + maskedUrl,
                             maskedUrl, response_.ResponseCode, response_.ResponseText, response_.Body);
    }
    if (code != CURLE_OK) session.Throw(code, maskedUrl, upperMethod);
    return response_;
}

// Sorts the reply by status: 2xx returns the body, 3xx throws ERedirectError, and any other
// status, 0 included, throws EIdHTTPProtocolException. Url and Location were masked by Execute, so
// they go into the messages as they are.
std::string TIdHTTP::Run(const std::string& method, const std::string& url, std::string_view body,
                         bool hasBody) {
    const TIdHTTPResponse& reply = Execute(method, url, body, hasBody);
    int status = reply.ResponseCode;
    if (status >= 200 && status < 300) return reply.Body;
    std::string where = ": " + method + " " + reply.Url;
    if (status >= 300 && status < 400) {
        std::string text = handleRedirects_ ? "Redirect without a target" : "Redirect not followed";
        if (!reply.Location.empty()) text += " to " + reply.Location;
        throw ERedirectError(reply.ResponseText + " (" + text + ")" + where, reply.Url, status,
                             reply.ResponseText, reply.Body);
    }
    throw EIdHTTPProtocolException(reply.ResponseText + where, reply.Url, status, reply.ResponseText,
                                   reply.Body);
}

std::string TIdHTTP::Get(const std::string& url) {
    return Run("GET", url, {}, false);
}
std::string TIdHTTP::Get(const std::string& url, std::string_view body) {
    return Run("GET", url, body, true);
}
std::string TIdHTTP::Post(const std::string& url, std::string_view body) {
    return Run("POST", url, body, true);
}
std::string TIdHTTP::Put(const std::string& url, std::string_view body) {
    return Run("PUT", url, body, true);
}
std::string TIdHTTP::Delete(const std::string& url) {
    return Run("DELETE", url, {}, false);
}

std::string TIdHTTP::PostForm(const std::string& url, const std::vector<std::string>& fields) {
    std::string body = FormEncode(fields);
    // The form type is lent to the request only when the caller set none, and taken back on
    // success and failure alike, so that a later Post does not inherit it.
    bool defaulted = request_.ContentType.empty();
    if (defaulted) request_.ContentType = "application/x-www-form-urlencoded";
    try {
        std::string reply = Run("POST", url, body, true);
        if (defaulted) request_.ContentType.clear();
        return reply;
    } catch (...) {
        if (defaulted) request_.ContentType.clear();
        throw;
    }
}

// Letters, digits and "*-._" stay, a blank becomes "+", and other bytes become "%XX": "a b&c"
// gives "a+b%26c".
std::string FormEncodeValue(std::string_view utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        // Unsigned, so that a byte such as 0xC3 splits into 12 and 3 and gives "%C3"; a negative
        // char would index outside the table.
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
            c == '-' || c == '.' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FormEncode(const std::vector<std::string>& fields) {
    std::string out;
    for (const auto& field : fields) {
        if (!out.empty()) out.push_back('&');
        // Only the first "=" separates name and value; later ones are encoded: "q=a=b" gives
        // "q=a%3Db". A field without "=" is sent as a bare name.
        std::size_t eq = field.find('=');
        if (eq == std::string::npos) {
            out += FormEncodeValue(field);
        } else {
            out += FormEncodeValue(std::string_view(field).substr(0, eq));
            out.push_back('=');
            out += FormEncodeValue(std::string_view(field).substr(eq + 1));
        }
    }
    return out;
}

// Uses the same encoder as the FTP paths; form bodies need FormEncodeValue instead, which writes a
// blank as "+".
std::string UrlEncode(std::string_view bytes) {
    return detail::PercentEncode(bytes);
}

} // namespace net
