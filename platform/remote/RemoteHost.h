#pragma once
// The server host that a server program embeds (in place of the DCOM server and the socket transport).
//
// The program adds its classes (ProgID, CLSID, factory) and starts the host. Every client connection
// presents the installation key and names a class; the host then creates one instance of that class for
// the connection, runs the instance's create handler, and dispatches the client's calls to it in order on
// the connection's own thread (instances of different clients run in parallel). The instance is
// destroyed (destroy handler first) when the client releases it, when the connection ends (also in the
// middle of a call: the call finishes, then the instance goes), when the instance frees itself, or when
// the host stops. A call on an instance that has freed itself fails with CO_E_OBJNOTCONNECTED and touches
// nothing of it.
//
// Listening: TCP (default 127.0.0.1) and Unix sockets. A bind beyond loopback requires TLS; TLS may be
// switched on for loopback too. A malformed or oversized frame, a text that is not UTF-8, or a wrong key,
// closes that connection only, with a log line; the key itself is never logged.
//
// Hostile and heavy clients: before its Hello a connection may send frames of wire::kMaxHelloFrame bytes
// at most, and must have sent its Hello within handshakeTimeout; frame buffers grow with the bytes that
// arrive, not with the length a frame announces. Connections beyond maxConnections get the Fault
// RPC_S_SERVER_TOO_BUSY and are closed at once. The room of silent connections (without their Hello and
// without a byte sent: maxHandshakes, of them maxHandshakesPerAddress from one address) never turns a new
// connection away: when it is full, its oldest connection (of that address, when the address has its
// share) is closed to let the new one in, so silent peers cannot lock out a client that says its Hello
// promptly. A connection that has sent bytes of its Hello holds a Hello's buffer at most until its
// time-out. The other connections are served on.
//
// A call runs on while its client waits; once the client's connection has closed (noticed by the timer,
// at least once a second) or the host stops, the call's thread has its cancel flag set (rtl/Cancel.h),
// so the embedded engine ends the batch it runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/ClassRegistry.h"
#include "remote/Transport.h"

namespace remote {

struct HostOptions {
    // Where to listen; empty: nothing (in-process connections only).
    std::vector<Endpoint> listen;
    // The installation key the clients must present (a secret of the settings; never logged).
    std::string installationKey;
    TlsOptions tls;
    std::uint32_t maxFrame = 64u * 1024u * 1024u;
    // Connections open at once (each has a thread), and those of them that have not sent their Hello yet.
    std::size_t maxConnections = 1000;
    std::size_t maxHandshakes = 64;
    std::size_t maxHandshakesPerAddress = 8;
    // The time from accepting a connection to its Hello (a TLS handshake included), on the clock below.
    std::chrono::milliseconds handshakeTimeout{3000};
    // Log lines of the host (connections, refusals, protocol errors); nullptr: none.
    std::function<void(const std::string&)> log;
    // The monotonic clock of timers and idle checks; the process's clock (os::MonotonicNow) when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
    // Runs the instances' timers on a thread of the host (off in tests, which call RunTimers).
    bool timerThread = true;
};

// The connections of a host at a moment (not the in-process ones).
struct HostStats {
    std::size_t connections = 0; // open
    std::size_t handshaking = 0; // of them, still without their Hello
    std::size_t bufferBytes = 0; // held by their frame buffers
    std::size_t refused = 0;     // refused since the start for the caps
    std::size_t displaced = 0;   // closed before their Hello to make room for a newer connection
    std::size_t cancelled = 0;   // calls whose cancel flag was set (client gone, host stopping)
};

// One live instance, as the host lists it.
struct InstanceInfo {
    std::uint64_t id = 0;
    std::string progId;
    std::string peer; // client address, "in-process" for local connections
};

class RemoteHost {
public:
    explicit RemoteHost(HostOptions options);
    ~RemoteHost(); // Stop()
    RemoteHost(const RemoteHost&) = delete;
    RemoteHost& operator=(const RemoteHost&) = delete;

    // The classes this host serves (before or after Start).
    void AddClass(com::ClassInfo info);
    // Binds the endpoints and starts accepting; raises ETransportError (address in use) or
    // rtl::EInvalidOperation (a bind beyond loopback without TLS).
    void Start();
    // Stops listening, ends every connection and destroys every instance. Idempotent.
    void Stop();
    // The bound endpoints (actual ports), in the order of HostOptions::listen.
    std::vector<Endpoint> Bound() const;

    std::size_t InstanceCount() const;
    std::vector<InstanceInfo> Instances() const;
    // Called (on the instance's thread) when an instance is created or destroyed.
    std::function<void(const InstanceInfo&, bool created)> OnInstanceChange;

    HostStats Stats() const;

    // Runs the due timers of every instance (each under its call lock; an instance inside a call has its
    // timers at the next round), destroys the instances that
    // freed themselves, closes the connections whose handshake took too long and cancels the calls whose
    // client has gone. The timer thread does this; tests call it after moving their clock.
    void RunTimers();

    // An in-process client connection: the same handshake, dispatch and encoding, without a socket.
    com::DispatchPtr ConnectLocal(std::string_view className, std::string_view installationKey);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace remote
