#pragma once
// A server in-process on a copy of the reference database, a session connected to it, a direct
// connection for fixture rows, and the console hooks of the rights and session methods recorded.

#include "server/PelmoServer.h"
#include "server/SessionHooks.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "remote/RemoteHost.h"
#include "rtl/Variant.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pelmora::testing {

class SessionServerTest : public DataRootTest {
protected:
    struct Touch {
        std::string id, address, login;
    };

    std::shared_ptr<ServerState> state = std::make_shared<ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    ado::TADOConnection db;
    std::vector<std::string> events, connections;
    std::vector<Touch> touches;
    int refreshes = 0;
    std::mutex hookLock;

    void SetUp() override {
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();
        db.SetConnectionString(cd.ConnectionString);
        db.Open();

        // the hooks run on the calling instances' threads, several at once
        SessionHooks hooks;
        hooks.event = [this](const std::string& l) {
            std::lock_guard guard(hookLock);
            events.push_back(l);
        };
        hooks.connection = [this](const std::string& l) {
            std::lock_guard guard(hookLock);
            connections.push_back(l);
        };
        hooks.touchSession = [this](const std::string& id, const std::string& a, const std::string& l) {
            std::lock_guard guard(hookLock);
            touches.push_back({id, a, l});
        };
        hooks.refreshSessions = [this] {
            std::lock_guard guard(hookLock);
            ++refreshes;
        };
        SetSessionHooks(hooks);

        host = pelmora::testing::StartLocalHost(state, "test-key");
    }
    void TearDown() override {
        SetSessionHooks({});
        host.reset();
        db.Close();
        DataRootTest::TearDown();
    }

    // A client whose session is open.
    com::DispatchPtr Session() {
        auto s = host->ConnectLocal(kPelmoProgId, "test-key");
        rtl::Variant err;
        s->Call("SetConnectString", {0, com::ByRef(err)});
        return s;
    }
    com::DispatchPtr Unconnected() { return host->ConnectLocal(kPelmoProgId, "test-key"); }

    void Exec(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SetParamCheck(false);
        q.SQL().SetText(sql);
        q.ExecSQL();
    }
    // The first column of the first row; empty without a row.
    rtl::Variant Scalar(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SetParamCheck(false);
        q.SQL().SetText(sql);
        q.Open();
        return q.IsEmpty() ? rtl::Variant() : q.Fields()[0].Value();
    }
    int Count(const std::string& sql) { return Scalar(sql).AsInteger(); }

    // Calls a method whose last argument is its one result.
    static rtl::Variant Call1(const com::DispatchPtr& s, const char* method, std::vector<rtl::Variant> args) {
        args.emplace_back();
        s->Call(method, std::span<rtl::Variant>(args));
        return args.back();
    }
};

} // namespace pelmora::testing
