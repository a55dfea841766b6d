// A count by GetCountRecords (the client's texts run as written) next to the same count as a fixed
// statement with a parameter, and a card deletion.
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// One data directory and one running server shared by the three benchmarks. The constructor's
// order matters: the root is put in place before the server data and the registry value are
// written, and both exist before the server is created.
struct Env {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::shared_ptr<pelmora::TPelmoServer> server;
    Env() {
        root = std::filesystem::temp_directory_path() / ("cards_bench_" + std::to_string(::getpid()));
        // The name holds the process id, which the system can hand out again, so a directory left
        // by an earlier run is cleared first.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        auto cd = pelmora::testing::MakeServerData("pw");
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("SY", 1);
        server = std::make_shared<pelmora::TPelmoServer>(state);
        server->OnCreate();
        server->SetConnectString(0);
        // Cards K0 to K999 are dealt to clients C0 to C9 by the remainder of ten, so each client
        // gets 100. C3, the one both counts ask for, holds K3, K13 and so on to K993.
        server->Connection().Execute(
            "declare @i int = 0;\n"
            "while @i < 1000 begin\n"
            "  insert into dbo.Pacients (IDKART, ID_Client) values ('K' + cast(@i as varchar(10)), "
            "'C' + cast(@i % 10 as varchar(10)));\n"
            "  set @i = @i + 1;\n"
            "end");
    }
    // The server is stopped and let go before the root it works in, and the files go last. Left to
    // the members' own destructors, the release would come after the directory was already
    // removed.
    ~Env() {
        server->OnDestroy();
        server.reset();
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

// Built on the first call and kept until the process ends. The benchmarks call it ahead of their
// loops, so the set-up is not timed.
Env& TheEnv() {
    static Env env;
    return env;
}

void BM_GetCountRecordsText(benchmark::State& st) {
    auto& env = TheEnv();
    for (auto _ : st) {
        rtl::Variant n;
        // The second argument carries the condition along with the table name, and the count comes
        // back through n.
        env.server->Call("GetCountRecords", {"IDKART", "Pacients where ID_Client = 'C3'", com::ByRef(n)});
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_GetCountRecordsText)->Unit(benchmark::kMicrosecond);

void BM_CountFixedStatement(benchmark::State& st) {
    auto& env = TheEnv();
    for (auto _ : st) {
        // The query is made anew on each pass, so its set-up, parameter binding and opening are
        // all part of the measured time.
        ado::TADOQuery q;
        q.SetConnection(&env.server->Connection());
        q.SQL().SetText("select count(IDKART) as RCOUNT from dbo.Pacients where ID_Client = :c");
        q.Parameters().ParamByName("c").SetAsString("C3");
        q.Open();
        benchmark::DoNotOptimize(q.Fields()[0].AsInteger());
    }
}
BENCHMARK(BM_CountFixedStatement)->Unit(benchmark::kMicrosecond);

void BM_DeleteCardInOneTransaction(benchmark::State& st) {
    auto& env = TheEnv();
    // Numbering starts again at B1 on each call of this function, and the library may call it
    // several times while it settles the iteration count.
    int i = 0;
    for (auto _ : st) {
        std::string card = "B" + std::to_string(++i);
        st.PauseTiming();
        // The same text serves as card and client, giving the deletion one row in each of three
        // tables. The timer is stopped so that only the deletion counts.
        env.server->Connection().Execute("insert into dbo.Clients (ID_Client) values ('" + card +
                                         "'); insert into dbo.Pacients (IDKART, ID_Client) values ('" + card +
                                         "', '" + card +
                                         "'); insert into dbo.HH_KART_SOST (IDKART) values ('" + card + "')");
        st.ResumeTiming();
        rtl::Variant id = card, err;
        env.server->Call("MKDELETE_AMBKART", {com::ByRef(id), com::ByRef(err)});
        benchmark::DoNotOptimize(err);
    }
}
BENCHMARK(BM_DeleteCardInOneTransaction)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
