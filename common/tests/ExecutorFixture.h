#pragma once
// The real application server in-process on a copy of the reference database, reached through a
// recording proxy: the proxy passes every call to the server instance, records the names of the calls
// and the command texts of the provider calls, can refuse chosen members as unknown names (a server
// without them) and can answer chosen members itself (a server method that is not built yet).

#include "common/foundation/TmySQL_Work.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "com/ComErrors.h"
#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "rtl/Strings.h"

#include <functional>
#include <map>
#include <set>

namespace common::testing {

class ServerProxy : public com::IDispatchObject {
public:
    com::DispatchPtr inner;
    std::set<std::string> refused; // lower-case member names answered as unknown
    std::map<std::string, std::function<rtl::Variant(std::span<rtl::Variant>)>> local; // lower-case names
    std::vector<std::string> calls;
    std::vector<std::string> commandTexts;

    com::DispId GetIDOfName(std::string_view name) override { return inner->GetIDOfName(name); }
    rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override {
        return inner->Invoke(id, kind, args);
    }
    rtl::Variant InvokeByName(std::string_view name, com::InvokeKind kind,
                              std::span<rtl::Variant> args) override {
        const std::string key = rtl::LowerCase(name);
        calls.emplace_back(name);
        if (key == "as_getrecords" && args.size() > 4) commandTexts.push_back(args[4].AsString());
        if (key == "as_execute" && args.size() > 1) commandTexts.push_back(args[1].AsString());
        if (refused.count(key)) com::RaiseOleError(com::DISP_E_UNKNOWNNAME, "Unknown name.", "");
        if (auto it = local.find(key); it != local.end()) return it->second(args);
        return inner->InvokeByName(name, kind, args);
    }
    // The calls of one member name.
    int CountOf(std::string_view name) const {
        int n = 0;
        for (const auto& c : calls)
            if (rtl::SameText(c, name)) ++n;
        return n;
    }
};

class ProxyConnection : public remote::TCustomRemoteServer {
public:
    std::shared_ptr<ServerProxy> proxy = std::make_shared<ServerProxy>();

protected:
    com::DispatchPtr DoConnect() override { return proxy; }
};

class ExecutorTest : public pelmora::testing::DataRootTest {
protected:
    static constexpr const char* kKey = "common-test-key";
    static constexpr const char* kClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    ProxyConnection connection;
    std::unique_ptr<TmySQL_Work> work;

    void SetUp() override {
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();

        host = pelmora::testing::StartLocalHost(state, kKey);
        auto& p = *connection.proxy;
        p.inner = host->ConnectLocal(pelmora::kPelmoProgId, kKey);
        rtl::Variant err;
        p.inner->Call("SetConnectString", {0, com::ByRef(err)});
        rtl::Variant status;
        p.inner->Call("getError", {com::ByRef(status)});
        ASSERT_EQ(status.AsInteger(), 0);

        work = std::make_unique<TmySQL_Work>(nullptr);
        work->SetRemoteServer(&connection);
        p.calls.clear();
        p.commandTexts.clear();
    }
    void TearDown() override {
        work.reset();
        connection.proxy->inner.reset();
        host.reset();
        DataRootTest::TearDown();
    }
    // Runs a batch that must succeed.
    void Exec(const std::string& batch) {
        work->Errors().Clear();
        work->ExecSQL(batch);
        ASSERT_EQ(work->GetErrorText(), "");
    }
    std::vector<std::string> ErrorList() const { return work->Errors().ToVector(); }
};

} // namespace common::testing
