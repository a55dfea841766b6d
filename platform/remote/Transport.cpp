/*
 * Carries length-prefixed frames over TCP or Unix sockets, with TLS on top when asked.
 * Listener::Accept and Connect make a SocketStream; StartTls and StartTlsOver wrap one in a
 * TlsStream, and ReadFrame and WriteFrame work on either kind through the Stream interface. TLS
 * talks to the socket's descriptor directly and bypasses the SocketStream's read buffer, so it
 * must start before anything is read from the plain stream, or the buffered bytes would be lost to
 * it. Errors surface as ETransportError, and as EProtocolError for a bad frame length.
 */
#include "remote/Transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "remote/Wire.h"

namespace remote {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string SslErrorText() {
    // Reports the oldest queued error and discards the rest, because entries left in the thread's
    // queue would distort what SSL_get_error says about a later operation.
    unsigned long e = ERR_get_error();
    if (!e) return "TLS failure";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return buf;
}

// Owns the descriptor and closes it on destruction, not in Shutdown.
class SocketStream : public Stream {
public:
    SocketStream(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    ~SocketStream() override {
        if (fd_ >= 0) ::close(fd_);
    }
    // Small reads are served from a buffer filled by one recv, so that a frame's length and a small
    // payload cost one system call, not two; large reads go straight into the caller's memory.
    bool ReadExact(std::uint8_t* data, std::size_t n) override {
        std::size_t got = 0;
        // A frame with a 4-byte length and 100 bytes of payload can arrive in one recv of 104
        // bytes: the first read copies 4 out of the buffer and the next takes the other 100
        // without a system call.
        while (got < n) {
            if (begin_ < end_) {
                const std::size_t take = std::min(n - got, end_ - begin_);
                std::memcpy(data + got, buffer_ + begin_, take);
                begin_ += take;
                got += take;
                continue;
            }
            // The buffer is empty whenever this line is reached, so reading past it keeps the
            // bytes in order. With 4096 or more bytes still wanted, the extra copy is avoided.
            const bool direct = n - got >= sizeof buffer_;
            ssize_t r =
                direct ? ::recv(fd_, data + got, n - got, 0) : ::recv(fd_, buffer_, sizeof buffer_, 0);
            if (r > 0) {
                heard_.store(true, std::memory_order_relaxed);
                if (direct) {
                    got += static_cast<std::size_t>(r);
                } else {
                    begin_ = 0;
                    end_ = static_cast<std::size_t>(r);
                }
            } else if (r == 0) {
                // A close before the first byte is a normal end and returns false; once part of
                // the request has arrived, the same close means a cut message and throws.
                if (got == 0) return false;
                throw ETransportError("Connection closed in the middle of a message");
            } else if (errno != EINTR) {
                // A peer that resets the connection between messages counts as having closed it.
                if (got == 0 && (errno == ECONNRESET || errno == EPIPE)) return false;
                throw ETransportError("Read failed: " + ErrnoText(errno));
            }
        }
        return true;
    }
    void WriteAll(const std::uint8_t* data, std::size_t n) override {
        std::size_t put = 0;
        while (put < n) {
            // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL makes a
            // vanished peer show up as the error EPIPE instead of a SIGPIPE that would end the
            // process.
            ssize_t r = ::send(fd_, data + put, n - put, MSG_NOSIGNAL);
            if (r >= 0)
                put += static_cast<std::size_t>(r);
            else if (errno != EINTR)
                throw ETransportError("Write failed: " + ErrnoText(errno));
        }
    }
    void Shutdown() override {
        // Wakes a thread blocked in recv on this socket. The descriptor stays open until
        // destruction, so its number cannot be reused for another file while that thread still
        // holds it.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
    std::string Peer() const override { return peer_; }
    bool Heard() const override {
        // Once a recv here has brought bytes the answer stays true; before that, a poll that does
        // not wait looks for input nobody has read yet.
        if (heard_.load(std::memory_order_relaxed)) return true;
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
    }
    bool PeerGone() const override {
        if (fd_ < 0) return true;
        // POLLRDHUP reports that the peer has closed its sending side, even with unread data still
        // waiting. POLLHUP and POLLERR are reported without being asked for.
        pollfd p{fd_, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }
    int Fd() const { return fd_; }

private:
    int fd_;
    std::string peer_;
    // Atomic so that another thread can ask while a read is in progress; relaxed order is enough
    // because no other data depends on the flag.
    std::atomic<bool> heard_{false};
    std::uint8_t buffer_[4096];
    // The unread bytes are those from begin_ up to but not including end_; equal values mean an
    // empty buffer.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Holds the SSL object and a reference to the socket below it. owned_ keeps that socket alive when
// the stream was handed over and is null when it was lent, in which case the lender must keep it
// alive longer than this object.
class TlsStream : public Stream {
public:
    TlsStream(SocketStream& socket, std::unique_ptr<Stream> owned, SSL* ssl)
        : socket_(socket), owned_(std::move(owned)), ssl_(ssl) {}
    // Runs before owned_ is destroyed, so the SSL object goes while the descriptor is still open.
    ~TlsStream() override { SSL_free(ssl_); }
    bool ReadExact(std::uint8_t* data, std::size_t n) override {
        std::size_t got = 0;
        while (got < n) {
            std::size_t r = 0;
            int ok = SSL_read_ex(ssl_, data + got, n - got, &r);
            if (ok == 1) {
                got += r;
                continue;
            }
            int err = SSL_get_error(ssl_, ok);
            // The peer's close alert, or an error from the socket, before the first byte is an
            // ordinary end, as in SocketStream. The queue is cleared so that a later call does not
            // find the leftovers.
            if ((err == SSL_ERROR_ZERO_RETURN || err == SSL_ERROR_SYSCALL) && got == 0) {
                ERR_clear_error();
                return false;
            }
            // The sockets made here are blocking, so a retry waits in recv or send.
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
            throw ETransportError("TLS read failed: " + SslErrorText());
        }
        return true;
    }
    void WriteAll(const std::uint8_t* data, std::size_t n) override {
        std::size_t put = 0;
        while (put < n) {
            std::size_t w = 0;
            // After a retry condition put has not moved, so the call is repeated with the same
            // pointer and length, as OpenSSL requires of an unfinished write.
            int ok = SSL_write_ex(ssl_, data + put, n - put, &w);
            if (ok == 1) {
                put += w;
                continue;
            }
            int err = SSL_get_error(ssl_, ok);
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
            throw ETransportError("TLS write failed: " + SslErrorText());
        }
    }
    // Acts on the socket alone: no close alert is sent, and the SSL object, which a blocked read
    // may be using, is not touched.
    void Shutdown() override { socket_.Shutdown(); }
    std::string Peer() const override { return socket_.Peer(); }
    bool PeerGone() const override { return socket_.PeerGone(); }
    bool Heard() const override { return socket_.Heard(); }

private:
    SocketStream& socket_;
    std::unique_ptr<Stream> owned_;
    SSL* ssl_;
};

// OpenSSL's socket BIO writes with write(2), which raises SIGPIPE when the peer has gone: every TLS
// record (a reply, an alert of a failed handshake) goes out through this BIO instead, which sends with
// MSG_NOSIGNAL and otherwise behaves as the socket BIO does.
struct SocketBioState {
    // Borrowed from the SocketStream; the BIO does not close it.
    int fd = -1;
    bool eof = false;
};

int NoSignalWrite(BIO* b, const char* data, int n) {
    auto* st = static_cast<SocketBioState*>(BIO_get_data(b));
    // OpenSSL tells a temporary failure from a final one by the retry flags, so flags from an
    // earlier call must go first. EINTR is repeated here and does not reach OpenSSL.
    BIO_clear_retry_flags(b);
    for (;;) {
        ssize_t r = ::send(st->fd, data, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        if (r >= 0) return static_cast<int>(r);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(b);
        return -1;
    }
}

int NoSignalRead(BIO* b, char* data, int n) {
    auto* st = static_cast<SocketBioState*>(BIO_get_data(b));
    BIO_clear_retry_flags(b);
    if (!data) return 0;
    for (;;) {
        ssize_t r = ::recv(st->fd, data, static_cast<std::size_t>(n), 0);
        if (r > 0) return static_cast<int>(r);
        if (r == 0) {
            // Remembered for BIO_CTRL_EOF, through which OpenSSL can ask whether a read of 0 bytes
            // was the end of the stream.
            st->eof = true;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(b);
        return -1;
    }
}

int NoSignalPuts(BIO* b, const char* text) {
    return NoSignalWrite(b, text, static_cast<int>(std::strlen(text)));
}

long NoSignalCtrl(BIO* b, int cmd, long, void*) {
    auto* st = static_cast<SocketBioState*>(BIO_get_data(b));
    switch (cmd) {
    // There is nothing to flush, but the answer must be 1: OpenSSL flushes during the handshake
    // and takes 0 for a failure.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return st && st->eof ? 1 : 0;
    default:
        return 0;
    }
}

int NoSignalCreate(BIO* b) {
    BIO_set_data(b, new SocketBioState);
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised. The
    // descriptor is filled in afterwards by NoSignalBio.
    BIO_set_init(b, 1);
    return 1;
}

int NoSignalDestroy(BIO* b) {
    delete static_cast<SocketBioState*>(BIO_get_data(b));
    BIO_set_data(b, nullptr);
    return 1;
}

BIO_METHOD* NoSignalMethod() {
    // Built once under the thread-safe initialisation of a local static and kept for the life of
    // the process, since existing BIOs point to it.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                     "socket without SIGPIPE");
        BIO_meth_set_write(m, NoSignalWrite);
        BIO_meth_set_read(m, NoSignalRead);
        BIO_meth_set_puts(m, NoSignalPuts);
        BIO_meth_set_ctrl(m, NoSignalCtrl);
        BIO_meth_set_create(m, NoSignalCreate);
        BIO_meth_set_destroy(m, NoSignalDestroy);
        return m;
    }();
    return method;
}

BIO* NoSignalBio(int fd) {
    BIO* b = BIO_new(NoSignalMethod());
    if (b) static_cast<SocketBioState*>(BIO_get_data(b))->fd = fd;
    return b;
}

void SetNoDelay(int fd) {
    // Without this, Nagle's algorithm could hold back a small frame until earlier data is
    // acknowledged, which slows an exchange of short requests and replies. It applies to TCP only,
    // so callers skip it for Unix sockets.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::string AddressText(const sockaddr* sa) {
    char host[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (sa->sa_family == AF_INET6) {
        auto* in = reinterpret_cast<const sockaddr_in6*>(sa);
        ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        // The brackets separate the colons of the address from the one before the port.
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in->sin6_port));
    }
    return "local";
}

sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The comparison keeps one byte for the terminating zero, which the zero-initialised structure
    // supplies: with the 108 bytes of Linux, a path of 107 characters fits and one of 108 is
    // refused.
    if (path.size() >= sizeof addr.sun_path) throw ETransportError("Socket path too long: " + path);
    std::memcpy(addr.sun_path, path.data(), path.size());
    return addr;
}

} // namespace

Stream::~Stream() = default;

std::string Endpoint::ToString() const {
    return IsUnix() ? "unix:" + unixPath : host + ":" + std::to_string(port);
}

bool IsLoopbackHost(const std::string& host) {
    // Judges the text alone and resolves nothing, so a name that merely maps to this machine is
    // not recognised. For IPv4 the first byte decides, so the whole 127 block counts.
    // ConnectRemote relies on this to allow a connection without TLS.
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr a{};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
    return false;
}

// ---------------------------------------------------------------------------------------------------

Listener::Listener(const Endpoint& at) : bound_(at) {
    int pipefd[2];
    // The pipe gives Close a way to wake a thread that waits in Accept, which polls it beside the
    // socket.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) throw ETransportError("pipe failed: " + ErrnoText(errno));
    wakeRead_ = pipefd[0];
    wakeWrite_ = pipefd[1];
    if (at.IsUnix()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) throw ETransportError("socket failed: " + ErrnoText(errno));
        ::unlink(at.unixPath.c_str());
        sockaddr_un addr = UnixAddress(at.unixPath);
        // The path was unlinked just above because bind refuses one that already exists, such as a
        // socket file left by an earlier run.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            // The error number is saved first, since the calls in Release may change errno.
            // Release is called by hand because no destructor runs when a constructor throws.
            int err = errno;
            Release();
            throw ETransportError("Cannot listen on " + at.ToString() + ": " + ErrnoText(err));
        }
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // With AI_PASSIVE an empty host, passed below as null, yields the wildcard address, so the
        // listener takes connections on every interface.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* res = nullptr;
        const std::string port = std::to_string(at.port);
        int rc = ::getaddrinfo(at.host.empty() ? nullptr : at.host.c_str(), port.c_str(), &hints, &res);
        if (rc != 0 || !res) {
            Release();
            throw ETransportError("Cannot resolve " + at.host + ": " + ::gai_strerror(rc));
        }
        fd_ = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, res->ai_protocol);
        int one = 1;
        // Lets a restarted server bind its port while old connections on it are still in
        // TIME_WAIT.
        if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (fd_ < 0 || ::bind(fd_, res->ai_addr, res->ai_addrlen) != 0) {
            int err = errno;
            ::freeaddrinfo(res);
            Release();
            throw ETransportError("Cannot listen on " + at.ToString() + ": " + ErrnoText(err));
        }
        ::freeaddrinfo(res);
        // Port 0 asks the system to choose a free port, so the real number is read back into
        // bound_.
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
        if (ss.ss_family == AF_INET)
            bound_.port = ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
        else if (ss.ss_family == AF_INET6)
            bound_.port = ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    }
    if (::listen(fd_, SOMAXCONN) != 0) {
        int err = errno;
        Release();
        throw ETransportError("Cannot listen on " + at.ToString() + ": " + ErrnoText(err));
    }
}

Listener::~Listener() {
    Release();
}

void Listener::Release() {
    // The socket file is removed only together with an open descriptor, so a second call, or one
    // after Accept has already closed it, cannot delete a file that another listener has since
    // made. No thread may still be in Accept, because the pipe it polls is closed here too.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (bound_.IsUnix()) ::unlink(bound_.unixPath.c_str());
    }
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
}

void Listener::Close() {
    // Only signals: the waiting Accept closes the socket itself, so the descriptor does not vanish
    // under its poll. The byte is not read back, so the pipe stays readable and later calls of
    // Accept return null as well.
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] auto n = ::write(wakeWrite_, &b, 1);
    }
}

std::unique_ptr<Stream> Listener::Accept() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw ETransportError("poll failed: " + ErrnoText(errno));
        }
        // Checked before the socket, so a close wins over a connection that is waiting at the same
        // moment.
        if (fds[1].revents) {
            if (fd_ >= 0) {
                ::close(fd_);
                fd_ = -1;
                if (bound_.IsUnix()) ::unlink(bound_.unixPath.c_str());
            }
            return nullptr;
        }
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC);
        if (c < 0) {
            // These concern one attempt and not the listener, for example a client that gave up
            // between poll and accept4, so waiting goes on.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            if (errno == EMFILE || errno == ENFILE) continue;
            return nullptr;
        }
        if (!bound_.IsUnix()) SetNoDelay(c);
        return std::make_unique<SocketStream>(c, AddressText(reinterpret_cast<sockaddr*>(&ss)));
    }
}

std::unique_ptr<Stream> Connect(const Endpoint& to, TlsContext* tls) {
    std::unique_ptr<Stream> plain;
    if (to.IsUnix()) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw ETransportError("socket failed: " + ErrnoText(errno));
        sockaddr_un addr = UnixAddress(to.unixPath);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            int err = errno;
            ::close(fd);
            throw ETransportError("Cannot connect to " + to.ToString() + ": " + ErrnoText(err));
        }
        plain = std::make_unique<SocketStream>(fd, to.ToString());
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* res = nullptr;
        const std::string port = std::to_string(to.port);
        int rc = ::getaddrinfo(to.host.c_str(), port.c_str(), &hints, &res);
        if (rc != 0 || !res) throw ETransportError("Cannot resolve " + to.host + ": " + ::gai_strerror(rc));
        int fd = -1;
        int err = 0;
        // Tries the resolved addresses in order until one answers: if the first is refused and the
        // second accepts, the second is used. When none does, err holds the latest failure for the
        // message.
        for (addrinfo* ai = res; ai; ai = ai->ai_next) {
            fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) {
                err = errno;
                continue;
            }
            if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) break;
            err = errno;
            ::close(fd);
            // Marks the attempt as failed, so that after the loop a non-negative fd can only be a
            // connected one.
            fd = -1;
        }
        ::freeaddrinfo(res);
        if (fd < 0) throw ETransportError("Cannot connect to " + to.ToString() + ": " + ErrnoText(err));
        SetNoDelay(fd);
        plain = std::make_unique<SocketStream>(fd, to.ToString());
    }
    // The stream is new and nothing has been read from it, as the TLS layer needs.
    if (tls) return StartTls(std::move(plain), *tls);
    return plain;
}

// ---------------------------------------------------------------------------------------------------

TlsContext::TlsContext(const TlsOptions& options, bool server) : server_(server), options_(options) {
    SSL_CTX* ctx = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    if (!ctx) throw ETransportError("TLS context: " + SslErrorText());
    ctx_ = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The message is built before the context is freed, and the context is freed here because the
    // destructor does not run after a throw. When OpenSSL has queued no error, as with missing
    // file names, the text ends in "TLS failure".
    auto fail = [&](const std::string& what) {
        std::string text = what + ": " + SslErrorText();
        SSL_CTX_free(ctx);
        ctx_ = nullptr;
        throw ETransportError(text);
    };
    if (server) {
        if (options.certFile.empty() || options.keyFile.empty())
            fail("TLS needs a certificate and a key file");
        if (SSL_CTX_use_certificate_chain_file(ctx, options.certFile.c_str()) != 1)
            fail("Cannot load the certificate " + options.certFile);
        if (SSL_CTX_use_PrivateKey_file(ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            fail("Cannot load the key " + options.keyFile);
        if (SSL_CTX_check_private_key(ctx) != 1) fail("The key does not match the certificate");
        if (!options.caFile.empty()) {
            if (SSL_CTX_load_verify_locations(ctx, options.caFile.c_str(), nullptr) != 1)
                fail("Cannot load the certificate authority " + options.caFile);
            // Giving a server an authority file turns on client certificates. SSL_VERIFY_PEER
            // alone would still admit a client that presents none; the second flag makes that
            // handshake fail.
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
    } else {
        // a client's own certificate, for a server that asks for one
        if (!options.certFile.empty() && !options.keyFile.empty()) {
            if (SSL_CTX_use_certificate_chain_file(ctx, options.certFile.c_str()) != 1)
                fail("Cannot load the certificate " + options.certFile);
            if (SSL_CTX_use_PrivateKey_file(ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
                fail("Cannot load the key " + options.keyFile);
        }
    }
    if (!server && options.verifyPeer) {
        // A given authority file is used in place of the system's default certificate store, not
        // in addition to it.
        if (!options.caFile.empty()) {
            if (SSL_CTX_load_verify_locations(ctx, options.caFile.c_str(), nullptr) != 1)
                fail("Cannot load the certificate authority " + options.caFile);
        } else {
            SSL_CTX_set_default_verify_paths(ctx);
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    }
}

TlsContext::~TlsContext() {
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

namespace {

std::unique_ptr<Stream> TlsHandshake(Stream& plain, std::unique_ptr<Stream> owned, TlsContext& tls) {
    // The BIO needs the raw descriptor, so only a SocketStream will do; TLS on top of a TlsStream
    // is refused. If this function throws, owned closes the connection on the way out, and a lent
    // stream stays with its owner.
    auto* sock = dynamic_cast<SocketStream*>(&plain);
    if (!sock) throw ETransportError("TLS needs a socket stream");
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(tls.Native()));
    if (!ssl) throw ETransportError("TLS: " + SslErrorText());
    BIO* bio = NoSignalBio(sock->Fd());
    if (!bio) {
        SSL_free(ssl);
        throw ETransportError("TLS: " + SslErrorText());
    }
    // The SSL object takes over the BIO, passed once for both directions, so from here on SSL_free
    // releases it too.
    SSL_set_bio(ssl, bio, bio);
    if (!tls.IsServer() && !tls.Options().serverName.empty()) {
        // The first call sends the name so that the server can choose its certificate; the second
        // makes certificate verification compare that name.
        SSL_set_tlsext_host_name(ssl, tls.Options().serverName.c_str());
        SSL_set1_host(ssl, tls.Options().serverName.c_str());
    }
    int rc = tls.IsServer() ? SSL_accept(ssl) : SSL_connect(ssl);
    if (rc != 1) {
        std::string text = SslErrorText();
        if (!tls.IsServer()) {
            // A failed certificate check has its own result, which explains more than the general
            // handshake error, so it replaces the text.
            long v = SSL_get_verify_result(ssl);
            if (v != X509_V_OK) text = X509_verify_cert_error_string(v);
        }
        SSL_free(ssl);
        throw ETransportError("TLS handshake with " + sock->Peer() + " failed: " + text);
    }
    return std::make_unique<TlsStream>(*sock, std::move(owned), ssl);
}

} // namespace

std::unique_ptr<Stream> StartTls(std::unique_ptr<Stream> plain, TlsContext& tls) {
    // Taken before the move because the order in which arguments are evaluated is not fixed. The
    // object itself stays where it is when its pointer moves.
    Stream& ref = *plain;
    return TlsHandshake(ref, std::move(plain), tls);
}

// Passes no ownership, so the plain stream must outlive the result.
std::unique_ptr<Stream> StartTlsOver(Stream& plain, TlsContext& tls) {
    return TlsHandshake(plain, nullptr, tls);
}

// ---------------------------------------------------------------------------------------------------

bool ReadFrame(Stream& s, std::vector<std::uint8_t>& payload, std::uint32_t maxSize,
               std::atomic<std::size_t>* held) {
    constexpr std::size_t kFirstStep = 4096;
    constexpr std::size_t kKeep = 1u << 20; // a buffer up to this size stays between frames
    std::uint8_t head[4];
    // The end of the stream is acceptable only here, between two frames.
    if (!s.ReadExact(head, 4)) return false;
    // The length is sent with its lowest byte first: the bytes 16, 39, 0, 0 give 16 + 39 * 256 =
    // 10000.
    const std::uint32_t n = static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                            (static_cast<std::uint32_t>(head[2]) << 16) |
                            (static_cast<std::uint32_t>(head[3]) << 24);
    // Checked before memory is reserved, so an oversized length costs nothing but the exception.
    if (n > maxSize)
        throw EProtocolError("Frame of " + std::to_string(n) + " bytes exceeds the limit of " +
                             std::to_string(maxSize));
    if (n == 0) throw EProtocolError("Empty frame");
    // Gives back a large buffer once frames have become much smaller: with a capacity of 8 MiB, a
    // frame of 1 MiB drops it and one of 3 MiB keeps it.
    if (payload.capacity() > kKeep && n < payload.capacity() / 4) std::vector<std::uint8_t>().swap(payload);
    payload.clear();
    std::size_t have = 0;
    // Memory grows with the bytes that have really arrived, not with the announced length. For
    // 10000 bytes and an empty buffer the targets are 4096, 8192 and 10000.
    while (have < n) {
        // What the buffer already holds is used at once; beyond it, the buffer at most doubles per step.
        const std::size_t target =
            payload.capacity() >= n ? n : std::min<std::size_t>(n, std::max(kFirstStep, have * 2));
        payload.resize(target);
        // Publishes the buffer's current capacity, not the frame's size, so that another thread
        // can watch the memory in use.
        if (held) held->store(payload.capacity(), std::memory_order_relaxed);
        // Even a close exactly between two steps is an error, since the frame is incomplete.
        if (!s.ReadExact(payload.data() + have, target - have))
            throw ETransportError("Connection closed in the middle of a message");
        have = target;
    }
    return true;
}

void WriteFrame(Stream& s, const std::vector<std::uint8_t>& frame) {
    // Adds no length of its own: the frame must already begin with the four bytes that ReadFrame
    // expects. There is no lock either, so callers that share a stream must take turns or their
    // frames could mix.
    s.WriteAll(frame.data(), frame.size());
}

} // namespace remote
