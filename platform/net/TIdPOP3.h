#pragma once
// The POP3 client: list, retrieve and delete messages. Deletions take effect when the session ends
// (Disconnect sends QUIT), as POP3 defines.

#include "net/TIdUseTLS.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

namespace detail {
class CurlSession;
}

struct TIdPOP3Item {
    int Number = 0;
    long long Size = 0;
};

class TIdPOP3 {
public:
    TIdPOP3();
    ~TIdPOP3();
    TIdPOP3(const TIdPOP3&) = delete;
    TIdPOP3& operator=(const TIdPOP3&) = delete;
    TIdPOP3(TIdPOP3&&) noexcept;
    TIdPOP3& operator=(TIdPOP3&&) noexcept;

    std::string Host;
    int Port = 110;
    std::string Username;
    std::string Password;
    TIdUseTLS UseTLS = TIdUseTLS::utNoTLSSupport;
    bool VerifyPeer = true;
    std::string CaFile;
    int ConnectTimeout = 15000; // ms
    int ReadTimeout = 60000;    // ms

    void Connect();
    bool Connected() const { return connected_; }
    // Ends the session with QUIT: messages marked for deletion are deleted now.
    void Disconnect();

    // The number of messages in the mailbox.
    int CheckMessages();
    std::vector<TIdPOP3Item> List();
    // The whole message (headers and body) as bytes, numbered from 1.
    std::string Retrieve(int number);
    // Marks a message for deletion.
    void Delete(int number);

    std::function<void(const std::string&)> OnLog;

private:
    std::string Url(int number) const;
    void Prepare(const std::string& url);
    void Run(const std::string& what, const std::string& url);

    std::unique_ptr<detail::CurlSession> session_;
    bool connected_ = false;
};

} // namespace net
