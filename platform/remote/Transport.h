#pragma once
// Byte streams of the remote protocol: TCP and Unix-domain sockets, optionally under TLS (OpenSSL), and
// the framing (a 32-bit little-endian payload length, then the payload).
//
// A stream is used by one reader and one writer thread at a time; Shutdown may be called from any thread
// and makes a blocked read return.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "rtl/Exception.h"

namespace remote {

// A failure of the network or of TLS: refused connection, reset, certificate rejected.
class ETransportError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Where a server listens or a client connects: "host:port" over TCP or a Unix socket path.
struct Endpoint {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string unixPath; // not empty: a Unix-domain socket

    bool IsUnix() const { return !unixPath.empty(); }
    std::string ToString() const;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const std::string& host);

// TLS settings. A server needs its certificate and key (PEM files); with a caFile it asks every client
// for a certificate signed by that authority and refuses a client without one. A client checks the
// server's certificate against caFile (PEM), or the system's store when caFile is empty, unless
// verifyPeer is off.
//
// No write of a stream, plain or under TLS, raises SIGPIPE: a peer that has gone makes the write fail
// with ETransportError.
struct TlsOptions {
    bool enabled = false;
    std::string certFile;
    std::string keyFile;
    std::string caFile;
    bool verifyPeer = true;
    std::string serverName; // host name checked in the server's certificate (client); empty: not checked
};

class Stream {
public:
    virtual ~Stream();
    // Reads exactly n bytes; false on an orderly end of stream before the first byte; raises
    // ETransportError on an error or an end in the middle.
    virtual bool ReadExact(std::uint8_t* data, std::size_t n) = 0;
    virtual void WriteAll(const std::uint8_t* data, std::size_t n) = 0;
    // Ends both directions; wakes a blocked reader.
    virtual void Shutdown() = 0;
    virtual std::string Peer() const = 0;
    // True once the peer has closed or reset its end (looked at without waiting; what it sent and was
    // not read yet does not count). A stream without a socket: false.
    virtual bool PeerGone() const { return false; }
    // True once the peer has sent a byte (read or waiting to be read). A stream without a socket: true.
    virtual bool Heard() const { return true; }
};

class TlsContext;

// A listening socket.
class Listener {
public:
    // Binds and listens; raises ETransportError (address in use, bad host).
    explicit Listener(const Endpoint& at);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The bound endpoint (the port chosen by the system when 0 was asked).
    const Endpoint& Bound() const { return bound_; }
    // Waits for a connection (a plain stream; see StartTls); nullptr once Close was called.
    std::unique_ptr<Stream> Accept();
    void Close();

private:
    void Release();
    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    Endpoint bound_;
};

// Connects; raises ETransportError with the reason.
std::unique_ptr<Stream> Connect(const Endpoint& to, TlsContext* tls);

// An OpenSSL context, server or client side.
class TlsContext {
public:
    TlsContext(const TlsOptions& options, bool server);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    bool IsServer() const { return server_; }
    void* Native() const { return ctx_; }
    const TlsOptions& Options() const { return options_; }

private:
    void* ctx_ = nullptr;
    bool server_;
    TlsOptions options_;
};

// Runs the TLS handshake over a plain stream of Accept or Connect and returns the encrypted stream, which
// owns the plain one; raises ETransportError.
std::unique_ptr<Stream> StartTls(std::unique_ptr<Stream> plain, TlsContext& tls);
// The same over a plain stream that stays with its owner (and must outlive the result); Shutdown of
// either ends both.
std::unique_ptr<Stream> StartTlsOver(Stream& plain, TlsContext& tls);

// Framing. ReadFrame returns false at an orderly end of stream; raises EProtocolError for a frame larger
// than maxSize (at once: the payload is not read). The buffer grows with the bytes that arrive, not with
// the announced length, so a peer that announces a large frame and sends little holds little memory; a
// buffer kept from a much larger frame is given back. held (when given) follows the buffer's capacity.
bool ReadFrame(Stream& s, std::vector<std::uint8_t>& payload, std::uint32_t maxSize,
               std::atomic<std::size_t>* held = nullptr);
// Writes a buffer that already holds its length prefix (wire::Writer::BeginFrame/FinishFrame).
void WriteFrame(Stream& s, const std::vector<std::uint8_t>& frame);

} // namespace remote
