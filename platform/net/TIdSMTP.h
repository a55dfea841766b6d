#pragma once
// The SMTP client: plain, implicit TLS or STARTTLS, user-and-password authentication, one message per
// send with its envelope (the sender and every To, Cc and Bcc address).

#include "net/TIdUseTLS.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

namespace detail {
class CurlSession;
}
class TIdMessage;

enum class TIdSMTPAuthenticationType { satNone, satDefault };

// One reply of the server: its code and its text.
struct TIdSMTPReply {
    int Code = 0;
    std::string Text;
};

class TIdSMTP {
public:
    TIdSMTP();
    ~TIdSMTP();
    TIdSMTP(const TIdSMTP&) = delete;
    TIdSMTP& operator=(const TIdSMTP&) = delete;
    TIdSMTP(TIdSMTP&&) noexcept;
    TIdSMTP& operator=(TIdSMTP&&) noexcept;

    std::string Host;
    int Port = 25;
    std::string Username;
    std::string Password;
    TIdSMTPAuthenticationType AuthType = TIdSMTPAuthenticationType::satDefault;
    TIdUseTLS UseTLS = TIdUseTLS::utNoTLSSupport;
    // TLS: the server's certificate is verified unless the installation explicitly trusts it.
    bool VerifyPeer = true;
    std::string CaFile;
    // The name given in EHLO; empty: "localhost".
    std::string HeloName;
    int ConnectTimeout = 15000; // ms
    int ReadTimeout = 60000;    // ms

    // Opens a connection, negotiates TLS and logs in, to report a wrong host, certificate or password
    // before a message is built; the message itself goes over a connection of its own.
    void Connect();
    bool Connected() const { return connected_; }
    // Sends one message. Throws EAuthenticationError, ETlsError, EReplyError (with the refusing reply's
    // code) or ENetError.
    void Send(const TIdMessage& message);
    void Disconnect();

    // The replies of the server during the last operation, in order (the greeting, EHLO, AUTH, MAIL,
    // RCPT, DATA, the final reply).
    const std::vector<TIdSMTPReply>& Replies() const { return replies_; }
    // The last reply's code (250 after an accepted message).
    int LastReplyCode() const { return replies_.empty() ? 0 : replies_.back().Code; }

    // Log lines of the conversation, secrets masked.
    std::function<void(const std::string&)> OnLog;

private:
    void PrepareSession(bool connectOnly);
    std::string Url() const;
    void CollectReplies();

    std::unique_ptr<detail::CurlSession> session_;
    std::vector<TIdSMTPReply> replies_;
    bool connected_ = false;
};

} // namespace net
