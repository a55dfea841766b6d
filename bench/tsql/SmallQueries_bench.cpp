// What a batch of small statements costs in the engine beside the same work in SQLite's own step loop,
// run by turns in each iteration (bench/common/Beside.h): no result kept for a batch answers it, and
// commits are not synced on either side (the engine's `durableCommits` off, SQLite's synchronous=NORMAL),
// so that the ratio is the engine's own work, not the disk's.
//   BM_TenSmallSelectsBesideSqlite: ten keyed SELECTs of three columns, a parameter new on every run,
//     beside the ten in one read transaction of SQLite (goal 1.3 times SQLite; kept_answers counts the
//     runs answered from kept results: none).
//   BM_CachedBatchBesideSqlite: the ten-statement batch of BM_CachedBatch (declarations, a select into
//     variables, arithmetic, a procedure's update, a keyed select) beside its read, update and read (goal
//     1.15 times SQLite).
//   BM_ScalarFunctionPerRowBesideSqlite: a scalar function of the database called on each of 1 000 rows
//     (select dbo.Plus(id) from Clients) in a catalog of 300 routines, as a clinic's database holds, beside
//     the same statement calling a function registered with SQLite itself; call_us is the engine's cost of
//     one call beside the statement without the function.

#include "TempDb.h"
#include "bench/common/Beside.h"
#include "tsql/Connection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

void Fill(tsql::Connection& con) {
    for (const char* part : {"create table dbo.Clients (id int primary key, name nvarchar(50) not null, "
                             "balance money not null default 0)",
                             "create procedure dbo.Touch @id int, @bal money as\n"
                             "update Clients set balance = @bal where id = @id"})
        con.Query(part);
    con.Query("with n(i) as (select 1 union all select i + 1 from n where i < 1000)\n"
              "insert into Clients(id, name, balance) select i, N'Клиент ' + cast(i as nvarchar(10)), i from n\n"
              "option (maxrecursion 1000)");
}

// Reads every value of every row, as a driver does, and keeps nothing.
class ReadingSink : public tsql::ResultSink {
public:
    int64_t sum = 0;
    void OnRowToKeep(std::vector<tsql::Value>& row) override {
        for (const auto& v : row)
            sum += v.AsInt() + static_cast<int64_t>(v.Str().size());
    }
    void OnKeptRow(const std::vector<tsql::Value>& row) override {
        for (const auto& v : row)
            sum += v.AsInt() + static_cast<int64_t>(v.Str().size());
    }
};

sqlite3* OpenPlain(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

tsql::ConnectionOptions Options() {
    tsql::ConnectionOptions o;
    o.durableCommits = false;
    return o;
}

void BM_TenSmallSelectsBesideSqlite(benchmark::State& st) {
    const std::string path = TempDb("small_selects");
    auto con = tsql::Connection::Open(path, Options());
    Fill(*con);
    std::string batch;
    std::vector<tsql::Parameter> params;
    for (int k = 0; k < 10; ++k) {
        const std::string p = "@p" + std::to_string(k);
        batch += "select id, name, balance from dbo.Clients where id = " + p + "\n";
        params.push_back({p, tsql::SqlType::Of(tsql::TypeId::Int), tsql::Value::Int(1)});
    }
    // a parameter the batch does not read, new on every run: no two runs are the same batch, so that no
    // result kept for one answers another (the keys alone come round again)
    params.push_back({"@run", tsql::SqlType::Of(tsql::TypeId::BigInt), tsql::Value::Int(0)});
    sqlite3* db = OpenPlain(path);
    std::vector<sqlite3_stmt*> sel(10);
    for (auto& s : sel)
        sqlite3_prepare_v2(db, "SELECT id, name, balance FROM Clients WHERE id = ?1", -1, &s, nullptr);
    // the ten in one read transaction, as the engine reads a batch of queries
    sqlite3_stmt *begin, *commit;
    sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    int run = 0;
    int64_t anchorSum = 0;
    ReadingSink sink;
    Beside beside(20);
    for (auto _ : st) {
        st.SetIterationTime(beside.Run(
            [&] {
                ++run;
                for (int k = 0; k < 10; ++k)
                    params[k].value = tsql::Value::Int((run * 10 + k) % 1000 + 1);
                params[10].value = tsql::Value::Int(run);
                con->Execute(batch, params, sink);
            },
            [&] {
                ++run;
                sqlite3_step(begin);
                sqlite3_reset(begin);
                for (int k = 0; k < 10; ++k) {
                    sqlite3_bind_int(sel[k], 1, (run * 10 + k) % 1000 + 1);
                    while (sqlite3_step(sel[k]) == SQLITE_ROW) {
                        anchorSum += sqlite3_column_int64(sel[k], 0);
                        const auto* name = sqlite3_column_text(sel[k], 1);
                        std::string copy(reinterpret_cast<const char*>(name),
                                         static_cast<size_t>(sqlite3_column_bytes(sel[k], 1)));
                        anchorSum += static_cast<int64_t>(copy.size()) + sqlite3_column_int64(sel[k], 2);
                    }
                    sqlite3_reset(sel[k]);
                }
                sqlite3_step(commit);
                sqlite3_reset(commit);
            }));
    }
    benchmark::DoNotOptimize(sink.sum + anchorSum);
    beside.Report(st, 1.3, "engine_us", "sqlite_us");
    st.counters["kept_answers"] = static_cast<double>(con->KeptAnswers());
    for (auto* s : sel)
        sqlite3_finalize(s);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}
BENCHMARK(BM_TenSmallSelectsBesideSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// ten statements: declarations, a keyed select into variables, arithmetic, a procedure call, a keyed select
const char* kBatch = "declare @id int\n"
                     "declare @name nvarchar(50)\n"
                     "declare @bal money\n"
                     "set @id = 42\n"
                     "select @name = name, @bal = balance from dbo.Clients where id = @id\n"
                     "set @bal = @bal + 1\n"
                     "exec dbo.Touch @id, @bal\n"
                     "set @name = @name + N'!'\n"
                     "select id, name, balance from dbo.Clients where id = @id\n"
                     "select @name as name";

void BM_CachedBatchBesideSqlite(benchmark::State& st) {
    const std::string path = TempDb("cached_beside");
    auto con = tsql::Connection::Open(path, Options());
    Fill(*con);
    ReadingSink sink;
    con->Execute(kBatch, sink);
    sqlite3* db = OpenPlain(path);
    sqlite3_stmt *sel, *upd, *sel2;
    sqlite3_prepare_v2(db, "SELECT name, balance FROM Clients WHERE id = ?1", -1, &sel, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Clients SET balance = ?1 WHERE id = ?2", -1, &upd, nullptr);
    sqlite3_prepare_v2(db, "SELECT id, name, balance FROM Clients WHERE id = ?1", -1, &sel2, nullptr);
    int64_t anchorSum = 0;
    Beside beside(20);
    for (auto _ : st) {
        st.SetIterationTime(beside.Run([&] { con->Execute(kBatch, sink); },
                                       [&] {
                                           const int id = 42;
                                           sqlite3_bind_int(sel, 1, id);
                                           std::string name;
                                           int64_t bal = 0;
                                           if (sqlite3_step(sel) == SQLITE_ROW) {
                                               name = reinterpret_cast<const char*>(sqlite3_column_text(sel, 0));
                                               bal = sqlite3_column_int64(sel, 1);
                                           }
                                           sqlite3_reset(sel);
                                           bal += 10000;
                                           sqlite3_bind_int64(upd, 1, bal);
                                           sqlite3_bind_int(upd, 2, id);
                                           sqlite3_step(upd);
                                           sqlite3_reset(upd);
                                           name += "!";
                                           sqlite3_bind_int(sel2, 1, id);
                                           while (sqlite3_step(sel2) == SQLITE_ROW)
                                               anchorSum += sqlite3_column_int64(sel2, 2);
                                           sqlite3_reset(sel2);
                                           anchorSum += static_cast<int64_t>(name.size());
                                       }));
    }
    benchmark::DoNotOptimize(sink.sum + anchorSum);
    beside.Report(st, 1.15, "engine_us", "sqlite_us");
    sqlite3_finalize(sel);
    sqlite3_finalize(upd);
    sqlite3_finalize(sel2);
    sqlite3_close(db);
}
BENCHMARK(BM_CachedBatchBesideSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void PlusOne(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + 1);
}

void BM_ScalarFunctionPerRowBesideSqlite(benchmark::State& st) {
    const std::string path = TempDb("scalar_function");
    auto con = tsql::Connection::Open(path, Options());
    Fill(*con);
    for (int k = 0; k < 300; ++k)
        con->Query("create procedure dbo.P" + std::to_string(k) + " @x int as select @x + " + std::to_string(k));
    con->Query("create function dbo.Plus (@x int) returns int as begin return @x + 1 end");
    const std::string withCall = "select dbo.Plus(id) from dbo.Clients where id > @run - @run";
    const std::string without = "select id + 1 from dbo.Clients where id > @run - @run";
    // a parameter new on every run, so that no kept result answers a run
    std::vector<tsql::Parameter> params{{"@run", tsql::SqlType::Of(tsql::TypeId::BigInt), tsql::Value::Int(0)}};
    sqlite3* db = OpenPlain(path);
    sqlite3_create_function_v2(db, "plus_one", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, PlusOne, nullptr,
                               nullptr, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT plus_one(id) FROM Clients WHERE id > ?1 - ?1", -1, &sel, nullptr);
    int64_t run = 0, anchorSum = 0;
    ReadingSink sink;
    std::vector<double> bare;
    Beside beside(2);
    for (auto _ : st) {
        const auto a = std::chrono::steady_clock::now();
        params[0].value = tsql::Value::Int(++run);
        con->Execute(without, params, sink);
        bare.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        st.SetIterationTime(beside.Run(
            [&] {
                params[0].value = tsql::Value::Int(++run);
                con->Execute(withCall, params, sink);
            },
            [&] {
                sqlite3_bind_int64(sel, 1, ++run);
                while (sqlite3_step(sel) == SQLITE_ROW)
                    anchorSum += sqlite3_column_int64(sel, 0);
                sqlite3_reset(sel);
            }));
    }
    benchmark::DoNotOptimize(sink.sum + anchorSum);
    beside.Report(st, 0, "engine_us", "sqlite_us");
    st.counters["call_us"] = (st.counters["engine_us"] - Beside::Median(bare) * 1e6) / 1000;
    sqlite3_finalize(sel);
    sqlite3_close(db);
}
BENCHMARK(BM_ScalarFunctionPerRowBesideSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
