#pragma once
// The common part of the loopback peers: a listener on 127.0.0.1 (an ephemeral port), one thread per
// connection, optional TLS from the first byte or later (STARTTLS). Every loop is bounded: the listener
// stops after a fixed lifetime or number of connections, every read gives up after a time-out, and Stop
// (also from the destructor) ends everything at once.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netpeer {

struct TlsContext;

// One accepted connection, plain or TLS.
class PeerConnection {
public:
    PeerConnection(int fd, const std::atomic<bool>& stop);
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // A line without its CR LF; false at the end of the stream, after the time-out or on stop.
    bool ReadLine(std::string& line, int timeoutMs = 10000);
    // Exactly n bytes; false when they do not come.
    bool ReadExact(std::size_t n, std::string& out, int timeoutMs = 10000);
    // Everything until the peer closes (bounded by maxBytes and the time-out).
    std::string ReadAll(int timeoutMs = 10000, std::size_t maxBytes = 64u << 20);
    bool Write(std::string_view data);
    // Server side of a TLS handshake on this connection.
    bool StartTls();
    bool IsTls() const { return ssl_ != nullptr; }
    void Close();
    // Wakes a blocked read from another thread (the server stopping).
    void Interrupt();
    // Waits up to ms, returning early on stop. Used for scripted delays.
    void Pause(int ms);

private:
    bool Fill(int timeoutMs);
    int fd_;
    std::mutex closeMutex_;
    void* ssl_ = nullptr;
    const std::atomic<bool>& stop_;
    std::string buffer_;
};

class LoopbackServer {
public:
    static constexpr int kMaxLifetimeMs = 120000;
    static constexpr int kMaxConnections = 256;

    LoopbackServer();
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    void Stop();
    // For a stand-in that serves a program for the whole of its run rather than a test: the listener
    // has no lifetime or connection bound, and the threads of finished connections are joined as new
    // ones come.
    void ServeWithoutBounds() { unbounded_ = true; }
    const std::atomic<bool>& Stopping() const { return stop_; }

protected:
    // Binds and starts accepting; each connection runs handler on its own thread. implicitTls: TLS
    // handshake before the handler runs.
    void Start(std::function<void(PeerConnection&)> handler, bool implicitTls);

private:
    void AcceptLoop();
    int listenFd_ = -1;
    int port_ = 0;
    bool implicitTls_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> unbounded_{false};
    std::function<void(PeerConnection&)> handler_;
    std::thread acceptThread_;
    std::mutex mutex_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers_;
    std::vector<PeerConnection*> live_;
};

// A listener for one extra connection (an FTP data connection): bound on 127.0.0.1, accepts once.
class DataListener {
public:
    DataListener();
    ~DataListener();
    int Port() const { return port_; }
    // The accepted connection, or nullptr after the time-out or on stop.
    std::unique_ptr<PeerConnection> Accept(const std::atomic<bool>& stop, int timeoutMs = 10000);

private:
    int fd_ = -1;
    int port_ = 0;
};

// Sets up the process-wide server TLS context with the test certificate; used by PeerConnection.
void* ServerTlsContext();

} // namespace netpeer
