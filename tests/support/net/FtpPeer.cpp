/*
 * Serves one FTP control connection at a time per Serve call, reading a command line, recording it
 * and answering it against files and directories held in maps. Login state, current directory and
 * the passive listener are locals of Serve and so belong to one connection, while the tree and the
 * command log are shared with the test thread under mutex_. A transfer needs a login, then PASV,
 * then STOR, RETR, LIST or NLST, and each transfer uses up its listener. The public methods lock
 * mutex_ themselves, so they must not be called while it is held.
 */
#include "net/FtpPeer.h"

#include <strings.h>

namespace netpeer {

namespace {
std::string FtpUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}
} // namespace

FtpPeer::FtpPeer(std::string user, std::string password, Mode mode)
    : user_(std::move(user)), password_(std::move(password)), mode_(mode) {
    // Only implicit mode starts with TLS; explicit mode begins in plain text and switches when
    // AUTH arrives.
    Start([this](PeerConnection& c) { Serve(c); }, mode == Mode::ImplicitTls);
}

FtpPeer::~FtpPeer() {
    // Stops the server while the maps and the mutex that Serve uses still exist, since members are
    // destroyed after this body.
    Stop();
}

void FtpPeer::PutFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
}

bool FtpPeer::HasFile(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return files_.count(path) > 0;
}

std::string FtpPeer::File(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    // A missing file and an empty one both give an empty string; HasFile tells them apart.
    return it == files_.end() ? std::string() : it->second;
}

bool FtpPeer::HasDirectory(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return dirs_.count(path) > 0;
}

void FtpPeer::AddDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    dirs_.insert(path);
}

std::vector<std::string> FtpPeer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

// An absolute, normalised path; names never leave the in-memory tree.
std::string FtpPeer::Resolve(const std::string& cwd, const std::string& name) const {
    std::vector<std::string> parts;
    // With cwd "/a/b" and name "../c" the text is "/a/b/../c"; b is pushed, then popped by "..",
    // and the result is "/a/c". From the root the text starts with "//", and the empty segment is
    // dropped.
    std::string full = !name.empty() && name[0] == '/' ? name : cwd + "/" + name;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t slash = full.find('/', i);
        if (slash == std::string::npos) slash = full.size();
        std::string seg = full.substr(i, slash - i);
        if (seg == "..") {
            // At the root ".." has nothing to remove and the path stays "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

void FtpPeer::Serve(PeerConnection& c) {
    auto say = [&](const std::string& line) { return c.Write(line + "\r\n"); };
    if (!say("220 loopback FTP test peer")) return;
    std::string cwd = "/";
    std::string user;
    bool loggedIn = false;
    bool protectData = mode_ == Mode::ImplicitTls;
    std::unique_ptr<DataListener> passive;
    std::string line;
    // The bound ends a session after 2000 commands even if the client keeps sending.
    for (int n = 0; n < 2000 && c.ReadLine(line); ++n) {
        {
            // The lock covers just the log entry, because the commands below call methods that
            // take mutex_ again.
            std::lock_guard lock(mutex_);
            commands_.push_back(line);
        }
        std::size_t sp = line.find(' ');
        std::string verb = FtpUpper(line.substr(0, sp));
        std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        if (verb == "AUTH") {
            if (mode_ != Mode::ExplicitTls || c.IsTls()) {
                say("502 AUTH not available");
                continue;
            }
            say("234 Proceed with negotiation");
            // The 234 reply has to leave in plain text before the handshake starts, as the client
            // waits for it.
            if (!c.StartTls()) return;
            continue;
        }
        if (verb == "PBSZ") {
            say("200 PBSZ=0");
            continue;
        }
        if (verb == "PROT") {
            // Takes effect on later data connections; an argument other than P turns protection
            // off.
            protectData = FtpUpper(arg) == "P";
            say("200 Protection level set");
            continue;
        }
        if (verb == "USER") {
            user = arg;
            say("331 Password required");
            continue;
        }
        if (verb == "PASS") {
            // An empty password_ accepts whatever password the client sends, as an anonymous login
            // needs.
            if (user == user_ && (password_.empty() || arg == password_)) {
                loggedIn = true;
                say("230 Logged in");
            } else {
                say("530 Login incorrect");
            }
            continue;
        }
        if (verb == "QUIT") {
            say("221 Goodbye");
            return;
        }
        // The commands handled above work before login; those below are refused until PASS has
        // succeeded.
        if (!loggedIn) {
            say("530 Please login with USER and PASS");
            continue;
        }
        if (verb == "SYST") {
            say("215 UNIX Type: L8");
        } else if (verb == "PWD") {
            say("257 \"" + cwd + "\" is the current directory");
        } else if (verb == "CWD") {
            std::string target = Resolve(cwd, arg);
            if (HasDirectory(target)) {
                cwd = target;
                say("250 Directory changed");
            } else {
                say("550 No such directory");
            }
        } else if (verb == "CDUP") {
            cwd = Resolve(cwd, "..");
            say("250 Directory changed");
        } else if (verb == "TYPE") {
            say("200 Type set");
        } else if (verb == "NOOP") {
            say("200 Ok");
        } else if (verb == "FEAT") {
            say("211 No features");
        } else if (verb == "PASV") {
            // A repeated PASV replaces the earlier listener, so the client must use the port from
            // the latest reply.
            passive = std::make_unique<DataListener>();
            int port = passive->Port();
            // The port travels as two bytes, high one first: 50000 is sent as 195,80 because 195 *
            // 256 + 80 = 50000.
            say("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                std::to_string(port % 256) + ")");
        } else if (verb == "EPSV" || verb == "PORT" || verb == "EPRT") {
            say("502 Only PASV is supported");
        } else if (verb == "SIZE") {
            std::string path = Resolve(cwd, arg);
            if (HasFile(path))
                say("213 " + std::to_string(File(path).size()));
            else
                say("550 No such file");
        } else if (verb == "MKD") {
            std::string path = Resolve(cwd, arg);
            if (HasDirectory(path) || HasFile(path)) {
                say("550 Already exists");
            } else {
                AddDirectory(path);
                say("257 \"" + path + "\" created");
            }
        } else if (verb == "DELE") {
            std::string path = Resolve(cwd, arg);
            // Lookup and removal happen in one erase under one lock; HasFile here would lock
            // mutex_ a second time.
            std::lock_guard lock(mutex_);
            if (files_.erase(path))
                say("250 Deleted");
            else
                say("550 No such file");
        } else if (verb == "STOR" || verb == "RETR" || verb == "LIST" || verb == "NLST") {
            if (!passive) {
                say("425 Use PASV first");
                continue;
            }
            std::string path = Resolve(cwd, arg);
            // Checked before the 150 reply, so the client gets a plain refusal rather than an
            // empty download.
            if (verb == "RETR" && !HasFile(path)) {
                say("550 No such file");
                passive.reset();
                continue;
            }
            say("150 Opening data connection");
            auto data = passive->Accept(Stopping());
            // The listener serves a single transfer; the next one gets 425 until the client sends
            // PASV again.
            passive.reset();
            if (!data) {
                say("425 No data connection");
                continue;
            }
            if (protectData) {
                if (!data->StartTls()) {
                    say("425 TLS failed on the data connection");
                    continue;
                }
                // Counted after the handshake has succeeded, so failed attempts do not show in
                // TlsDataConnections.
                ++tlsData_;
            }
            if (verb == "STOR") {
                std::string bytes = data->ReadAll();
                // Stored before the 226 reply, so a client that has seen the reply can rely on
                // HasFile and File.
                PutFile(path, std::move(bytes));
            } else if (verb == "RETR") {
                if (downloadDelayMs_ > 0) data->Pause(downloadDelayMs_);
                // The peer may have been stopped during the pause; the session then ends without
                // sending data.
                if (Stopping().load()) return;
                data->Write(File(path));
            } else {
                std::string listing;
                // An argument that starts with '-' is taken as listing options, so "LIST -la"
                // shows the current directory.
                std::string dir = arg.empty() || arg[0] == '-' ? cwd : path;
                // The trailing slash keeps "/ab/x" out of a listing of "/a"; the root already ends
                // in one.
                std::string prefix = dir == "/" ? "/" : dir + "/";
                // Held until the listing has been written, so both loops see the same state of the
                // tree.
                std::lock_guard lock(mutex_);
                // Lists direct children only: under "/a/" the file "/a/x" matches, while "/a/b/y"
                // has a further slash and is left out.
                for (const auto& [p, bytes] : files_)
                    if (p.rfind(prefix, 0) == 0 && p.find('/', prefix.size()) == std::string::npos) {
                        std::string name = p.substr(prefix.size());
                        listing += verb == "NLST" ? name + "\r\n"
                                                  : "-rw-r--r-- 1 ftp ftp " + std::to_string(bytes.size()) +
                                                        " Jan 01 00:00 " + name + "\r\n";
                    }
                // The root starts with its own prefix "/", so without the d != dir test it would
                // be listed with an empty name.
                for (const auto& d : dirs_)
                    if (d != dir && d.rfind(prefix, 0) == 0 &&
                        d.find('/', prefix.size()) == std::string::npos) {
                        std::string name = d.substr(prefix.size());
                        listing += verb == "NLST" ? name + "\r\n"
                                                  : "drwxr-xr-x 1 ftp ftp 0 Jan 01 00:00 " + name + "\r\n";
                    }
                data->Write(listing);
            }
            // Closing the data connection marks the end of a download or listing for the client,
            // so it comes before the 226.
            data->Close();
            say("226 Transfer complete");
        } else {
            say("502 Command not implemented");
        }
    }
}

} // namespace netpeer
