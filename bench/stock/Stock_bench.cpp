// The services and stock methods of the application server on the embedded database: rebuilding the
// readable tooth lists of a table of client services, the unit factor of a unit three levels deep, and a
// document service added with its materials and removed again.
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/Paths.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

struct Env {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::string connectionString;
    Env() {
        root = std::filesystem::temp_directory_path() / ("stock_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        auto cd = pelmora::testing::MakeServerData("pw");
        connectionString = cd.ConnectionString;

        ado::TADOConnection db;
        db.SetConnectionString(connectionString);
        db.Open();
        db.Execute(
            "declare @i int = 0;\n"
            "while @i < 1000 begin\n"
            "  insert into AA_AA_CLIENT_SERVICE (ID_CLIENTA, IDZ_WIDTH) values (N'c', N'#2:113:21a2:48');\n"
            "  set @i = @i + 1;\n"
            "end");
        db.Execute(
            "insert into AA_D_EDISMLIST (ID_E, ID_PARENTE, KT) values (1, 0, 1), (2, 1, 10), (3, 2, 12)");
        db.Execute("insert into SVC_SERVICES (ID_SVC_SERVICES, PRICE) values (1, 100)");
        db.Execute("insert into SVC_MATERIALS (ID_SVC_MATERIALS, PRICE) values (10, 2.5), (11, 4)");
        db.Execute("insert into SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS) values (100, 10), "
                   "(101, 11)");
        db.Execute(
            "insert into SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT) values "
            "(1, 100, 2), (1, 101, 3)");
    }
    ~Env() {
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

struct Session {
    pelmora::TPelmoServer server;
    explicit Session(Env& env) : server(env.state) {
        server.OnCreate();
        server.SetConnectString(0);
    }
    ~Session() { server.OnDestroy(); }
};

void BM_RecalcAllTooths1000Rows(benchmark::State& st) {
    Session s(TheEnv());
    for (auto _ : st)
        s.server.Call("RecalcAllTooths", {});
}
BENCHMARK(BM_RecalcAllTooths1000Rows)->Unit(benchmark::kMillisecond);

void BM_GetMinEdismThreeLevels(benchmark::State& st) {
    Session s(TheEnv());
    for (auto _ : st) {
        rtl::Variant base, factor;
        s.server.Call("GetMinEdism", {3, com::ByRef(base), com::ByRef(factor)});
        benchmark::DoNotOptimize(factor);
    }
}
BENCHMARK(BM_GetMinEdismThreeLevels)->Unit(benchmark::kMicrosecond);

void BM_DocumentServiceInsertAndDelete(benchmark::State& st) {
    Session s(TheEnv());
    ado::TADOQuery q;
    q.SetConnection(&s.server.Connection());
    q.SQL().SetText("select max(IND_SERVICES) from AA_AA_CLIENT_SERVICE where DOCCODE = N'D1'");
    for (auto _ : st) {
        rtl::Variant r;
        s.server.Call("MKInsertServiceNew", {"c1", "D1", 1, com::ByRef(r)});
        st.PauseTiming();
        q.Close();
        q.Open();
        const int ind = q.Fields()[0].AsInteger();
        st.ResumeTiming();
        s.server.Call("MKDeleteServiseNew", {ind, com::ByRef(r)});
    }
}
BENCHMARK(BM_DocumentServiceInsertAndDelete)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
