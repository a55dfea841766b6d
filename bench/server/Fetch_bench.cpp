// The real road of a query: 100 000 rows of 10 columns from the embedded database, through a session's
// provider, over loopback TCP, into a client dataset (and the server's and the client's shares of it).
// CORVALT_HEAP_DEFAULTS=1 measures it under glibc's own heap settings (remote/HeapTuning.h).
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include "bench/common/Beside.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

// Measures the same large query at three depths: through a TCP connection into a client dataset,
// through the server's provider in-process, and by turns with a bare SQLite scan of the file.
// FetchEnv builds the table once through a server session, then starts a host on loopback, and the
// benchmarks share both. Connecting and making the provider come before each timed loop, and each
// pass checks the row count, so a short read cannot pass for a fast one.
constexpr int kRows = 100000;
// Given to the host and to the client settings alike; the two sides have to hold the same key.
constexpr const char* kKey = "fetch-bench-key";
constexpr const char* kSelect = "select * from bench_rows";

struct FetchEnv {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;

    FetchEnv() {
        root = std::filesystem::temp_directory_path() / ("fetch_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        pelmora::testing::MakeServerData("pw");
        {
            // 100 000 rows of typical clinic columns, made by the engine itself
            pelmora::TPelmoServer server(state);
            // The order matters: the session must be connected before MakeProvider, and the
            // provider made as clMake is then addressed as dsclMake.
            server.OnCreate();
            server.SetConnectString(0);
            server.MakeProvider("clMake");
            rtl::Variant params, owner;
            // Five copies of the ten digits, crossed, give every n from 0 to 99999 once, which is
            // the count in kRows and keeps the primary key unique. For n = 12345 the row has PRICE
            // 345.25, QTY 6172.5, FLAG 1, ID_CLIENT 2345 and SUMMA 690.5.
            server.AS_Execute("dsclMake",
                              "create table bench_digits (n int);"
                              "insert into bench_digits values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9);"
                              "create table bench_rows (ID int primary key, NAME nvarchar(40), PRICE money,"
                              " QTY float, DT datetime, CODE varchar(20), FLAG bit, NOTE nvarchar(60),"
                              " ID_CLIENT int, SUMMA decimal(12,2));"
                              "insert into bench_rows select n, N'Пациент ' + cast(n as nvarchar(10)),"
                              " n % 1000 + 0.25, n * 0.5, dateadd(day, n % 3000, '20200101'),"
                              " 'C' + cast(n as varchar(10)), n % 2, N'примечание к строке', n % 5000,"
                              " n % 777 + 0.5"
                              " from (select a.n + 10 * b.n + 100 * c.n + 1000 * d.n + 10000 * e.n as n"
                              " from bench_digits a cross join bench_digits b cross join bench_digits c"
                              " cross join bench_digits d cross join bench_digits e) t",
                              params, owner);
            server.OnDestroy();
        }
        remote::HostOptions o;
        o.installationKey = kKey;
        o.timerThread = false;
        // Port 0 lets the system choose a free port, so that runs side by side do not collide. The
        // clients read the chosen one from Bound() after Start.
        o.listen.push_back(remote::Endpoint{"127.0.0.1", 0, ""});
        host = std::make_unique<remote::RemoteHost>(o);
        // The host's sessions are made on the same ServerState as the in-process server of the
        // second benchmark.
        host->AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
        host->Start();
    }
    ~FetchEnv() {
        // The host goes first, since its sessions use the database; then the data root is
        // released, and only then is the directory deleted.
        host.reset();
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

// The process's resident memory in MiB.
double ResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The kernel gives the line as a number of kB. substr(6) drops the label, stod skips the
    // blanks and stops at the unit, so 204800 kB comes back as 200. Without such a line the result
    // is 0.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

FetchEnv& TheFetchEnv() {
    static FetchEnv env;
    return env;
}

void BM_Fetch100kx10FromTheDatabaseOverLoopback(benchmark::State& st) {
    auto& env = TheFetchEnv();
    remote::ClientSettings cs;
    cs.installationKey = kKey;
    // Set before the connection is first used, so that it is opened with the host's key.
    remote::SetClientSettings(cs);
    remote::TSocketConnection conn;
    conn.SetHost("127.0.0.1");
    conn.SetPort(env.host->Bound().at(0).port);
    conn.SetServerName("Pelmora.PelmoServer");
    rtl::Variant err;
    // These two calls prepare the remote session: first its database, then the provider that the
    // dataset names as dsclBig. Both stay outside the timed loop.
    conn.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    rtl::Variant made;
    conn.AppServer()->Call("MakeProvider", {"clBig", com::ByRef(made)});
    for (auto _ : st) {
        // A new dataset in each pass, so the time includes building it and freeing its 100000
        // records, and no pass finds rows already loaded.
        data::TClientDataSet ds;
        ds.SetProviderName("dsclBig");
        ds.SetRemoteServer(&conn);
        ds.SetCommandText(kSelect);
        ds.Open();
        if (ds.RecordCount() != kRows) st.SkipWithError("wrong record count");
    }
    // What the process keeps between fetches (the heap's settings keep freed memory for the next one).
    st.counters["rss_between_fetches_MiB"] = ResidentMiB();
}
BENCHMARK(BM_Fetch100kx10FromTheDatabaseOverLoopback)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The server's share: the same fetch in-process, to the packet.
void BM_Fetch100kx10ServerSide(benchmark::State& st) {
    auto& env = TheFetchEnv();
    pelmora::TPelmoServer server(env.state);
    server.OnCreate();
    server.SetConnectString(0);
    server.MakeProvider("clBig");
    for (auto _ : st) {
        int recs = 0;
        rtl::Variant params, owner;
        // Returns the packet without a client dataset or a socket, so its time set against the
        // loopback fetch shows what transport and unpacking add. The row count comes back through
        // recs.
        auto packet = server.AS_GetRecords("dsclBig", -1, recs, 3, kSelect, params, owner);
        if (recs != kRows) st.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(packet);
    }
    server.OnDestroy();
}
BENCHMARK(BM_Fetch100kx10ServerSide)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);


// The anchor of the fetch: SQLite's own step loop over the same rows, every value read into rows kept
// in memory, on a connection of its own to the same file.
using RawValue = std::variant<std::monostate, std::int64_t, double, std::string>;

std::size_t RawScan(sqlite3* db, std::vector<std::vector<RawValue>>& rows) {
    // Drops the rows of the scan before but keeps the outer vector's capacity, so that later scans
    // don't pay for growing it; the inner rows are allocated anew.
    rows.clear();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM bench_rows", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // SQLite stores a type with each value, not with the column, so it is asked for every
            // cell. One column can hold integers in some rows and floating-point numbers in
            // others.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(std::in_place_type<std::int64_t>, sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(std::in_place_type<double>, sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                // An empty emplace_back makes the first alternative, monostate, which stands for
                // NULL.
                row.emplace_back();
                break;
            default: {
                // Takes text and blobs. The pointer is valid only until the next step, so the
                // bytes are copied at once, with their length, which keeps zero bytes inside. An
                // empty blob gives a null pointer, replaced here by "" with length 0.
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
                row.emplace_back(std::in_place_type<std::string>, p ? p : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
                break;
            }
            }
        }
    }
    sqlite3_finalize(st);
    return rows.size();
}

// The real fetch over loopback and the raw scan by turns (bench/common/Beside.h): their medians and the
// ratio (goal: 200 ms, 1.25 times the raw scan).
void BM_Fetch100kx10BesideRawScan(benchmark::State& st) {
    auto& env = TheFetchEnv();
    remote::ClientSettings cs;
    cs.installationKey = kKey;
    remote::SetClientSettings(cs);
    remote::TSocketConnection conn;
    conn.SetHost("127.0.0.1");
    conn.SetPort(env.host->Bound().at(0).port);
    conn.SetServerName("Pelmora.PelmoServer");
    rtl::Variant err;
    conn.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    rtl::Variant made;
    conn.AppServer()->Call("MakeProvider", {"clBig", com::ByRef(made)});
    sqlite3* db = nullptr;
    // A read-only handle apart from the server's, so the scan goes through none of its code.
    // MapPath turns the Windows-style name into the local path of the file.
    sqlite3_open_v2(os::MapPath("C:\\CORVALT\\DATA\\clinic.db").string().c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    std::vector<std::vector<RawValue>> raw;
    // Room for all rows is taken before timing, so even the first scan does not move them while
    // growing.
    raw.reserve(kRows);
    Beside beside;
    for (auto _ : st) {
        // Beside runs both parts itself and hands back the time to record, which is why the
        // registration below needs UseManualTime.
        st.SetIterationTime(beside.Run(
            [&] {
                // The dataset lives inside the lambda, so freeing it falls within the fetch's
                // share, while the raw rows stay until the next scan clears them.
                data::TClientDataSet ds;
                ds.SetProviderName("dsclBig");
                ds.SetRemoteServer(&conn);
                ds.SetCommandText(kSelect);
                ds.Open();
                if (ds.RecordCount() != kRows) st.SkipWithError("wrong record count");
            },
            [&] {
                if (RawScan(db, raw) != kRows) st.SkipWithError("the raw scan read another count");
            }));
    }
    beside.Report(st, 1.25, "fetch_ms", "raw_scan_ms", 1e3);
    st.counters["goal_ms"] = 200;
    sqlite3_close(db);
}
BENCHMARK(BM_Fetch100kx10BesideRawScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
