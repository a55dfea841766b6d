#include "net/LoopbackServer.h"

#include "net/TestCertificate.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace netpeer {

namespace {

constexpr int kSlice = 20; // ms: how often a waiting loop looks at the stop flag

int ListenLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback peer: socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so that several peers can run side by side;
    // getsockname then tells which one it was.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("loopback peer: bind failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A peer writing to a client that has gone gets EPIPE instead of a SIGPIPE that would end the test
// program: the signal is blocked on the peers' own threads.
void BlockSigpipe() {
    // The plain send in Write passes MSG_NOSIGNAL, but SSL_write does its own socket writes
    // without that flag, so TLS connections depend on this mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Waits until fd is readable: true when it is, false after timeoutMs or on stop.
bool WaitReadable(int fd, const std::atomic<bool>& stop, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stop.load()) {
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, kSlice);
        // poll also reports a hang-up or socket error here, so true can mean that the next read
        // will return the end of the stream.
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
        // The deadline is looked at after a poll, so a time-out of 0 still checks the descriptor
        // once, and a wait can overrun by about one slice.
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
}

} // namespace

void* ServerTlsContext() {
    // A static local is initialised once even when several workers arrive together. If the set-up
    // throws, it stays uninitialised and the next call tries again.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_server_method());
        const auto& cert = TestCertificate::Get();
        BIO* certBio =
            BIO_new_mem_buf(cert.CertificatePem().data(), static_cast<int>(cert.CertificatePem().size()));
        X509* x509 = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        BIO_free(certBio);
        BIO* keyBio =
            BIO_new_mem_buf(cert.PrivateKeyPem().data(), static_cast<int>(cert.PrivateKeyPem().size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        BIO_free(keyBio);
        if (!x509 || !key || SSL_CTX_use_certificate(c, x509) != 1 || SSL_CTX_use_PrivateKey(c, key) != 1)
            throw std::runtime_error("loopback peer: TLS set-up failed");
        // The context holds its own references to the certificate and key, so the local ones are
        // released here.
        X509_free(x509);
        EVP_PKEY_free(key);
        return c;
    }();
    return ctx;
}

// Takes ownership of fd, which Close releases. The stop flag is kept by reference and must outlive
// the connection.
PeerConnection::PeerConnection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

PeerConnection::~PeerConnection() {
    Close();
}

// Shuts the socket down without closing it: a read blocked on another thread returns, while the
// descriptor number stays reserved until Close. The shared lock keeps Close from releasing it
// between the check and the shutdown.
void PeerConnection::Interrupt() {
    std::lock_guard lock(closeMutex_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void PeerConnection::Close() {
    std::lock_guard lock(closeMutex_);
    // TLS goes first because SSL_shutdown sends its closing alert through the descriptor. SSL_free
    // leaves a descriptor given by SSL_set_fd open, hence the separate close below. A second call
    // finds both fields reset and does nothing.
    if (ssl_) {
        SSL_shutdown(static_cast<SSL*>(ssl_));
        SSL_free(static_cast<SSL*>(ssl_));
        ssl_ = nullptr;
    }
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
}

bool PeerConnection::StartTls() {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ServerTlsContext()));
    SSL_set_fd(ssl, fd_);
    // The handshake runs on a blocking socket with a receive time-out, so that it cannot hang.
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ERR_clear_error();
        return false;
    }
    // Set only after a successful handshake, since IsTls, Fill and Write choose the TLS path by
    // this pointer. The receive time-out stays on the socket and also limits later SSL_read calls.
    ssl_ = ssl;
    // Plain bytes that arrived together with the command that started TLS are dropped, so later
    // reads return only what came through the encrypted stream.
    buffer_.clear();
    return true;
}

// Appends one chunk of up to 16384 bytes to buffer_. False covers time-out, stop, end of stream,
// error and a closed connection alike.
bool PeerConnection::Fill(int timeoutMs) {
    if (fd_ < 0) return false;
    char chunk[16384];
    // Bytes already decrypted sit inside the SSL object, where poll cannot see them; waiting on
    // the socket first could time out with data at hand.
    if (ssl_ && SSL_pending(static_cast<SSL*>(ssl_)) > 0) {
        int n = SSL_read(static_cast<SSL*>(ssl_), chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    if (!WaitReadable(fd_, stop_, timeoutMs)) return false;
    int n;
    if (ssl_) {
        n = SSL_read(static_cast<SSL*>(ssl_), chunk, sizeof chunk);
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
    } else {
        n = static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
        if (n <= 0) return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Takes one line off the front of buffer_ and leaves the rest: "USER a\r\nPASS" gives "USER a" and
// keeps "PASS". The time-out starts anew with each Fill. After a failure the partial line stays
// buffered.
bool PeerConnection::ReadLine(std::string& line, int timeoutMs) {
    for (int guard = 0; guard < 100000; ++guard) {
        std::size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer_.erase(0, nl + 1);
            return true;
        }
        // Gives up once more than 1 MiB has gathered without a line feed.
        if (buffer_.size() > (1u << 20) || !Fill(timeoutMs)) return false;
    }
    return false;
}

// Bytes beyond n stay buffered for the next read; on failure out is untouched and what did arrive
// is kept.
bool PeerConnection::ReadExact(std::size_t n, std::string& out, int timeoutMs) {
    while (buffer_.size() < n)
        if (!Fill(timeoutMs)) return false;
    out = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return true;
}

std::string PeerConnection::ReadAll(int timeoutMs, std::size_t maxBytes) {
    // The limit is tested before each Fill, so the result can pass maxBytes by less than one
    // chunk.
    while (buffer_.size() < maxBytes && Fill(timeoutMs)) {
    }
    std::string out = std::move(buffer_);
    // A moved-from string has an unspecified value, so it is emptied explicitly before the next
    // read.
    buffer_.clear();
    return out;
}

bool PeerConnection::Write(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size() && fd_ >= 0) {
        int n;
        if (ssl_) {
            n = SSL_write(static_cast<SSL*>(ssl_), data.data() + done, static_cast<int>(data.size() - done));
            if (n <= 0) {
                ERR_clear_error();
                return false;
            }
        } else {
            n = static_cast<int>(::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL));
            if (n <= 0) return false;
        }
        // One call may take only part of the data, so the loop resumes after the bytes already
        // sent.
        done += static_cast<std::size_t>(n);
    }
    return done == data.size();
}

void PeerConnection::Pause(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
        // With a count of zero descriptors, poll is a plain sleep of one slice, after which the
        // stop flag is checked again.
        pollfd p{-1, 0, 0};
        ::poll(&p, 0, kSlice);
    }
}

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Start(std::function<void(PeerConnection&)> handler, bool implicitTls) {
    handler_ = std::move(handler);
    implicitTls_ = implicitTls;
    // Building the context now makes a set-up failure throw to the caller of Start rather than on
    // a worker thread. The fields above are set before the accept thread exists, so the threads
    // read them without a lock.
    if (implicitTls) ServerTlsContext();
    listenFd_ = ListenLoopback(port_);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void LoopbackServer::AcceptLoop() {
    BlockSigpipe();
    auto started = std::chrono::steady_clock::now();
    int accepted = 0;
    while (!stop_.load() &&
           (unbounded_.load() || (accepted < kMaxConnections && std::chrono::steady_clock::now() - started <
                                                                    std::chrono::milliseconds(kMaxLifetimeMs)))) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kSlice) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted;
        std::lock_guard lock(mutex_);
        if (stop_.load()) {
            ::close(fd);
            break;
        }
        // the threads of connections that have ended are joined before a new one starts
        std::erase_if(workers_, [](Worker& w) {
            // A worker sets done after its last use of mutex_, so joining it while holding that
            // mutex cannot deadlock.
            if (!w.done->load()) return false;
            if (w.thread.joinable()) w.thread.join();
            return true;
        });
        // The flag is shared between the list entry and the thread, so it stays valid when
        // workers_ moves its entries.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, fd, done] {
            BlockSigpipe();
            PeerConnection connection(fd, stop_);
            {
                std::lock_guard guard(mutex_);
                live_.push_back(&connection);
            }
            // stop_ is checked after registering in live_. Stop sets the flag before it walks
            // live_, so a connection is either interrupted there or sees the flag here.
            if (!stop_.load() && (!implicitTls_ || connection.StartTls())) {
                try {
                    handler_(connection);
                } catch (...) {
                    // A failing script ends its connection only.
                }
            }
            {
                // live_ holds a pointer to this thread's local object, so the entry must go before
                // the object is destroyed; catching everything above guarantees that this runs.
                std::lock_guard guard(mutex_);
                std::erase(live_, &connection);
            }
            done->store(true);
        }), done});
    }
}

void LoopbackServer::Stop() {
    // The first caller does the teardown. A later call, such as the base destructor after a
    // derived one, finds nothing left to join.
    if (stop_.exchange(true)) {
        if (acceptThread_.joinable()) acceptThread_.join();
        return;
    }
    // Once the accept thread has ended, no new worker can be added to the list taken below.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Wake handlers blocked in a TLS read or handshake.
        for (PeerConnection* connection : live_)
            connection->Interrupt();
        // The workers are joined outside the lock because they need mutex_ to leave live_.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w.thread.joinable()) w.thread.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

DataListener::DataListener() {
    fd_ = ListenLoopback(port_);
}

DataListener::~DataListener() {
    if (fd_ >= 0) ::close(fd_);
}

// The listener's backlog holds a client that connects before this call. The connection starts
// plain, and reads on it end through the given stop flag, which must outlive it.
std::unique_ptr<PeerConnection> DataListener::Accept(const std::atomic<bool>& stop, int timeoutMs) {
    if (!WaitReadable(fd_, stop, timeoutMs)) return nullptr;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PeerConnection>(fd, stop);
}

} // namespace netpeer
