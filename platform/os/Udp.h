#pragma once
// UDP datagrams on IPv4 (the local relay of refresh notices listens on 127.0.0.1:15543).
//
// UdpSocket binds to an address and port (port 0: any free port), sends datagrams to a host and port,
// and receives them with a time-out. UdpListener owns a socket and a thread that receives datagrams and
// hands each one to its event loop (the main thread by default), where OnDatagram runs.

#include "rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace os {

class EventLoop;

class ESocketError : public rtl::EOSError {
public:
    using rtl::EOSError::EOSError;
};

struct Datagram {
    std::string data;     // the bytes as received
    std::string fromHost; // dotted address of the sender
    std::uint16_t fromPort = 0;
};

class UdpSocket {
public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to address:port; ESocketError when the port is taken or the address is not local.
    void Bind(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    std::uint16_t LocalPort() const;
    bool Bound() const { return bound_; }

    // Sends one datagram; true when the system took it.
    bool SendTo(const std::string& host, std::uint16_t port, const std::string& data);
    // Waits at most timeoutMs (real time: it waits for the network) for one datagram; false on time-out.
    bool Receive(Datagram& out, int timeoutMs);

    void Close();
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

class UdpListener {
public:
    // Binds at once (ESocketError on failure) and starts listening.
    explicit UdpListener(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    UdpListener(std::uint16_t port, const std::string& address, EventLoop& loop);
    ~UdpListener(); // stops the thread and closes the socket

    std::uint16_t Port() const;
    // Runs on the loop's thread for every datagram, in the order received.
    std::function<void(const Datagram&)> OnDatagram;
    // Sends from the listening socket (replies come from the listened port).
    bool SendTo(const std::string& host, std::uint16_t port, const std::string& data);
    void Stop();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace os
