/*
 * Plays a POP3 server over a list of messages in memory. Every connection runs Serve on its own
 * worker thread, which reads a command line, records it and answers, until QUIT, a failed read or
 * a failed handshake. A successful PASS copies the shared list into a snapshot local to the
 * connection; DELE marks numbers in it, and QUIT stores the unmarked messages back. The shared
 * list and the command record are guarded by mutex_.
 */
#include "net/Pop3Peer.h"

#include <set>

namespace netpeer {

Pop3Peer::Pop3Peer(std::string user, std::string password, std::vector<std::string> messages, Mode mode)
    : user_(std::move(user)), password_(std::move(password)), mode_(mode), messages_(std::move(messages)) {
    // Comes after the members are initialised, because a client may be served as soon as Start has
    // bound the port.
    Start([this](PeerConnection& c) { Serve(c); }, mode == Mode::ImplicitTls);
}

Pop3Peer::~Pop3Peer() {
    // Joins the workers while the members that Serve uses still exist; the base destructor would
    // run after they are gone.
    Stop();
}

// Returns a copy, safe to read while connections run; deletions show up here only after a client's
// QUIT.
std::vector<std::string> Pop3Peer::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> Pop3Peer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void Pop3Peer::Serve(PeerConnection& c) {
    auto say = [&](const std::string& line) { return c.Write(line + "\r\n"); };
    if (!say("+OK loopback POP3 test peer")) return;
    std::string user;
    bool loggedIn = false;
    std::set<std::size_t> deleted;
    std::vector<std::string> box;
    std::string line;
    // A connection ends after 1000 commands or when ReadLine's default time-out passes without a
    // line.
    for (int n = 0; n < 1000 && c.ReadLine(line); ++n) {
        {
            std::lock_guard lock(mutex_);
            // Recorded before it is examined, so refused and unknown commands appear too.
            commands_.push_back(line);
        }
        std::size_t sp = line.find(' ');
        std::string verb = line.substr(0, sp);
        for (char& ch : verb)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        // Returns the message number in arg, or 0 when it is not a number, out of range or already
        // deleted; 0 is free because numbering starts at 1.
        auto number = [&]() -> std::size_t {
            try {
                std::size_t k = std::stoul(arg);
                return k >= 1 && k <= box.size() && !deleted.count(k) ? k : 0;
            } catch (...) {
                return 0;
            }
        };
        if (verb == "CAPA") {
            say("+OK");
            say("USER");
            if (mode_ == Mode::StartTls && !c.IsTls()) say("STLS");
            say(".");
        } else if (verb == "STLS") {
            if (mode_ != Mode::StartTls || c.IsTls()) {
                say("-ERR STLS not available");
                continue;
            }
            // This reply has to leave in plain text, since the client begins its handshake after
            // reading it.
            say("+OK Begin TLS negotiation");
            if (!c.StartTls()) return;
        } else if (verb == "USER") {
            user = arg;
            say("+OK");
        } else if (verb == "PASS") {
            if (user == user_ && arg == password_) {
                loggedIn = true;
                loggedInOverTls_ = c.IsTls();
                std::lock_guard lock(mutex_);
                // Numbers refer to this snapshot, so a change by another connection does not shift
                // them.
                box = messages_;
                say("+OK logged in");
            } else {
                say("-ERR invalid login");
            }
        } else if (verb == "QUIT") {
            // A connection that ends without QUIT leaves the shared list as it was.
            if (loggedIn) {
                std::lock_guard lock(mutex_);
                std::vector<std::string> kept;
                for (std::size_t k = 1; k <= box.size(); ++k)
                    if (!deleted.count(k)) kept.push_back(box[k - 1]);
                messages_ = kept;
            }
            say("+OK bye");
            return;
        } else if (!loggedIn) {
            // The order of the branches is the access rule: commands tested above work before
            // login, those below need it.
            say("-ERR not logged in");
        } else if (verb == "NOOP") {
            say("+OK");
        } else if (verb == "STAT") {
            say("+OK " + std::to_string(box.size() - deleted.size()) + " 0");
        } else if (verb == "LIST") {
            if (!arg.empty()) {
                std::size_t k = number();
                if (k)
                    say("+OK " + std::to_string(k) + " " + std::to_string(box[k - 1].size()));
                else
                    say("-ERR no such message");
                continue;
            }
            say("+OK");
            // Deleted messages leave gaps: with 2 of 3 deleted, the list shows 1 and 3.
            for (std::size_t k = 1; k <= box.size(); ++k)
                if (!deleted.count(k)) say(std::to_string(k) + " " + std::to_string(box[k - 1].size()));
            say(".");
        } else if (verb == "RETR") {
            std::size_t k = number();
            if (!k) {
                say("-ERR no such message");
                continue;
            }
            say("+OK");
            std::string out;
            const std::string& m = box[k - 1];
            std::size_t i = 0;
            while (i < m.size()) {
                std::size_t nl = m.find("\r\n", i);
                std::string l = m.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
                // A leading dot is doubled so that the client does not take the line for the end
                // of the reply: "a\r\n.b" goes out as "a\r\n..b\r\n" and then the lone dot.
                if (!l.empty() && l[0] == '.') l = "." + l;
                out += l + "\r\n";
                // A last line without CR LF has just been given one; a message that ends in CR LF
                // leaves through the loop condition, with no extra blank line.
                if (nl == std::string::npos) break;
                i = nl + 2;
            }
            c.Write(out + ".\r\n");
        } else if (verb == "DELE") {
            std::size_t k = number();
            if (!k) {
                say("-ERR no such message");
                continue;
            }
            deleted.insert(k);
            say("+OK deleted");
        } else {
            say("-ERR unknown command");
        }
    }
}

} // namespace netpeer
