// Clients that do not play along: silent and slow ones before their Hello, frames that announce more than
// they carry, more connections than the host takes, texts that are not UTF-8.

#include <gtest/gtest.h>

#include <atomic>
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
    explicit Hosted(std::size_t maxConnections = 1000, std::size_t maxHandshakes = 64) {
        remotetest::ResetEvents();
        remote::HostOptions o;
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
        expectBusy(h);
        EXPECT_EQ(a->Call("Echo", {1}), Variant(1));
        // The silent ones go at their time-out; then clients are taken again.
        h.nowMs += 5000;
        h.host->RunTimers();
        auto b = h.Connect();
        EXPECT_EQ(b->Call("Echo", {2}), Variant(2));
        EXPECT_NE(h.Log().find("refused: 2 connections wait for their handshake"), std::string::npos);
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
