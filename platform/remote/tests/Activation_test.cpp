/*
 * Checks how a class is found by name and reached: activation entries are written to a store,
 * looked up by ProgID or class id, and used to open a connection to a live host. The registry
 * tests run on a memory store, except one that goes through the system registry under a temporary
 * data root. The DcomConnection tests start a RemoteHost in this process and register its port, so
 * a client call passes through look-up, connection and handshake to a real instance. The last test
 * stands apart and covers how ConsoleState hands its change notice to another thread.
 */
#include "remote/ActivationRegistry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TestServer.h"
#include "com/ComErrors.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "remote/ConsoleState.h"
#include "remote/RemoteHost.h"

namespace {

using rtl::Variant;

// An entry for the test class on the loopback address. The computer stays unset, which makes it
// the class entry that Find("") returns; a test that wants a named computer's entry fills in that
// field itself.
remote::ActivationEntry Entry(std::uint16_t port) {
    remote::ActivationEntry e;
    e.progId = remotetest::kProgId;
    e.clsid = remotetest::kClsid;
    e.description = "coTestServer Object";
    e.threadingModel = "Free";
    e.endpoint = remote::Endpoint{"127.0.0.1", port, ""};
    return e;
}

// The look-ups use a ProgID in capitals and a class id in lower case without braces, so matching
// must not depend on how the caller spells either one.
TEST(ActivationRegistry, RegistersFindsAndUnregistersByProgIdAndClsid) {
    remote::ActivationRegistry reg(remote::MakeMemoryActivationStore());
    reg.Register(Entry(2110));
    auto byProgId = reg.Find("", "TESTHOST.COTESTSERVER");
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(byProgId->clsid, remotetest::kClsid);
    EXPECT_EQ(byProgId->endpoint.port, 2110);
    auto byClsid = reg.Find("", "5d1c6f0a-3b7e-4c2d-9e8f-1a2b3c4d5e6f");
    ASSERT_TRUE(byClsid);
    EXPECT_EQ(byClsid->progId, remotetest::kProgId);
    EXPECT_EQ(reg.Store().ReadString("SOFTWARE\\Classes\\CLSID\\" + std::string(remotetest::kClsid),
                                     "ThreadingModel"),
              "Free");

    // The transport marks of the server programs.
    reg.SetClassValue(remotetest::kClsid, "Sockets", "1");
    reg.SetClassValue(remotetest::kClsid, "Web", "1");
    EXPECT_EQ(reg.ClassValue(remotetest::kClsid, "Sockets"), "1");
    reg.DeleteClassValue(remotetest::kClsid, "Web");
    EXPECT_FALSE(reg.ClassValue(remotetest::kClsid, "Web"));

    // Removing by ProgID has to take the class id side along; a leftover there would still be
    // found by the second Find.
    reg.Unregister(remotetest::kProgId);
    EXPECT_FALSE(reg.Find("", remotetest::kProgId));
    EXPECT_FALSE(reg.Find("", remotetest::kClsid));
    EXPECT_FALSE(reg.ClsidOf(remotetest::kProgId));
}

TEST(ActivationRegistry, NamedComputersHaveTheirOwnEntryOrTheClassEntryOnThatHost) {
    remote::ActivationRegistry reg(remote::MakeMemoryActivationStore());
    reg.Register(Entry(2110));
    auto other = Entry(3000);
    other.computer = "reports-srv";
    other.endpoint.host = "10.0.0.5";
    other.tls = true;
    reg.Register(other);
    auto e = reg.Find("reports-srv", remotetest::kProgId);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->endpoint.host, "10.0.0.5");
    EXPECT_EQ(e->endpoint.port, 3000);
    EXPECT_TRUE(e->tls);
    auto guess = reg.Find("clinic-2", remotetest::kProgId);
    ASSERT_TRUE(guess);
    EXPECT_EQ(guess->endpoint.host, "clinic-2");
    EXPECT_EQ(guess->endpoint.port, 2110);
    // The backslash separates keys in the store's paths, so a computer name that contains one is
    // refused.
    EXPECT_THROW(reg.Find("a\\b", remotetest::kProgId), rtl::EArgumentException);
    // Removing the class also removes what was registered for named computers; otherwise
    // reports-srv would still resolve to 10.0.0.5.
    reg.Unregister(remotetest::kClsid);
    EXPECT_FALSE(reg.Find("reports-srv", remotetest::kProgId));
}

// The result tells whether a switch was handled: false for a bare program name, true for either
// switch. The arguments cover both the slash and the dash, and both upper and lower case.
TEST(ActivationRegistry, RegistrationSwitchesWriteAndRemoveTheEntries) {
    remote::ActivationRegistry reg(remote::MakeMemoryActivationStore());
    const char* none[] = {"dossier"};
    EXPECT_FALSE(remote::HandleRegistrationSwitches(1, none, {Entry(1)}, reg));
    const char* regArgs[] = {"dossier", "/REGSERVER"};
    EXPECT_TRUE(remote::HandleRegistrationSwitches(2, regArgs, {Entry(1)}, reg));
    EXPECT_TRUE(reg.Find("", remotetest::kProgId));
    const char* unregArgs[] = {"dossier", "-unregserver"};
    EXPECT_TRUE(remote::HandleRegistrationSwitches(2, unregArgs, {Entry(1)}, reg));
    EXPECT_FALSE(reg.Find("", remotetest::kProgId));
}

TEST(ActivationRegistry, TheDefaultStoreIsTheSystemRegistry) {
    const auto root = std::filesystem::temp_directory_path() / ("remote_reg_" + std::to_string(::getpid()));
    os::ScopedDataRoot scoped(root);
    remote::ActivationRegistry reg(remote::MakeRegistryActivationStore());
    reg.Register(Entry(2110));
    reg.SetClassValue(remotetest::kClsid, "Sockets", "1");
    // Reads back through TRegistry instead of the ActivationRegistry, which proves where the
    // values land. The port is stored as text.
    os::TRegistry sys(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(
        sys.OpenKeyReadOnly("SOFTWARE\\Classes\\CLSID\\" + std::string(remotetest::kClsid) + "\\Remote"));
    EXPECT_EQ(sys.ReadString("Port"), "2110");
    auto e = reg.Find("", remotetest::kProgId);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->endpoint.port, 2110);
    EXPECT_EQ(reg.ClassValue(remotetest::kClsid, "Sockets"), "1");
    reg.Unregister(remotetest::kProgId);
    EXPECT_FALSE(reg.Find("", remotetest::kProgId));
    std::filesystem::remove_all(root);
}

class DcomConnection : public testing::Test {
protected:
    // The order matters: the data root is in place before the default registry is written, and the
    // host is started before the entry is built, because listening on port 0 lets the system pick
    // the port and Bound() supplies the real one.
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("remote_dcom_" + std::to_string(::getpid()));
        scoped_ = std::make_unique<os::ScopedDataRoot>(root_);
        remotetest::ResetEvents();
        remote::HostOptions o;
        o.installationKey = remotetest::kKey;
        o.listen.push_back(remote::Endpoint{"127.0.0.1", 0, ""});
        o.timerThread = false;
        host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(remotetest::TTestServer::Class());
        host->Start();
        remote::ActivationRegistry::Default().Register(Entry(host->Bound()[0].port));
        remote::ClientSettings s;
        s.installationKey = remotetest::kKey;
        remote::SetClientSettings(s);
    }
    // The entry is removed while the temporary data root is still in force. The error_code
    // overload keeps a failed clean-up from throwing.
    void TearDown() override {
        remote::ActivationRegistry::Default().Unregister(remotetest::kClsid);
        remote::SetClientSettings({});
        host.reset();
        scoped_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
    std::unique_ptr<os::ScopedDataRoot> scoped_;
    // Declared last, so it is destroyed before the data root even if SetUp throws and TearDown
    // does not run.
    std::unique_ptr<remote::RemoteHost> host;
};

TEST_F(DcomConnection, OpensByServerNameOrGuidAndClosesTheInstance) {
    remote::TDCOMConnection c;
    c.SetServerGUID("{5d1c6f0a-3b7e-4c2d-9e8f-1a2b3c4d5e6f}");
    c.SetServerName(remotetest::kProgId);
    c.SetLoginPrompt(false);
    EXPECT_FALSE(c.Connected());
    int after = 0;
    c.AfterConnect = [&] { ++after; };
    Variant v;
    c.AppServer()->Call("Inc", {com::ByRef(v)}); // AppServer opens the connection
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(after, 1);
    EXPECT_EQ(v, Variant(1));
    // The target cannot be changed while the connection is open.
    EXPECT_THROW(c.SetComputerName("x"), rtl::EInvalidOperation);
    c.Close();
    EXPECT_FALSE(c.Connected());
    // The host destroys the instance on its own side of the connection, so the test waits for the
    // event instead of checking right after Close.
    EXPECT_TRUE(remotetest::TheEvents().WaitFor([] { return remotetest::TheEvents().destroyed == 1; }));
    // v still holds 1 here. An Inc that added to its argument would now give 2; getting 1 again
    // shows that the count lives in the instance and that reopening made a fresh one.
    c.Open();
    c.AppServer()->Call("Inc", {com::ByRef(v)});
    EXPECT_EQ(v, Variant(1)); // a new instance
}

TEST_F(DcomConnection, UnregisteredClassAndUnreachableServerRaiseWithTheReason) {
    remote::TDCOMConnection c;
    c.SetServerName("tallyhost.coTallyHost");
    try {
        c.Open();
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::REGDB_E_CLASSNOTREG);
    }
    EXPECT_FALSE(c.Connected());

    // The entry stays registered, so the look-up succeeds and the failure comes from connecting to
    // a port where nobody listens.
    host->Stop();
    remote::TDCOMConnection d;
    d.SetServerName(remotetest::kProgId);
    try {
        d.Open();
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::RPC_S_SERVER_UNAVAILABLE);
        EXPECT_NE(e.Message().find("Connection refused"), std::string::npos) << e.Message();
    }
}

TEST_F(DcomConnection, CreateRemoteComObjectGoesThroughTheActivationRegistry) {
    auto obj = com::CreateRemoteComObject("", remotetest::kClsid);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->Call("Echo", {"over the wire"}), Variant("over the wire"));
    // The instance is counted by the host, so the object was created there and not locally.
    EXPECT_EQ(host->InstanceCount(), 1u);
}

TEST(ConsoleState, ChangesUnderTheLockAndHandsDisplayToTheMainThread) {
    remote::ConsoleState state;
    std::vector<std::function<void()>> queued;
    // The poster keeps the calls instead of running them, which lets the test decide when the main
    // thread's turn comes.
    state.SetPoster([&](std::function<void()> call) { queued.push_back(std::move(call)); });
    int shown = 0;
    state.OnChanged = [&] { ++shown; };
    // Two edits inside one Change lead to a single posted call.
    state.Change([](remote::ConsoleState::Data& d) {
        d.instances.push_back("{A}");
        ++d.connectionCount;
    });
    EXPECT_EQ(shown, 0); // not on the calling thread
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(state.Snapshot().connectionCount, 1);
    EXPECT_EQ(state.Snapshot().instances, std::vector<std::string>{"{A}"});
}

} // namespace
