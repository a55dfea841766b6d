#pragma once
// The HTTP(S) client: requests with headers in the order the caller sets them, bodies as bytes, redirects
// followed or refused, connect and read time-outs, TLS with certificate verification on by default.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

namespace detail {
class CurlSession;
}

struct THeader {
    std::string Name;
    std::string Value;
};

// Header lines in the order they were added; names compare without regard to case.
class THeaderList {
public:
    void Clear() { items_.clear(); }
    // Appends a line, even when one of that name exists.
    void AddValue(std::string name, std::string value);
    // Replaces the value of the first line of that name, or appends one.
    void SetValue(const std::string& name, std::string value);
    void Remove(const std::string& name);
    bool Contains(const std::string& name) const;
    // The value of the first line of that name; empty when there is none.
    std::string Value(const std::string& name) const;
    std::size_t Count() const { return items_.size(); }
    const std::vector<THeader>& Items() const { return items_; }

private:
    std::vector<THeader> items_;
};

// The request's standard headers. The Host line always comes first (the URL's host, or Host, or a custom
// "Host" header). The others are sent in this order when not empty: Connection, Content-Type, Accept,
// Accept-Charset, Accept-Encoding, Accept-Language, Referer, User-Agent, Authorization (Basic, when
// BasicAuthentication is on); then the custom headers in the order they were added; Content-Length last.
class TIdHTTPRequest {
public:
    TIdHTTPRequest() { Clear(); }
    // Back to the defaults: Accept "text/html, */*", User-Agent "Mozilla/3.0 (compatible; Indy Library)",
    // every other header empty, Basic authentication off, no custom headers.
    void Clear();

    std::string ContentType;
    std::string Accept;
    std::string AcceptCharset;
    std::string AcceptEncoding;
    std::string AcceptLanguage;
    std::string UserAgent;
    std::string Host;
    std::string Connection;
    std::string Referer;
    bool BasicAuthentication = false;
    std::string Username;
    std::string Password;
    THeaderList CustomHeaders;
};

class TIdHTTPResponse {
public:
    int ResponseCode = 0;
    // The status line as received, e.g. "HTTP/1.1 200 OK".
    std::string ResponseText;
    // The reason phrase alone, e.g. "OK".
    std::string Reason;
    THeaderList RawHeaders;
    std::string ContentType;
    std::string Location;
    // The body bytes as received.
    std::string Body;
    // The URL that gave this reply (after redirects), credentials masked.
    std::string Url;
};

class TIdHTTP {
public:
    static constexpr int kDefaultConnectTimeout = 15000; // ms
    static constexpr int kDefaultReadTimeout = 60000;    // ms

    TIdHTTP();
    ~TIdHTTP();
    TIdHTTP(const TIdHTTP&) = delete;
    TIdHTTP& operator=(const TIdHTTP&) = delete;

    TIdHTTPRequest& Request() { return request_; }
    const TIdHTTPResponse& Response() const { return response_; }
    int ResponseCode() const { return response_.ResponseCode; }
    const std::string& ResponseText() const { return response_.ResponseText; }

    // Redirections: followed when on (at most RedirectMaximum in a row), otherwise a 3xx reply fails with
    // ERedirectError. Off by default.
    bool HandleRedirects() const { return handleRedirects_; }
    void SetHandleRedirects(bool value) { handleRedirects_ = value; }
    int RedirectMaximum() const { return redirectMaximum_; }
    void SetRedirectMaximum(int value) { redirectMaximum_ = value; }

    // Milliseconds; zero or less restores the default. Every request has both limits.
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int ms) { connectTimeout_ = ms > 0 ? ms : kDefaultConnectTimeout; }
    // The longest silence of the peer once connected.
    int ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(int ms) { readTimeout_ = ms > 0 ? ms : kDefaultReadTimeout; }

    // TLS: the peer's certificate is verified against the system's authorities (or CaFile) unless the
    // installation explicitly trusts any certificate of this peer (self-signed peers).
    bool VerifyPeer() const { return verifyPeer_; }
    void SetVerifyPeer(bool value) { verifyPeer_ = value; }
    const std::string& CaFile() const { return caFile_; }
    void SetCaFile(std::string path) { caFile_ = std::move(path); }

    // "1.1" (default) or "1.0".
    const std::string& ProtocolVersion() const { return protocolVersion_; }
    void SetProtocolVersion(std::string value) { protocolVersion_ = std::move(value); }

    // The requests. Each returns the reply body of a 2xx reply and throws EIdHTTPProtocolException (with the
    // status and the body) for any other status, ERedirectError for a redirection not completed, and
    // ENetError (EIdConnectTimeout, EIdReadTimeout, ETlsError) when no reply arrives.
    std::string Get(const std::string& url);
    // A GET that carries a body.
    std::string Get(const std::string& url, std::string_view body);
    std::string Post(const std::string& url, std::string_view body);
    // An HTML form: lines "name=value" encoded by FormEncode; Content-Type
    // "application/x-www-form-urlencoded" unless the request names another.
    std::string PostForm(const std::string& url, const std::vector<std::string>& fields);
    std::string Put(const std::string& url, std::string_view body);
    std::string Delete(const std::string& url);

    // Sends any request and returns its reply whatever the status; network failures still throw.
    const TIdHTTPResponse& Execute(const std::string& method, const std::string& url, std::string_view body,
                                   bool hasBody);

    // Log lines of the conversation (headers only, secrets masked).
    std::function<void(const std::string&)> OnLog;
    // A further secret to mask in log lines and error messages (the credentials and the Authorization
    // values of the request are masked anyway).
    void AddSecret(std::string_view secret);

private:
    std::string Run(const std::string& method, const std::string& url, std::string_view body, bool hasBody);

    TIdHTTPRequest request_;
    TIdHTTPResponse response_;
    std::unique_ptr<detail::CurlSession> session_;
    std::vector<std::string> secrets_;
    bool handleRedirects_ = false;
    int redirectMaximum_ = 15;
    int connectTimeout_ = kDefaultConnectTimeout;
    int readTimeout_ = kDefaultReadTimeout;
    bool verifyPeer_ = true;
    std::string caFile_;
    std::string protocolVersion_ = "1.1";
};

// The gateways' form encoding of one value: UTF-8 bytes with percent escapes, a blank as "+", letters,
// digits and "*", "-", ".", "_" as they are.
std::string FormEncodeValue(std::string_view utf8);
// Lines "name=value" joined with "&"; names and values encoded by FormEncodeValue.
std::string FormEncode(const std::vector<std::string>& fields);

// Percent-encoding of a URL component (query values): letters, digits and "-", ".", "_", "~" as they
// are, every other byte as %XX.
std::string UrlEncode(std::string_view bytes);

} // namespace net
