// What durable commits cost (the engine's setting: every commit synced before it returns, the syncs of
// concurrent sessions shared; beside them commits that are not durable, ConnectionOptions::durableCommits
// false):
// a busy day's writes of a clinic - eight sessions at once, each writing its visits, payments and
// receipts as small transactions of their own - and a bulk import of 20 000 rows in one transaction and
// in commits of 100 rows. The files lie in the temporary folder (a disk, not memory, on the machines
// measured: docs/perf.md).
#include "TempDb.h"
#include "tsql/Connection.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSessions = 8;
constexpr int kWritesPerSession = 150; // a session's visits of a day, each with its payment and receipt

void MakeTables(tsql::Connection& con) {
    con.Query("create table dbo.Visits (id int identity(1,1) primary key, client int, doctor int, "
              "dt datetime default getdate(), note nvarchar(100))\n"
              "create table dbo.Payments (id int identity(1,1) primary key, visit int, amount money, "
              "dt datetime default getdate())\n"
              "create table dbo.Balances (client int primary key, balance money)\n"
              "declare @i int = 0 while @i < 1000 begin insert into dbo.Balances values (@i, 0) "
              "set @i = @i + 1 end");
}

tsql::ConnectionOptions Options(bool durable) {
    tsql::ConnectionOptions o;
    o.durableCommits = durable;
    return o;
}

// A day's writes: every visit is one transaction of three statements, as the reception desk and the
// cash desk write them.
void BM_BusyDayWrites(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    const std::string file = TempDb(durable ? "day_full" : "day_normal");
    MakeTables(*tsql::Connection::Open(file, Options(durable)));
    for (auto _ : state) {
        std::vector<std::thread> sessions;
        for (int s = 0; s < kSessions; ++s)
            sessions.emplace_back([&, s] {
                auto con = tsql::Connection::Open(file, Options(durable));
                for (int i = 0; i < kWritesPerSession; ++i) {
                    const std::string client = std::to_string((s * kWritesPerSession + i) % 1000);
                    con->Query("begin tran\n"
                               "insert into dbo.Visits(client, doctor, note) values (" + client + ", " +
                               std::to_string(s) + ", N'приём')\n"
                               "insert into dbo.Payments(visit, amount) values (scope_identity(), 1500)\n"
                               "update dbo.Balances set balance = balance - 1500 where client = " + client +
                               "\ncommit");
                }
            });
        for (auto& t : sessions)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * kSessions * kWritesPerSession);
    state.SetLabel(durable ? "durable" : "not durable");
}
BENCHMARK(BM_BusyDayWrites)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 20 000 rows imported in commits of range(1) rows.
void BM_Import20kRows(benchmark::State& state) {
    const bool durable = state.range(0) != 0;
    const int perCommit = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = TempDb(durable ? "import_full" : "import_normal");
        auto con = tsql::Connection::Open(file, Options(durable));
        con->Query("create table dbo.Materials (id int primary key, code varchar(20), name nvarchar(100), "
                   "price money)");
        state.ResumeTiming();
        for (int done = 0; done < 20000; done += perCommit)
            con->Query("begin tran declare @i int = " + std::to_string(done) + "\nwhile @i < " +
                       std::to_string(done + perCommit) +
                       " begin insert into dbo.Materials values (@i, 'M-' + cast(@i as varchar(10)), "
                       "N'материал', 10.5) set @i = @i + 1 end\ncommit");
    }
    state.SetItemsProcessed(state.iterations() * 20000);
    state.SetLabel(durable ? "durable" : "not durable");
}
BENCHMARK(BM_Import20kRows)
    ->Args({1, 20000})
    ->Args({0, 20000})
    ->Args({1, 100})
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
