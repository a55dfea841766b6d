/*
 * Sends and receives IPv4 datagrams through a movable owner of a socket descriptor, and runs a
 * background receiver on top of it. The receiver's thread polls the socket together with an event
 * descriptor, reads a datagram and posts it to the event loop, so the handler runs there and not
 * on the receiving thread. Posted calls hold only a weak reference to the shared state and drop
 * their datagram once the listener has stopped or gone. Stopping signals the event descriptor and
 * joins the thread before it closes the descriptors.
 */
#include "os/Udp.h"

#include "os/EventLoop.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
    throw ESocketError(what + ": " + std::strerror(error), error);
}

sockaddr_in Resolve(const std::string& host, std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const std::string h = (host.empty() || host == "localhost") ? "127.0.0.1" : host;
    if (::inet_pton(AF_INET, h.c_str(), &addr.sin_addr) == 1) return addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(h.c_str(), nullptr, &hints, &res) != 0 || !res) {
        throw ESocketError("Unknown host \"" + host + "\"", EINVAL);
    }
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    return addr;
}

} // namespace

UdpSocket::UdpSocket() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) Fail("Cannot create a UDP socket", errno);
}

UdpSocket::~UdpSocket() {
    Close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_), bound_(other.bound_) {
    // The source gives up the descriptor, so its destructor closes nothing.
    other.fd_ = -1;
    other.bound_ = false;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this check a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        bound_ = other.bound_;
        other.fd_ = -1;
        other.bound_ = false;
    }
    return *this;
}

void UdpSocket::Bind(std::uint16_t port, const std::string& address) {
    if (fd_ < 0) throw ESocketError("The socket is closed", EBADF);
    const sockaddr_in addr = Resolve(address, port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        Fail("Cannot bind UDP " + address + ":" + std::to_string(port), errno);
    }
    bound_ = true;
}

std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

bool UdpSocket::SendTo(const std::string& host, std::uint16_t port, const std::string& data) {
    if (fd_ < 0) return false;
    const sockaddr_in addr = Resolve(host, port);
    ssize_t n;
    do {
        n = ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
                     sizeof addr);
    } while (n < 0 && errno == EINTR);
    // An empty datagram counts as sent too: 0 bytes taken equals size 0.
    return n == static_cast<ssize_t>(data.size());
}

bool UdpSocket::Receive(Datagram& out, int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // 0 is a time-out and a negative value a poll error; the caller sees false for both.
    if (rc <= 0) return false;
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
    char buffer[65536];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // Only a negative count is a failure; 0 is a valid empty datagram and is returned as such.
    if (n < 0) return false;
    out.data.assign(buffer, static_cast<std::size_t>(n));
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    out.fromHost = host;
    out.fromPort = ntohs(from.sin_port);
    return true;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    bound_ = false;
}

// ---- the listener ---------------------------------------------------------------------------------------

struct UdpListener::Impl {
    UdpSocket socket;
    EventLoop* loop = nullptr;
    UdpListener* owner = nullptr; // cleared on the loop's thread when the listener goes away
    int stopFd = -1;
    std::thread thread;
    std::atomic<bool> stopped{false};
};

UdpListener::UdpListener(std::uint16_t port, const std::string& address)
    : UdpListener(port, address, EventLoop::Main()) {}

UdpListener::UdpListener(std::uint16_t port, const std::string& address, EventLoop& loop)
    : impl_(std::make_shared<Impl>()) {
    impl_->socket.Bind(port, address);
    impl_->loop = &loop;
    impl_->owner = this;
    impl_->stopFd = ::eventfd(0, EFD_CLOEXEC);
    // Throwing here is still early enough: no thread runs yet, and releasing impl_ closes the
    // bound socket.
    if (impl_->stopFd < 0) Fail("Cannot create an event descriptor", errno);
    std::weak_ptr<Impl> weak = impl_;
    // The thread may use a plain pointer because Stop joins it before impl_ is released. Posted
    // calls can outlive the listener, so they get the weak pointer instead.
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl, weak] {
        for (;;) {
            pollfd fds[2] = {{impl->socket.Handle(), POLLIN, 0}, {impl->stopFd, POLLIN, 0}};
            const int rc = ::poll(fds, 2, -1);
            if (rc < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The stop signal is checked first, so datagrams still waiting in the socket are left
            // unread.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            Datagram d;
            // Time-out 0 keeps the thread from blocking inside Receive, where it would not notice
            // the stop descriptor.
            if (!impl->socket.Receive(d, 0)) continue;
            impl->loop->Post([weak, d = std::move(d)] {
                auto self = weak.lock();
                if (!self || !self->owner || self->stopped.load()) return;
                if (self->owner->OnDatagram) self->owner->OnDatagram(d);
            });
        }
    });
}

UdpListener::~UdpListener() {
    Stop();
    impl_->owner = nullptr;
}

void UdpListener::Stop() {
    // The exchange lets only the first call do the work, so the destructor may follow an explicit
    // Stop.
    if (impl_->stopped.exchange(true)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(impl_->stopFd, &one, sizeof one);
    // The join comes before the closes because the thread polls both descriptors until it returns.
    if (impl_->thread.joinable()) impl_->thread.join();
    ::close(impl_->stopFd);
    impl_->stopFd = -1;
    impl_->socket.Close();
}

// Gives the port the system chose when 0 was asked for, and 0 after Stop, as the socket is closed
// by then.
std::uint16_t UdpListener::Port() const {
    return impl_->socket.LocalPort();
}

bool UdpListener::SendTo(const std::string& host, std::uint16_t port, const std::string& data) {
    return impl_->socket.SendTo(host, port, data);
}

} // namespace os
