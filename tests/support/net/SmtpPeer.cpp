/*
 * Plays the server side of an SMTP session and keeps what the client sent for a test to inspect.
 * The constructor passes Serve to the base class as the connection handler; Serve answers commands
 * one by one, logs them through Note and appends each finished message to messages_. Tests read
 * copies through Messages and Conversation, or block in WaitForMessages until Serve signals
 * arrived_. mutex_ guards the messages, the conversation and the rejected addresses. A mail
 * transaction builds up in the local variable current: MAIL resets it, RCPT adds to it, DATA
 * stores it.
 */
#include "net/SmtpPeer.h"

#include "net/MimeReader.h"

#include <chrono>
#include <strings.h>

namespace netpeer {

namespace {
// Changes ASCII letters only, whatever the locale: 'a' (97) becomes 'A' (65), and other bytes pass
// through.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The search for close starts at open, so an earlier close is ignored. In "MAIL FROM:<a@b>" a is
// 10 and b is 14, which gives the 3 characters "a@b". A missing delimiter gives an empty string,
// just as "<>" does.
std::string Between(const std::string& line, char open, char close) {
    std::size_t a = line.find(open), b = line.find(close, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return {};
    return line.substr(a + 1, b - a - 1);
}
} // namespace

SmtpPeer::SmtpPeer(Mode mode, std::string user, std::string password)
    : mode_(mode), user_(std::move(user)), password_(std::move(password)) {
    // Runs in the body, when all members are constructed, because the handler uses them. StartTls
    // passes false here: its connections begin in plain text and switch inside Serve.
    Start([this](PeerConnection& c) { Serve(c); }, mode == Mode::ImplicitTls);
}

SmtpPeer::~SmtpPeer() {
    // Called here because the handler uses members of this class, which are destroyed before the
    // base class destructor runs.
    Stop();
}

std::vector<SmtpMessage> SmtpPeer::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

bool SmtpPeer::WaitForMessages(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before the first wait, so messages that are already there count, and
    // a spurious wakeup does not end the wait.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return messages_.size() >= count; });
}

std::vector<std::string> SmtpPeer::Conversation() const {
    std::lock_guard lock(mutex_);
    return conversation_;
}

void SmtpPeer::RejectRecipient(std::string address, int code) {
    std::lock_guard lock(mutex_);
    rejected_.push_back({std::move(address), code});
}

void SmtpPeer::Note(std::string line) {
    std::lock_guard lock(mutex_);
    conversation_.push_back(std::move(line));
}

void SmtpPeer::Serve(PeerConnection& c) {
    auto say = [&](const std::string& line) {
        // Noted before it is sent, so a client that has seen a reply finds it in Conversation().
        Note("S: " + line);
        return c.Write(line + "\r\n");
    };
    auto read = [&](std::string& line) {
        if (!c.ReadLine(line)) return false;
        Note("C: " + line);
        return true;
    };
    if (!say("220 127.0.0.1 ESMTP loopback test peer")) return;
    SmtpMessage current;
    std::string authUser;
    // With no user configured the session counts as logged in from the start.
    bool authed = user_.empty();
    std::string line;
    // Limits a session to 1000 commands; lines read inside AUTH and DATA are not counted.
    for (int n = 0; n < 1000 && read(line); ++n) {
        std::string verb = Upper(line.substr(0, line.find(' ')));
        if (verb == "EHLO" || verb == "HELO") {
            if (verb == "HELO") {
                say("250 127.0.0.1");
                continue;
            }
            // Without an argument the start is line.size(), which gives an empty name; npos + 1
            // would wrap to 0 and echo the whole line.
            say("250-127.0.0.1 greets " +
                line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1));
            if (mode_ == Mode::StartTls && !c.IsTls()) say("250-STARTTLS");
            say("250-SIZE 52428800");
            say("250-8BITMIME");
            say("250 AUTH PLAIN LOGIN");
        } else if (verb == "STARTTLS") {
            if (mode_ != Mode::StartTls || c.IsTls()) {
                say("502 5.5.1 STARTTLS not available");
                continue;
            }
            // This reply has to leave in plain text, since the client starts its handshake only
            // after reading it.
            say("220 2.0.0 Ready to start TLS");
            if (!c.StartTls()) return;
        } else if (verb == "AUTH") {
            std::string rest = line.size() > 5 ? line.substr(5) : std::string();
            std::string mech = Upper(rest.substr(0, rest.find(' ')));
            std::string user, password;
            if (mech == "PLAIN") {
                std::string initial =
                    rest.find(' ') != std::string::npos ? rest.substr(rest.find(' ') + 1) : "";
                if (initial.empty()) {
                    say("334 ");
                    if (!read(initial)) return;
                }
                std::string plain = DecodeBase64(initial);
                // The decoded text is an identity, the user and the password, separated by NUL
                // bytes. For "\0bob\0pw" z1 is 0 and z2 is 4, so user is "bob" and password is
                // "pw". With fewer than two NULs both stay empty and the login is refused.
                std::size_t z1 = plain.find('\0');
                std::size_t z2 = z1 == std::string::npos ? std::string::npos : plain.find('\0', z1 + 1);
                if (z2 != std::string::npos) {
                    user = plain.substr(z1 + 1, z2 - z1 - 1);
                    password = plain.substr(z2 + 1);
                }
            } else if (mech == "LOGIN") {
                std::string u = rest.find(' ') != std::string::npos ? rest.substr(rest.find(' ') + 1) : "";
                if (u.empty()) {
                    say("334 VXNlcm5hbWU6");
                    if (!read(u)) return;
                }
                say("334 UGFzc3dvcmQ6");
                std::string p;
                if (!read(p)) return;
                user = DecodeBase64(u);
                password = DecodeBase64(p);
            } else {
                say("504 5.5.4 Unrecognized authentication type");
                continue;
            }
            if (!user_.empty() && user == user_ && password == password_) {
                authed = true;
                authUser = user;
                say("235 2.7.0 Authentication successful");
            } else {
                say("535 5.7.8 Authentication credentials invalid");
            }
        } else if (verb == "MAIL") {
            if (!authed) {
                say("530 5.7.0 Authentication required");
                continue;
            }
            current = SmtpMessage{};
            current.MailFrom = Between(line, '<', '>');
            say("250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            std::string address = Between(line, '<', '>');
            int code = 0;
            {
                // The lock covers the lookup only: say() locks mutex_ again through Note, and
                // std::mutex is not recursive. If an address was added twice, the later code wins.
                std::lock_guard lock(mutex_);
                for (const auto& [a, c2] : rejected_)
                    if (strcasecmp(a.c_str(), address.c_str()) == 0) code = c2;
            }
            if (code) {
                say(std::to_string(code) + " 5.1.1 Recipient address rejected");
                continue;
            }
            current.Recipients.push_back(address);
            say("250 2.1.5 Ok");
        } else if (verb == "DATA") {
            if (current.Recipients.empty()) {
                say("554 5.5.1 No valid recipients");
                continue;
            }
            say("354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            bool ended = false;
            for (int k = 0; k < 1000000; ++k) {
                // Bypasses read(), so the conversation gets one line with the size instead of the
                // whole body.
                if (!c.ReadLine(line)) return;
                if (line == ".") {
                    ended = true;
                    break;
                }
                // Undoes dot-stuffing: "..a" becomes ".a". The lone "." that ends the data was
                // handled above.
                if (!line.empty() && line[0] == '.') line.erase(0, 1);
                data += line + "\r\n";
            }
            if (!ended) return;
            Note("C: <message of " + std::to_string(data.size()) + " bytes>");
            current.Data = std::move(data);
            current.AuthUser = authUser;
            current.Tls = c.IsTls();
            {
                // Stored before the 250 reply goes out, so a client that has its reply finds the
                // message in Messages(). The block releases mutex_ before say() needs it.
                std::lock_guard lock(mutex_);
                messages_.push_back(current);
            }
            arrived_.notify_all();
            say("250 2.0.0 Ok: queued");
        } else if (verb == "RSET") {
            current = SmtpMessage{};
            say("250 2.0.0 Ok");
        } else if (verb == "NOOP") {
            say("250 2.0.0 Ok");
        } else if (verb == "QUIT") {
            say("221 2.0.0 Bye");
            return;
        } else {
            say("502 5.5.2 Command not recognized");
        }
    }
}

} // namespace netpeer
