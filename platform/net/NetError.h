#pragma once
// Errors of the network clients. Every message names the peer by its URL with the credentials masked.

#include "rtl/Exception.h"

#include <string>

namespace net {

// A network operation that failed: the connection, the name look-up, the transfer, the protocol.
class ENetError : public rtl::Exception {
public:
    ENetError(std::string message, std::string url = {});
    ~ENetError() override;
    // The URL of the peer, credentials and tokens masked.
    const std::string& Url() const noexcept { return url_; }

private:
    std::string url_;
};

// The peer could not be reached within the connect time-out.
class EIdConnectTimeout : public ENetError {
public:
    using ENetError::ENetError;
};

// The peer went silent for longer than the read time-out.
class EIdReadTimeout : public ENetError {
public:
    using ENetError::ENetError;
};

// The TLS handshake failed or the peer's certificate was not trusted.
class ETlsError : public ENetError {
public:
    using ENetError::ENetError;
};

// The peer refused the user name or the password.
class EAuthenticationError : public ENetError {
public:
    using ENetError::ENetError;
};

// An HTTP reply that is not a success: its status code, the full status line and the reply body.
class EIdHTTPProtocolException : public ENetError {
public:
    EIdHTTPProtocolException(std::string message, std::string url, int errorCode, std::string responseText,
                             std::string errorMessage);
    ~EIdHTTPProtocolException() override;
    int ErrorCode() const noexcept { return errorCode_; }
    // The status line as received, e.g. "HTTP/1.1 500 Internal Server Error".
    const std::string& ResponseText() const noexcept { return responseText_; }
    // The body of the error reply, as bytes.
    const std::string& ErrorMessage() const noexcept { return errorMessage_; }

private:
    int errorCode_;
    std::string responseText_;
    std::string errorMessage_;
};

// A redirection (3xx) that was not completed: not followed, without a target, or too many in a row.
class ERedirectError : public EIdHTTPProtocolException {
public:
    using EIdHTTPProtocolException::EIdHTTPProtocolException;
};

// A reply of an SMTP, POP3 or FTP peer that refused a command: its reply code (0 when none was read).
class EReplyError : public ENetError {
public:
    EReplyError(std::string message, std::string url, int replyCode);
    int ReplyCode() const noexcept { return replyCode_; }

private:
    int replyCode_;
};

} // namespace net
