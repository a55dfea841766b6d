/*
 * Runs a RemoteHost that serves the test class TTestServer and drives it as clients do: in
 * process, over TCP, over a Unix socket and over TLS. Served starts a host for one transport and
 * makes matching connections; the OverEveryTransport tests repeat a scenario per transport, while
 * the RemoteHost tests choose their own set-up. Calls go through proxies or, where a test needs a
 * broken or half-finished exchange, as raw frames on a stream. Server instances report their
 * progress through the process-wide TheEvents, which Served resets before building its host and on
 * which tests wait when the server acts on another thread.
 */
#include "remote/RemoteHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "TestServer.h"
#include "com/ComErrors.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "remote/Session.h"
#include "remote/Wire.h"
#include "rtl/Strings.h"

namespace {

using remotetest::TheEvents;
using rtl::Variant;

enum class Transport { Local, Tcp, Unix, Tls };

std::string Name(Transport t) {
    switch (t) {
    case Transport::Local:
        return "Local";
    case Transport::Tcp:
        return "Tcp";
    case Transport::Unix:
        return "Unix";
    case Transport::Tls:
        return "Tls";
    }
    return "?";
}

// The program's folder for its certificate's files, removed when the program ends.
std::filesystem::path TempDir() {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folders.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("remote_tests_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            // The error_code overload reports failure without throwing, which matters in a
            // destructor that runs at program exit.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    // Created on the first call and destroyed at normal program exit, so the path stays valid for
    // the tests that share it.
    static const Folder folder;
    return folder.path;
}

// Made once, on first use, because generating an RSA key is slow. The certificate is self-signed,
// so the same file serves the host as its certificate and the clients as their CA.
const remotetest::TestCertificate& Certificate() {
    static const remotetest::TestCertificate cert = remotetest::MakeTestCertificate(TempDir());
    return cert;
}

// A host with the test class on one transport, and connections to it.
class Served {
public:
    // Starts the host before returning, so a test can connect at once. A handshakesPerAddress of 0
    // leaves the host's own default in force.
    explicit Served(Transport t, std::string key = remotetest::kKey, std::size_t handshakesPerAddress = 0)
        : transport_(t) {
        // Counters left by an earlier test would spoil exact checks such as destroyed == 1, so
        // they are cleared before the new host can create anything.
        remotetest::ResetEvents();
        remote::HostOptions o;
        if (handshakesPerAddress) o.maxHandshakesPerAddress = handshakesPerAddress;
        o.installationKey = std::move(key);
        // With no timer thread, the idle check of an instance does not fire by itself in the
        // middle of a test.
        o.timerThread = false;
        // The callback keeps a pointer to this Served and may run on the host's threads, hence the
        // lock. The object must therefore stay where it was built.
        o.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        };
        // Port 0 lets the system pick a free port; Connect learns the real one from Bound().
        if (t == Transport::Tcp || t == Transport::Tls)
            o.listen.push_back(remote::Endpoint{"127.0.0.1", 0, ""});
        if (t == Transport::Unix) {
            // Each Unix host gets a fresh socket path, s1, then s2 and so on, so a socket file
            // left by one test cannot collide with the next.
            static std::atomic<int> n{0};
            o.listen.push_back(remote::Endpoint{"", 0, (TempDir() / ("s" + std::to_string(++n))).string()});
        }
        if (t == Transport::Tls) {
            o.tls.enabled = true;
            o.tls.certFile = Certificate().certFile;
            o.tls.keyFile = Certificate().keyFile;
        }
        host = std::make_unique<remote::RemoteHost>(std::move(o));
        // The class is registered before Start, so it is known by the time the first client can
        // connect.
        host->AddClass(remotetest::TTestServer::Class());
        host->Start();
    }

    // Settings that match this host. Under TLS the client trusts exactly the test certificate and
    // names the server itself, since it connects by loopback address and not by host name.
    remote::ClientSettings Client(std::string key = remotetest::kKey) const {
        remote::ClientSettings s;
        s.installationKey = std::move(key);
        if (transport_ == Transport::Tls) {
            s.tls.enabled = true;
            s.tls.caFile = Certificate().certFile;
            s.tls.serverName = "localhost";
        }
        return s;
    }

    // Local asks the host object directly and needs no endpoint; the other transports dial the
    // first bound endpoint. The key and class can be replaced to provoke a refusal.
    com::DispatchPtr Connect(std::string key = remotetest::kKey, std::string cls = remotetest::kProgId) {
        if (transport_ == Transport::Local) return host->ConnectLocal(cls, key);
        return remote::ConnectRemote(host->Bound().at(0), cls, Client(std::move(key)));
    }

    // Joins the lines into a copy under the lock, so the caller can search it while the host goes
    // on logging.
    std::string Log() {
        std::lock_guard lock(logMutex);
        std::string all;
        for (auto& l : log)
            all += l + "\n";
        return all;
    }

    // the log outlives the host, which may still write to it while it stops
    std::mutex logMutex;
    std::vector<std::string> log;
    // Members are destroyed in reverse order of declaration, so this one has to stay below
    // logMutex and log.
    std::unique_ptr<remote::RemoteHost> host;

private:
    Transport transport_;
};

class OverEveryTransport : public testing::TestWithParam<Transport> {};

// The generator makes the transport the last part of the test name, as in
// Remote/OverEveryTransport.EachConnectionHasItsOwnInstance/Tcp. GoogleTest needs these names to
// be unique and alphanumeric, so a new transport needs its own case in Name.
INSTANTIATE_TEST_SUITE_P(Remote, OverEveryTransport,
                         testing::Values(Transport::Local, Transport::Tcp, Transport::Unix, Transport::Tls),
                         [](const auto& info) { return Name(info.param); });

TEST_P(OverEveryTransport, EveryVariantTypeTravelsInAndOut) {
    Served s(GetParam());
    auto obj = s.Connect();
    // The values include edge cases for an encoder: an integer beyond 32 bits, text outside ASCII,
    // a string with a zero byte inside (hence its explicit length of 3), bytes up to 255 and an
    // array within an array.
    const std::vector<Variant> values = {
        Variant(),
        rtl::Null(),
        Variant(true),
        Variant(false),
        Variant(-123456),
        Variant(static_cast<long long>(9000000000LL)),
        Variant(3.25),
        Variant(rtl::Currency::FromRaw(-12345678)),
        Variant(rtl::TDateTime(45276.75)),
        Variant("Ошибка выполнения запроса"),
        Variant(std::string("a\0b", 3)),
        Variant(rtl::Bytes{0, 1, 2, 255}),
        rtl::VarArrayOf({1, "two", rtl::VarArrayOf({3.5, rtl::Null()})}),
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.TypeName());
        Variant back = obj->Call("Echo", {v});
        // The kind is compared separately, so a value that arrives equal but as another type still
        // fails the test.
        EXPECT_EQ(back.Kind(), v.Kind());
        EXPECT_EQ(back, v);
        // And by reference: the server writes the value into the caller's variable.
        Variant target = "old";
        // Swap returns what the variable held before, which proves that "old" travelled to the
        // server as well as the new value travelling back.
        Variant previous = obj->Call("Swap", {v, com::ByRef(target)});
        EXPECT_EQ(previous, Variant("old"));
        EXPECT_EQ(target.Kind(), v.Kind());
        EXPECT_EQ(target, v);
    }
}

TEST_P(OverEveryTransport, OutParametersUnknownNamesAndServerErrors) {
    Served s(GetParam());
    auto obj = s.Connect();
    Variant err = "stale";
    // The 7 is kept in the instance's config, and getIDParam reads it back here and again after
    // the errors below.
    obj->Call("SetConnectString", {7, com::ByRef(err)});
    EXPECT_TRUE(err.IsEmpty()); // cleared on entry, never written
    Variant param;
    obj->Call("getIDParam", {com::ByRef(param)});
    EXPECT_EQ(param, Variant(7));

    // No method of this name is registered, so the lookup itself has to fail with the standard
    // code and text.
    try {
        obj->Call("MakeProviderR", {"clExe"});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::DISP_E_UNKNOWNNAME);
        EXPECT_EQ(e.Message(), "Unknown name.");
    }
    // The server throws an EDatabaseError; the client must see an EOleException with the same
    // message, the class's ProgID as its source and a general error code.
    try {
        obj->Call("Fail", {"Invalid column name 'x'."});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "Invalid column name 'x'.");
        EXPECT_EQ(e.Source(), remotetest::kProgId);
        EXPECT_EQ(e.ErrorCode(), com::E_UNEXPECTED);
    }
    // The instance stays usable, with its state.
    obj->Call("getIDParam", {com::ByRef(param)});
    EXPECT_EQ(param, Variant(7));
    // Ids by name, then a call by id.
    const com::DispId id = obj->GetIDOfName("getidparam");
    // Invoke writes out values straight into the argument vector, so one empty slot is passed and
    // read back afterwards.
    std::vector<Variant> args(1);
    obj->Invoke(id, com::InvokeKind::Method, args);
    EXPECT_EQ(args[0], Variant(7));
}

TEST_P(OverEveryTransport, ClientDatasetsFetchPacketsAndApplyDeltasByProviderName) {
    Served s(GetParam());
    remote::TLocalConnection local;
    remote::TSocketConnection sock;
    remote::TCustomRemoteServer* conn = &local;
    // TSocketConnection is given no key or TLS options of its own here, so they come from these
    // shared settings. They are cleared at the end of the test to keep them from reaching later
    // ones.
    remote::SetClientSettings(s.Client());
    // The in-process connection finds the class by ProgID, the socket one by class id, so both
    // ways of naming it are covered.
    if (GetParam() == Transport::Local) {
        local.SetHost(s.host.get());
        local.SetServerName(remotetest::kProgId);
    } else {
        const auto at = s.host->Bound().at(0);
        sock.SetHost(at.host);
        sock.SetPort(at.port);
        sock.SetSocketPath(at.unixPath);
        sock.SetServerGUID(remotetest::kClsid);
        conn = &sock;
    }
    {
        // The inner scope destroys the dataset while the connection it uses is still open.
        data::TClientDataSet ds;
        ds.SetProviderName("DSCLEXE"); // provider names without regard to case
        ds.SetRemoteServer(conn);
        ds.Open();
        // The three rows are those the TTestServer constructor puts in its table, with "Шприц"
        // first.
        EXPECT_EQ(ds.RecordCount(), 3);
        EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Шприц");
        ds.Edit();
        ds.FieldByName("NAME").SetAsString("Перевязка");
        ds.Post();
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(4);
        ds.FieldByName("NAME").SetAsString("Йод");
        ds.Post();
        // The -1 sets no limit on errors, and the result is the number of errors. One edited and
        // one appended record make the two statements checked below.
        EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    }
    // The delta reached the provider's resolver on the server, values and all.
    const Variant statements = conn->AppServer()->Call("Statements");
    // An assertion, not an expectation, because the next lines index both elements.
    ASSERT_EQ(statements.AsArray().size(), 2u);
    // TMemTable records each statement with its parameter values appended, so the new names can be
    // found in the text even if the SQL itself holds placeholders.
    const std::string update = statements.AsArray()[0].AsString();
    const std::string insert = statements.AsArray()[1].AsString();
    EXPECT_NE(rtl::UpperCase(update).find("UPDATE"), std::string::npos) << update;
    EXPECT_NE(update.find("Перевязка"), std::string::npos) << update;
    EXPECT_NE(rtl::UpperCase(insert).find("INSERT"), std::string::npos) << insert;
    EXPECT_NE(insert.find("Йод"), std::string::npos) << insert;
    // The name comes back as it was registered, although the dataset asked for it in capitals.
    EXPECT_EQ(conn->AS_GetProviderNames(), rtl::VarArrayOf({"dsclExe"}));
    // The provider's OnDataRequest returns its input, and throws when that input is "fail".
    EXPECT_EQ(conn->AS_DataRequest("dsclExe", 5), Variant(5));
    try {
        conn->AS_DataRequest("dsclExe", "fail");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "Incorrect syntax near 'sql'.");
    }
    try {
        int recsOut = 0;
        Variant params, owner;
        // The message must name the missing provider, so that the user of a misconfigured dataset
        // can tell which one was asked for.
        conn->AS_GetRecords("dsNoSuch", -1, recsOut, 0, "", params, owner);
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(e.Message().find("dsNoSuch"), std::string::npos) << e.Message();
    }
    conn->Close();
    // Over a socket the server notices the close on its own thread, so the destruction is waited
    // for and not read at once.
    EXPECT_TRUE(TheEvents().WaitFor([] { return TheEvents().destroyed == 1; }));
    remote::SetClientSettings({});
}

TEST_P(OverEveryTransport, WrongInstallationKeyIsRefusedAndNeverLogged) {
    Served s(GetParam());
    try {
        s.Connect("guessed-key");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::E_ACCESSDENIED);
    }
    // Both counts at zero show that the key is checked before an instance is built, not after.
    EXPECT_EQ(s.host->InstanceCount(), 0u);
    EXPECT_EQ(TheEvents().created, 0);
    const std::string log = s.Log();
    // The refusal must be logged, yet neither the key that was tried nor the right one may appear
    // in the text.
    EXPECT_NE(log.find("wrong installation key"), std::string::npos);
    EXPECT_EQ(log.find("guessed-key"), std::string::npos);
    EXPECT_EQ(log.find(remotetest::kKey), std::string::npos);
    // The right key still works.
    EXPECT_NO_THROW(s.Connect());
}

TEST_P(OverEveryTransport, EachConnectionHasItsOwnInstance) {
    Served s(GetParam());
    auto a = s.Connect();
    auto b = s.Connect();
    Variant v;
    a->Call("Inc", {com::ByRef(v)});
    a->Call("Inc", {com::ByRef(v)});
    // The counter lives in the instance, so a reaches 2 while the first call on b gives 1 into the
    // same variable.
    EXPECT_EQ(v, Variant(2));
    b->Call("Inc", {com::ByRef(v)});
    EXPECT_EQ(v, Variant(1));
    EXPECT_EQ(s.host->InstanceCount(), 2u);
    a.reset(); // releasing the proxy releases the instance
    EXPECT_TRUE(TheEvents().WaitFor([] { return TheEvents().destroyed == 1; }));
    EXPECT_EQ(s.host->InstanceCount(), 1u);
    b->Call("Inc", {com::ByRef(v)});
    EXPECT_EQ(v, Variant(2));
}

TEST_P(OverEveryTransport, InstanceThatFreedItselfFailsLaterCallsCleanly) {
    Served s(GetParam());
    auto obj = s.Connect();
    obj->Call("FreeMe");
    // Read without waiting: the instance must already be gone when the call that freed it returns.
    EXPECT_EQ(TheEvents().destroyed, 1);
    EXPECT_EQ(s.host->InstanceCount(), 0u);
    try {
        obj->Call("Echo", {1});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::CO_E_OBJNOTCONNECTED);
    }
    // Still 1, so the failed call neither created a replacement that then died nor destroyed the
    // instance twice.
    EXPECT_EQ(TheEvents().destroyed, 1);
}

TEST_P(OverEveryTransport, ObjectReferencesCannotTravel) {
    if (GetParam() == Transport::Local) GTEST_SKIP() << "the in-process connection encodes the same way";
    Served s(GetParam());
    auto obj = s.Connect();
    try {
        obj->Call("GetDispatch");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::DISP_E_TYPEMISMATCH);
    }
    // The failure concerns one result, not the connection, which goes on serving calls.
    EXPECT_EQ(obj->Call("Echo", {1}), Variant(1));
}

// ---------------------------------------------------------------------------------------------------

TEST(RemoteHost, IdleInstanceFreesItselfOnTheTimerAndLaterCallsTouchNothing) {
    // The host reads this variable as its clock, so the test moves time by adding milliseconds. It
    // is declared before the host because the callback refers to it.
    std::atomic<long long> nowMs{1000000};
    remotetest::ResetEvents();
    remote::HostOptions o;
    o.installationKey = remotetest::kKey;
    o.timerThread = false;
    o.now = [&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
    remote::RemoteHost host(o);
    host.AddClass(remotetest::TTestServer::Class());
    host.Start();
    // Both instances are created at the same clock reading, so their two-minute timers fall due
    // together.
    auto active = host.ConnectLocal(remotetest::kProgId, remotetest::kKey);
    auto idle = host.ConnectLocal(remotetest::kProgId, remotetest::kKey);

    // The first tick after two minutes: the instance that never stamped its activity goes at once.
    Variant dt;
    active->Call("GetSystemDT", {com::ByRef(dt)});
    EXPECT_EQ(dt, Variant(rtl::TDateTime(45000.5)));
    // At 119 seconds no timer is due and both survive. One second later both checks run: idle has
    // no activity stamp and goes, while active was stamped by GetSystemDT two minutes ago and
    // stays.
    nowMs += 119000;
    host.RunTimers();
    EXPECT_EQ(host.InstanceCount(), 2u);
    nowMs += 1000;
    host.RunTimers();
    EXPECT_EQ(host.InstanceCount(), 1u);
    EXPECT_EQ(TheEvents().destroyed, 1);
    EXPECT_THROW(idle->Call("Echo", {1}), rtl::EOleException);

    // The active one goes at the first tick after more than five whole idle minutes.
    nowMs += 120000; // idle 4 minutes
    host.RunTimers();
    EXPECT_EQ(host.InstanceCount(), 1u);
    nowMs += 120000; // idle 6 minutes
    host.RunTimers();
    EXPECT_EQ(host.InstanceCount(), 0u);
    try {
        active->Call("Inc", {Variant()});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::CO_E_OBJNOTCONNECTED);
    }
}

TEST(RemoteHost, InstancesOfDifferentClientsRunInParallel) {
    Served s(Transport::Tcp);
    auto a = s.Connect();
    auto b = s.Connect();
    Variant metA, metB;
    // Call blocks until the server answers, so the two calls need two threads. If the host ran
    // instances one after another, the first would wait for a partner until its time ran out and
    // report false.
    std::thread t([&] { a->Call("Rendezvous", {com::ByRef(metA)}); });
    b->Call("Rendezvous", {com::ByRef(metB)});
    t.join();
    EXPECT_EQ(metA, Variant(true));
    EXPECT_EQ(metB, Variant(true));
}

TEST(RemoteHost, ManyClientsAtOnceEachKeepTheirState) {
    constexpr int kClients = 16, kCalls = 50;
    // All of them connect from one address at once: on a busy machine more than the host's default share
    // of connections without their Hello (8 an address) may have connected before any of them has written
    // its Hello, and the host would close the oldest to make room (HostileClients test that). The room
    // here holds them all, so that what is tested is each client's own state.
    Served s(Transport::Tcp, remotetest::kKey, kClients);
    std::vector<std::thread> threads;
    // The threads count successes and the main thread checks the total. A counter shared between
    // clients would run past 50 for some of them, and good would stay below 16.
    std::atomic<int> good{0};
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&] {
            auto obj = s.Connect();
            Variant v;
            for (int i = 0; i < kCalls; ++i)
                obj->Call("Inc", {com::ByRef(v)});
            if (v == Variant(kCalls)) ++good;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), kClients);
}

TEST(RemoteHost, ClientThatDisconnectsMidCallLeavesTheServerServing) {
    Served s(Transport::Tcp);
    // A raw stream stands in for the proxy, whose Call would wait for the reply and so could not
    // drop the connection halfway.
    auto stream = remote::Connect(s.host->Bound().at(0), nullptr);
    remote::WriteFrame(
        *stream, remote::wire::EncodeHello({remote::wire::kVersion, remotetest::kKey, remotetest::kProgId}));
    std::vector<std::uint8_t> payload;
    // The Welcome has to be read before a call is sent; the last argument limits an incoming frame
    // to 1 MiB.
    ASSERT_TRUE(remote::ReadFrame(*stream, payload, 1 << 20));
    ASSERT_EQ(remote::wire::TypeOf(payload), remote::wire::MessageType::Welcome);
    remote::wire::Call call;
    call.callId = 1;
    call.name = "Block";
    remote::WriteFrame(*stream, remote::wire::EncodeCall(call));
    // Waits until the server is inside Block, since closing earlier would test a call that had not
    // started.
    ASSERT_TRUE(TheEvents().WaitFor([] { return TheEvents().blocked == 1; }));
    stream.reset(); // the client goes away while its call runs
    {
        // The flag is set under the mutex that Block holds while testing it, so the notification
        // cannot slip in between its test and its wait.
        std::lock_guard lock(TheEvents().mutex);
        TheEvents().release = true;
    }
    TheEvents().cv.notify_all();
    // The call finishes, then the instance is destroyed; other clients are served.
    EXPECT_TRUE(TheEvents().WaitFor([] { return TheEvents().destroyed == 1; }));
    auto other = s.Connect();
    EXPECT_EQ(other->Call("Echo", {5}), Variant(5));
}

TEST(RemoteHost, MalformedAndOversizedFramesCloseOnlyThatConnection) {
    Served s(Transport::Tcp);
    auto good = s.Connect();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    remote::wire::Call early;
    early.name = "Echo";
    // A frame starts with a four-byte length, low byte first. The garbage case announces 5 bytes
    // and carries 5, and the bad hello announces 11 and carries 11, so these are read whole and
    // fail on content; the oversized one announces 2147483647.
    const std::vector<Case> cases = {
        {"garbage", {0x05, 0, 0, 0, 0xFF, 0x01, 0x02, 0x03, 0x04}},
        {"oversized length", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
        {"empty frame", {0, 0, 0, 0}},
        {"call before hello", remote::wire::EncodeCall(early)},
        {"hello with bad magic", {0x0B, 0, 0, 0, 1, 'X', 'X', 'X', 'X', 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = remote::Connect(s.host->Bound().at(0), nullptr);
        stream->WriteAll(c.bytes.data(), c.bytes.size());
        std::vector<std::uint8_t> payload;
        // The server closes the connection without a reply.
        EXPECT_FALSE(remote::ReadFrame(*stream, payload, 1 << 20));
    }
    EXPECT_NE(s.Log().find("Protocol error"), std::string::npos);
    EXPECT_EQ(good->Call("Echo", {"alive"}), Variant("alive"));
    // The one instance left belongs to good; none of the broken connections got as far as having
    // its own.
    EXPECT_EQ(s.host->InstanceCount(), 1u);
}

TEST(RemoteHost, MalformedFrameAfterTheHandshakeDestroysThatInstanceOnly) {
    Served s(Transport::Tcp);
    auto good = s.Connect();
    auto stream = remote::Connect(s.host->Bound().at(0), nullptr);
    remote::WriteFrame(
        *stream, remote::wire::EncodeHello({remote::wire::kVersion, remotetest::kKey, remotetest::kProgId}));
    std::vector<std::uint8_t> payload;
    ASSERT_TRUE(remote::ReadFrame(*stream, payload, 1 << 20));
    // The length 6 matches the six bytes after it, so the frame arrives complete and is rejected
    // for its content, at a point where this connection already owns an instance.
    const std::vector<std::uint8_t> bad = {6, 0, 0, 0, 3, 1, 0, 0, 0, 9};
    stream->WriteAll(bad.data(), bad.size());
    EXPECT_FALSE(remote::ReadFrame(*stream, payload, 1 << 20));
    EXPECT_TRUE(TheEvents().WaitFor([] { return TheEvents().destroyed == 1; }));
    EXPECT_EQ(good->Call("Echo", {1}), Variant(1));
}

TEST(RemoteHost, UnknownClassAndPlainClientOfATlsHostFailWithTheReason) {
    Served s(Transport::Tls);
    try {
        // The key is right here, so the refusal is about the class and carries the code for an
        // unregistered one.
        s.Connect(remotetest::kKey, "Nobody.coNothing");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::REGDB_E_CLASSNOTREG);
    }
    // The key is right but TLS is left off, so the connection has to fail at the transport.
    remote::ClientSettings plain;
    plain.installationKey = remotetest::kKey;
    EXPECT_THROW(remote::ConnectRemote(s.host->Bound().at(0), remotetest::kProgId, plain),
                 rtl::EOleException);
    // A client that does not trust the certificate refuses the server.
    remote::ClientSettings untrusting = s.Client();
    untrusting.tls.caFile = (TempDir() / "nonexistent.pem").string();
    EXPECT_THROW(remote::ConnectRemote(s.host->Bound().at(0), remotetest::kProgId, untrusting),
                 rtl::EOleException);
    // A readable certificate that did not sign the host's: unlike the missing file, this gets as
    // far as verification, and the message must say so.
    auto other = remotetest::MakeTestCertificate(TempDir(), "other");
    untrusting.tls.caFile = other.certFile;
    try {
        remote::ConnectRemote(s.host->Bound().at(0), remotetest::kProgId, untrusting);
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(e.Message().find("certificate"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(s.Connect()->Call("Echo", {2}), Variant(2));
}

TEST(RemoteHost, BindBeyondLoopbackRequiresTls) {
    remote::HostOptions o;
    o.listen.push_back(remote::Endpoint{"0.0.0.0", 0, ""});
    remote::RemoteHost host(o);
    EXPECT_THROW(host.Start(), rtl::EInvalidOperation);
    remote::ClientSettings plain;
    // The client keeps the same rule: without TLS, a connection to an address beyond loopback must
    // fail.
    EXPECT_THROW(remote::ConnectRemote(remote::Endpoint{"10.1.2.3", 211, ""}, "X.Y", plain),
                 rtl::EOleException);
}

TEST(RemoteHost, StopDestroysEveryInstanceAndLaterCallsFail) {
    Served s(Transport::Tcp);
    auto remoteObj = s.Connect();
    auto localObj = s.host->ConnectLocal(remotetest::kProgId, remotetest::kKey);
    s.host->Stop();
    // Checked without waiting, so Stop must not return before both the remote and the local
    // instance are destroyed.
    EXPECT_EQ(TheEvents().destroyed, 2);
    EXPECT_THROW(remoteObj->Call("Echo", {1}), rtl::EOleException);
    EXPECT_THROW(localObj->Call("Echo", {1}), rtl::EOleException);
}

TEST(RemoteHost, ListsLiveInstancesAndReportsChanges) {
    Served s(Transport::Tcp);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> changes;
    // Set before the first connection so that the creation is reported too. It can run on a host
    // thread, hence the mutex around changes.
    s.host->OnInstanceChange = [&](const remote::InstanceInfo& info, bool created) {
        std::lock_guard lock(m);
        changes.push_back((created ? "+" : "-") + info.progId);
        cv.notify_all();
    };
    auto obj = s.Connect();
    auto list = s.host->Instances();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].progId, remotetest::kProgId);
    EXPECT_NE(list[0].peer.find("127.0.0.1"), std::string::npos);
    obj.reset();
    std::unique_lock lock(m);
    // The removal follows the release of the proxy at some later moment; the wait gives up after
    // 20 seconds so that a lost report fails the test without hanging it.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (std::vector<std::string>{std::string("+") + remotetest::kProgId,
                                                 std::string("-") + remotetest::kProgId}));
}

} // namespace
