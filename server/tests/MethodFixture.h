#pragma once
// A server instance in-process on a private copy of the reference database, with a session opened and a
// connection of the test's own to set up rows and read the effects; the console's lines are collected.

#include "server/MethodSupport.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "remote/RemoteHost.h"
#include "rtl/Variant.h"

#include <string>
#include <vector>

namespace pelmora::testing {

class MethodTest : public DataRootTest {
protected:
    std::shared_ptr<ServerState> state = std::make_shared<ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    com::DispatchPtr server;
    ado::TADOConnection db;
    std::vector<std::string> events; // the event history, newest first
    std::vector<std::string> infos;  // the information pane, newest first

    void SetUp() override {
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();
        db.SetConnectionString(cd.ConnectionString);
        db.Open();

        state->addEvent = [this](const std::string& l) { events.insert(events.begin(), l); };
        state->addInfo = [this](const std::string& l) { infos.insert(infos.begin(), l); };
        state->appendEvent = [this](const std::string& l) { events.push_back(l); };
        SetMethodConsole([s = state.get()](TPelmoServer&) { return s; });

        host = pelmora::testing::StartLocalHost(state, "test-key");
        server = host->ConnectLocal(kPelmoProgId, "test-key");
        rtl::Variant err;
        server->Call("SetConnectString", {0, com::ByRef(err)});
        events.clear();
        infos.clear();
    }
    void TearDown() override {
        SetMethodConsole(nullptr);
        server.reset();
        host.reset();
        db.Close();
        DataRootTest::TearDown();
    }

    void Exec(const std::string& sql) { db.Execute(sql); }
    // The first column of the first row, Empty without a row.
    rtl::Variant Scalar(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText(sql);
        q.Open();
        return q.Eof() ? rtl::Variant() : q.Fields()[0].Value();
    }
    // Every row as its columns' texts joined by "|" (null as "NULL").
    std::vector<std::string> Rows(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText(sql);
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string line;
            for (int i = 0; i < q.Fields().Count(); ++i) {
                if (i) line += "|";
                line += q.Fields()[i].IsNull() ? "NULL" : q.Fields()[i].AsString();
            }
            out.push_back(line);
        }
        return out;
    }
};

} // namespace pelmora::testing
