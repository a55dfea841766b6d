#pragma once
// A loopback SMTP server for tests: records the conversation and every message (envelope and data).
// Plain, implicit TLS or STARTTLS; AUTH PLAIN and AUTH LOGIN against one configured user.

#include "net/LoopbackServer.h"

#include <condition_variable>
#include <string>
#include <vector>

namespace netpeer {

struct SmtpMessage {
    std::string MailFrom;                // the address inside MAIL FROM:<...>
    std::vector<std::string> Recipients; // the addresses of RCPT TO:<...>
    std::string Data;                    // the message as received, dot-stuffing removed
    std::string AuthUser;                // who logged in (empty: nobody)
    bool Tls = false;
};

class SmtpPeer : public LoopbackServer {
public:
    enum class Mode { Plain, ImplicitTls, StartTls };

    // With a user name, mail is accepted only after a successful AUTH.
    explicit SmtpPeer(Mode mode = Mode::Plain, std::string user = {}, std::string password = {});
    ~SmtpPeer() override;

    std::vector<SmtpMessage> Messages() const;
    // For clients that run on another thread: waits until count messages have arrived (true) or
    // timeoutMs has passed (false).
    bool WaitForMessages(std::size_t count, int timeoutMs = 10000) const;
    // Every line, "C: " from the client and "S: " from the server, AUTH secrets as received.
    std::vector<std::string> Conversation() const;
    // Replies with this code to RCPT TO for this address (e.g. 550).
    void RejectRecipient(std::string address, int code = 550);

private:
    void Serve(PeerConnection& connection);
    void Note(std::string line);

    Mode mode_;
    std::string user_;
    std::string password_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<SmtpMessage> messages_;
    std::vector<std::string> conversation_;
    std::vector<std::pair<std::string, int>> rejected_;
};

} // namespace netpeer
