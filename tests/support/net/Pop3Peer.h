#pragma once
// A loopback POP3 server for tests: one mailbox with USER/PASS login, LIST, RETR, DELE, NOOP, QUIT.
// Deletions take effect at QUIT.

#include "net/LoopbackServer.h"

#include <string>
#include <vector>

namespace netpeer {

class Pop3Peer : public LoopbackServer {
public:
    Pop3Peer(std::string user, std::string password, std::vector<std::string> messages);
    ~Pop3Peer() override;

    // The messages still in the mailbox.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Commands() const;

private:
    void Serve(PeerConnection& connection);

    std::string user_;
    std::string password_;
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::vector<std::string> commands_;
};

} // namespace netpeer
