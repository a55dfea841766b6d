#pragma once
// A loopback POP3 server for tests: one mailbox with USER/PASS login, LIST, RETR, DELE, NOOP, QUIT.
// Deletions take effect at QUIT. TLS: STLS (STARTTLS) or implicit, with the test certificate.

#include "net/LoopbackServer.h"

#include <string>
#include <vector>

namespace netpeer {

class Pop3Peer : public LoopbackServer {
public:
    enum class Mode { Plain, StartTls, ImplicitTls };

    Pop3Peer(std::string user, std::string password, std::vector<std::string> messages,
             Mode mode = Mode::Plain);
    ~Pop3Peer() override;

    // The messages still in the mailbox.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Commands() const;
    // Whether the last login happened over TLS.
    bool LoggedInOverTls() const { return loggedInOverTls_; }

private:
    void Serve(PeerConnection& connection);

    std::string user_;
    std::string password_;
    Mode mode_;
    std::atomic<bool> loggedInOverTls_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::vector<std::string> commands_;
};

} // namespace netpeer
