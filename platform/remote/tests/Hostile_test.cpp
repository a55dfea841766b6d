// Clients that do not play along: silent and slow ones before their Hello, frames that announce more than
// they carry, more connections than the host takes, texts that are not UTF-8, peers that reset a TLS
// server's connections, clients that go in the middle of a call.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>

#include "TestServer.h"
#include "com/ComErrors.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "remote/Wire.h"
#include "rtl/Encoding.h"

namespace {

using rtl::Variant;
using namespace std::chrono_literals;

// A TCP host of the test class on a clock of the test's own, with the log kept.
class Hosted {
public:
    explicit Hosted(std::size_t maxConnections = 1000, std::size_t maxHandshakes = 64,
                    std::size_t maxHandshakesPerAddress = 1000, remote::TlsOptions tls = {}) {
        remotetest::ResetEvents();
        remote::HostOptions o;
        o.maxHandshakesPerAddress = maxHandshakesPerAddress;
        o.tls = tls;
        clientTls = tls;
        clientTls.caFile = tls.certFile;
        clientTls.certFile.clear();
        clientTls.keyFile.clear();
        o.installationKey = remotetest::kKey;
        o.timerThread = false;
        o.listen.push_back(remote::Endpoint{"127.0.0.1", 0, ""});
        o.maxConnections = maxConnections;
        o.maxHandshakes = maxHandshakes;
        o.handshakeTimeout = 5000ms;
        o.now = [this] {
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
        };
        o.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log += line + "\n";
        };
        host = std::make_unique<remote::RemoteHost>(std::move(o));
        host->AddClass(remotetest::TTestServer::Class());
        host->Start();
    }

    com::DispatchPtr Connect() {
        remote::ClientSettings s;
        s.installationKey = remotetest::kKey;
        s.tls = clientTls;
        return remote::ConnectRemote(host->Bound().at(0), remotetest::kProgId, s);
    }
    std::unique_ptr<remote::Stream> Raw() { return remote::Connect(host->Bound().at(0), nullptr); }
    // A raw connection that has shaken hands.
    std::unique_ptr<remote::Stream> Keyed() {
        auto stream = Raw();
        remote::WriteFrame(*stream, remote::wire::EncodeHello(
                                        {remote::wire::kVersion, remotetest::kKey, remotetest::kProgId}));
        std::vector<std::uint8_t> payload;
        EXPECT_TRUE(remote::ReadFrame(*stream, payload, 1 << 20));
        EXPECT_EQ(remote::wire::TypeOf(payload), remote::wire::MessageType::Welcome);
        return stream;
    }

    // Waits (without sleeping: the connections' threads get there by themselves) until the host's figures
    // say so.
    template <class Pred> bool Until(Pred pred) {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!pred(host->Stats())) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::string Log() {
        std::lock_guard lock(logMutex);
        return log;
    }

    std::atomic<long long> nowMs{1000000};
    remote::TlsOptions clientTls;

private:
    std::mutex logMutex;
    std::string log;

public:
    std::unique_ptr<remote::RemoteHost> host; // last: it goes first, while its log and clock still live
};

// The connection ends without a reply.
bool ClosedWithoutReply(remote::Stream& stream) {
    std::vector<std::uint8_t> payload;
    try {
        return !remote::ReadFrame(stream, payload, 1 << 20);
    } catch (const remote::ETransportError&) {
        return true; // reset
    }
}

void WriteLength(remote::Stream& stream, std::uint32_t n) {
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                  static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    stream.WriteAll(head, 4);
}

TEST(HostileClients, SilentAndSlowClientsBeforeTheHelloHoldLittleAndGoAtTheTimeOut) {
    Hosted h(1000, 200);
    constexpr int kSilent = 40;
    constexpr int kSlow = 40;
    std::vector<std::unique_ptr<remote::Stream>> silent, slow;
    for (int i = 0; i < kSilent; ++i)
        silent.push_back(h.Raw());
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(h.Raw());
        // a Hello of the largest size allowed is announced, ten bytes of it come
        WriteLength(*slow.back(), remote::wire::kMaxHelloFrame);
        const std::uint8_t some[10] = {1, 0x43, 0x52, 0x56, 0x54, 1, 0, 0, 0, 0};
        slow.back()->WriteAll(some, sizeof some);
    }
    constexpr std::size_t kStep = 4096; // the first size of a frame buffer
    ASSERT_TRUE(h.Until([&](const remote::HostStats& s) {
        return s.handshaking == kSilent + kSlow && s.bufferBytes >= kSlow * kStep;
    })) << h.host->Stats().handshaking;
    // The slow ones hold what came rounded up to a step, not the length they announced.
    EXPECT_EQ(h.host->Stats().bufferBytes, kSlow * kStep);
    static_assert(kStep * 4 <= remote::wire::kMaxHelloFrame);

    // A client with the key is served meanwhile.
    auto good = h.Connect();
    EXPECT_EQ(good->Call("Echo", {"served"}), Variant("served"));

    h.nowMs += 4999;
    h.host->RunTimers();
    EXPECT_EQ(h.host->Stats().handshaking, static_cast<std::size_t>(kSilent + kSlow));
    h.nowMs += 1;
    h.host->RunTimers();
    EXPECT_EQ(h.host->Stats().handshaking, 0u);
    for (auto& s : silent)
        EXPECT_TRUE(ClosedWithoutReply(*s));
    for (auto& s : slow)
        EXPECT_TRUE(ClosedWithoutReply(*s));
    EXPECT_TRUE(
        h.Until([](const remote::HostStats& s) { return s.connections == 1 && s.bufferBytes < 4096; }));
    EXPECT_NE(h.Log().find("no handshake within 5000 ms"), std::string::npos);
    // The client that shook hands in time stays.
    h.nowMs += 60000;
    h.host->RunTimers();
    EXPECT_EQ(good->Call("Echo", {2}), Variant(2));
}

TEST(HostileClients, ALengthOverTheLimitIsRefusedBeforeItsBytesCome) {
    Hosted h;
    struct Case {
        const char* name;
        bool keyed;
        std::uint32_t length;
    };
    const std::vector<Case> cases = {
        {"before the Hello, just over the Hello's limit", false, remote::wire::kMaxHelloFrame + 1},
        {"before the Hello, under the host's limit", false, 60u << 20},
        {"after the Hello, over the host's limit", true, (64u << 20) + 1},
        {"after the Hello, four gigabytes", true, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = c.keyed ? h.Keyed() : h.Raw();
        WriteLength(*stream, c.length); // and nothing of the payload
        EXPECT_TRUE(ClosedWithoutReply(*stream));
    }
    EXPECT_NE(h.Log().find("exceeds the limit of 16384"), std::string::npos);
    EXPECT_NE(h.Log().find("exceeds the limit of 67108864"), std::string::npos);

    // A keyed client that announces a large frame within the limit and sends little holds little.
    auto stream = h.Keyed();
    WriteLength(*stream, 60u << 20);
    const std::vector<std::uint8_t> start(100, 3);
    stream->WriteAll(start.data(), start.size());
    ASSERT_TRUE(h.Until([](const remote::HostStats& s) { return s.bufferBytes >= 4096; }));
    EXPECT_LE(h.host->Stats().bufferBytes, 64u * 1024);
    // A large frame that does come is read whole.
    auto good = h.Connect();
    const std::string big(3u << 20, 'x');
    EXPECT_EQ(good->Call("Echo", {big}).AsString().size(), big.size());
}

TEST(HostileClients, ConnectionsBeyondTheCapsAreRefusedWhileTheOthersAreServed) {
    auto expectBusy = [](Hosted& h) {
        try {
            h.Connect();
            ADD_FAILURE() << "connected beyond the cap";
        } catch (const rtl::EOleException& e) {
            EXPECT_EQ(e.ErrorCode(), com::RPC_S_SERVER_TOO_BUSY) << e.Message();
        }
    };
    {
        SCOPED_TRACE("open connections");
        Hosted h(3, 64);
        auto a = h.Connect();
        auto b = h.Connect();
        auto c = h.Connect();
        expectBusy(h);
        // Before it says anything, a client beyond the cap reads a Fault of call 0, and the end.
        auto raw = h.Raw();
        std::vector<std::uint8_t> payload;
        ASSERT_TRUE(remote::ReadFrame(*raw, payload, 1 << 20));
        const auto fault = remote::wire::DecodeFault(payload);
        EXPECT_EQ(fault.callId, 0u);
        EXPECT_EQ(fault.code, com::RPC_S_SERVER_TOO_BUSY);
        EXPECT_TRUE(ClosedWithoutReply(*raw));
        EXPECT_EQ(a->Call("Echo", {1}), Variant(1));
        EXPECT_EQ(c->Call("Echo", {3}), Variant(3));
        // One leaves: a new client takes its place.
        b.reset();
        ASSERT_TRUE(h.Until([](const remote::HostStats& s) { return s.connections == 2; }));
        auto d = h.Connect();
        EXPECT_EQ(d->Call("Echo", {4}), Variant(4));
        EXPECT_EQ(h.host->Stats().refused, 2u);
        EXPECT_NE(h.Log().find("refused: 3 connections are open"), std::string::npos);
    }
    {
        SCOPED_TRACE("connections before their Hello");
        Hosted h(1000, 2);
        auto a = h.Connect();
        auto s1 = h.Raw();
        auto s2 = h.Raw();
        ASSERT_TRUE(h.Until([](const remote::HostStats& s) { return s.handshaking == 2; }));
        // The room is full: the oldest silent one makes way for the client, which is served.
        auto b = h.Connect();
        EXPECT_EQ(b->Call("Echo", {2}), Variant(2));
        EXPECT_TRUE(ClosedWithoutReply(*s1));
        EXPECT_EQ(a->Call("Echo", {1}), Variant(1));
        EXPECT_EQ(h.host->Stats().refused, 0u);
        EXPECT_EQ(h.host->Stats().displaced, 1u);
        EXPECT_NE(h.Log().find("without its Hello closed to make room"), std::string::npos);
        // The other goes at its time-out.
        h.nowMs += 5000;
        h.host->RunTimers();
        EXPECT_TRUE(ClosedWithoutReply(*s2));
    }
}

// A TCP connection from a loopback address of the test's choice (127.0.0.0/8 all reach the host).
int ConnectFrom(const std::string& from, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << from;
    return fd;
}

// Ends a connection with a reset instead of an orderly close.
void Reset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// True when the host has closed the connection (end of stream or reset).
bool HostClosed(int fd) {
    char b;
    return ::recv(fd, &b, 1, 0) <= 0;
}

TEST(HostileClients, SilentPeersCannotLockOutAPromptClient) {
    Hosted h(1000, 64, 8);
    const std::uint16_t port = h.host->Bound().at(0).port;
    // 200 silent connections: half of them from the clients' own address, half from a hundred others
    std::vector<int> silent;
    for (int i = 0; i < 200; ++i)
        silent.push_back(ConnectFrom(i % 2 ? "127.0.0.1" : "127.0.1." + std::to_string(1 + i / 2), port));
    auto good = h.Connect();
    EXPECT_EQ(good->Call("Echo", {"served"}), Variant("served"));
    // A second prompt client of the same address is served too.
    auto second = h.Connect();
    EXPECT_EQ(second->Call("Echo", {2}), Variant(2));
    const auto stats = h.host->Stats();
    EXPECT_LE(stats.handshaking, 64u);
    EXPECT_EQ(stats.refused, 0u);
    EXPECT_GE(stats.displaced, 200u - 64u);
    // The oldest ones were closed to make room; the newest of the other addresses still wait.
    EXPECT_TRUE(HostClosed(silent[0]));
    EXPECT_TRUE(HostClosed(silent[1]));
    ASSERT_TRUE(h.Until([](const remote::HostStats& s) { return s.connections <= 64u + 2u; }));
    for (int fd : silent)
        ::close(fd);
}

TEST(HostileClients, NoPeerEndsATlsServer) {
    const auto dir = std::filesystem::temp_directory_path() / ("hostile_tls_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto cert = remotetest::MakeTestCertificate(dir);
    remote::TlsOptions tls;
    tls.enabled = true;
    tls.certFile = cert.certFile;
    tls.keyFile = cert.keyFile;
    Hosted h(1000, 64, 1000, tls);
    const std::uint16_t port = h.host->Bound().at(0).port;
    SSL_CTX* client = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(client, nullptr);
    auto handshake = [&](int fd) {
        SSL* ssl = SSL_new(client);
        SSL_set_fd(ssl, fd);
        EXPECT_EQ(SSL_connect(ssl), 1);
        return ssl;
    };
    auto send = [](SSL* ssl, const std::vector<std::uint8_t>& frame) {
        EXPECT_EQ(SSL_write(ssl, frame.data(), static_cast<int>(frame.size())), static_cast<int>(frame.size()));
    };
    auto allClosed = [&] { return h.Until([](const remote::HostStats& s) { return s.connections == 0; }); };
    const auto hello = remote::wire::EncodeHello({remote::wire::kVersion, remotetest::kKey, remotetest::kProgId});
    const auto wrongKey = remote::wire::EncodeHello({remote::wire::kVersion, "wrong", remotetest::kProgId});
    {
        SCOPED_TRACE("silent until the time-out");
        int fd = ConnectFrom("127.0.0.1", port);
        ASSERT_TRUE(h.Until([](const remote::HostStats& s) { return s.handshaking == 1; }));
        h.nowMs += 5000;
        h.host->RunTimers();
        ASSERT_TRUE(allClosed());
        ::close(fd);
    }
    {
        SCOPED_TRACE("a handshake and no Hello until the time-out");
        int fd = ConnectFrom("127.0.0.1", port);
        SSL* ssl = handshake(fd);
        h.nowMs += 5000;
        h.host->RunTimers();
        ASSERT_TRUE(allClosed());
        SSL_free(ssl);
        ::close(fd);
    }
    // The host's answer races the reset: many rounds make sure that some answers meet it.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const auto* frame : {&hello, &wrongKey}) {
            int fd = ConnectFrom("127.0.0.1", port);
            SSL* ssl = handshake(fd);
            send(ssl, *frame);
            Reset(fd);
            SSL_free(ssl);
        }
    }
    ASSERT_TRUE(allClosed());
    // The host is alive and serves.
    auto good = h.Connect();
    EXPECT_EQ(good->Call("Echo", {"alive"}), Variant("alive"));
    SSL_CTX_free(client);
    std::filesystem::remove_all(dir);
}

TEST(HostileClients, ACallWhoseClientHasGoneIsCancelled) {
    Hosted h;
    auto& events = remotetest::TheEvents();
    {
        // a client calls and goes without waiting for the answer
        auto stream = h.Keyed();
        remote::wire::Call call;
        call.callId = 1;
        call.name = "Spin";
        remote::WriteFrame(*stream, remote::wire::EncodeCall(call));
        ASSERT_TRUE(events.WaitFor([&] { return events.blocked == 1; }));
        // a client that waits for its call meanwhile is left alone
        auto waiting = h.Connect();
        h.host->RunTimers();
        EXPECT_EQ(h.host->Stats().cancelled, 0u);
        stream.reset();
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (h.host->Stats().cancelled == 0 && std::chrono::steady_clock::now() < limit) {
            h.host->RunTimers(); // the timer's round, as often as the test likes
            std::this_thread::yield();
        }
        ASSERT_TRUE(events.WaitFor([&] { return events.spinsEnded == 1 && events.destroyed == 1; }));
        EXPECT_EQ(events.spinsCancelled, 1);
        EXPECT_EQ(waiting->Call("Echo", {1}), Variant(1));
        EXPECT_NE(h.Log().find("closed during a call; the call is cancelled"), std::string::npos);
    }
    {
        // the host that stops cancels the calls that run
        auto client = h.Connect();
        std::thread caller([&] {
            try {
                client->Call("Spin", {});
            } catch (const std::exception&) {
            }
        });
        ASSERT_TRUE(events.WaitFor([&] { return events.blocked == 2; }));
        h.host->Stop();
        caller.join();
        EXPECT_EQ(events.spinsCancelled, 2);
    }
}

TEST(HostileClients, TextsThatAreNotUtf8AreRefusedAndNeverEchoed) {
    Hosted h;
    const std::string stray = "Ec\xFFho";
    auto frameWithName = [](const std::string& name) {
        // The encoder refuses such a text, so the frame is put together by hand.
        remote::wire::Call call;
        call.callId = 7;
        call.name = std::string(name.size(), 'n');
        auto frame = remote::wire::EncodeCall(call);
        std::copy(name.begin(), name.end(), frame.begin() + 4 + 1 + 4 + 1 + 4);
        return frame;
    };
    auto frameWithArgument = [](const std::string& text) {
        remote::wire::Call call;
        call.callId = 8;
        call.name = "Echo";
        call.args = {Variant(std::string(text.size(), 't'))};
        auto frame = remote::wire::EncodeCall(call);
        std::copy(text.begin(), text.end(), frame.end() - static_cast<std::ptrdiff_t>(text.size()));
        return frame;
    };
    auto helloWithClass = [](const std::string& cls) {
        auto frame = remote::wire::EncodeHello(
            {remote::wire::kVersion, remotetest::kKey, std::string(cls.size(), 'c')});
        std::copy(cls.begin(), cls.end(), frame.end() - static_cast<std::ptrdiff_t>(cls.size()));
        return frame;
    };
    struct Case {
        const char* name;
        bool keyed;
        std::vector<std::uint8_t> frame;
    };
    const std::vector<Case> cases = {
        {"a member name", true, frameWithName(stray)},
        {"a text argument", true, frameWithArgument(stray)},
        {"the class of a Hello", false, helloWithClass("Testhost.co\xC0\xAFTestServer")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = c.keyed ? h.Keyed() : h.Raw();
        remote::WriteFrame(*stream, c.frame);
        EXPECT_TRUE(ClosedWithoutReply(*stream));
    }
    const std::string log = h.Log();
    EXPECT_NE(log.find("not UTF-8"), std::string::npos);
    EXPECT_TRUE(rtl::IsValidUtf8(log)) << "the bad bytes are never quoted";

    // Texts of the server itself that are not UTF-8 never reach the client as they are.
    auto good = h.Connect();
    try {
        good->Call("BadText", {false});
        ADD_FAILURE() << "a text that is not UTF-8 was sent";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::DISP_E_TYPEMISMATCH);
    }
    try {
        good->Call("BadText", {true});
        ADD_FAILURE() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::E_UNEXPECTED);
        EXPECT_EQ(e.Message(), "Invalid object name 'go\xEF\xBF\xBD"
                               "ds'.");
    }
    EXPECT_EQ(good->Call("Echo", {"still served"}), Variant("still served"));
}

} // namespace
