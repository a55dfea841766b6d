// The rights and session methods of the application server on the embedded database: a log-in check
// among 1000 users, a button right among 10000 grants (every module asks it for each guarded button),
// a session registered and ended, and a work shift opened, checked and closed.
#include "ado/TADOConnection.h"
#include "os/Paths.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Times the server's rights and session methods, called by name through Call, with results coming
// back in Variants passed by reference. One Env, built on first use, makes a data root named after
// the process id, fills the database through a direct ADO connection and holds the ServerState.
// Each benchmark then puts its own Session on that state, which connects before the timed loop and
// ends after it, so only the calls inside the loop are measured.
struct Env {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    Env() {
        root = std::filesystem::temp_directory_path() / ("rights_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        auto cd = pelmora::testing::MakeServerData("pw");

        ado::TADOConnection db;
        db.SetConnectionString(cd.ConnectionString);
        db.Open();
        // Writes user0 to user999, each with the password of the same number, so the pair user517
        // and pw517 asked for by the log-in benchmark matches exactly one of these rows.
        db.Execute(
            "declare @i int = 0;\n"
            "while @i < 1000 begin\n"
            "  insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc)\n"
            "  values (N'user' + cast(@i as nvarchar(10)), N'pw' + cast(@i as nvarchar(10)), @i, N'Врач');\n"
            "  set @i = @i + 1;\n"
            "end");
        // Integer division and remainder spread the rows over idcl 0 to 9 with 1000 buttons each,
        // no pair twice. Row 7517 gives {BUTTON-517} for idcl 7, the grant that CheckButGroup is
        // asked for below.
        db.Execute("declare @i int = 0;\n"
                   "while @i < 10000 begin\n"
                   "  insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable)\n"
                   "  values (N'{BUTTON-' + cast(@i % 1000 as nvarchar(10)) + N'}', @i / 1000, 1);\n"
                   "  set @i = @i + 1;\n"
                   "end");
    }
    ~Env() {
        // Released before the directory is deleted, so that its destructor still runs with the
        // tree in place.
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
    // The state is shared with the other sessions, the server object is not. OnCreate and
    // SetConnectString have to come before the first Call.
    explicit Session(Env& env) : server(env.state) {
        server.OnCreate();
        server.SetConnectString(0);
    }
    ~Session() { server.OnDestroy(); }
};

void BM_GetUserPasAmong1000(benchmark::State& st) {
    Session s(TheEnv());
    for (auto _ : st) {
        rtl::Variant group;
        s.server.Call("GetUserPas", {"user517", "pw517", com::ByRef(group)});
        benchmark::DoNotOptimize(group);
    }
}
BENCHMARK(BM_GetUserPasAmong1000)->Unit(benchmark::kMicrosecond);

void BM_CheckButGroupAmong10000(benchmark::State& st) {
    Session s(TheEnv());
    for (auto _ : st) {
        rtl::Variant granted;
        s.server.Call("CheckButGroup", {7, "{BUTTON-517}", true, com::ByRef(granted)});
        benchmark::DoNotOptimize(granted);
    }
}
BENCHMARK(BM_CheckButGroupAmong10000)->Unit(benchmark::kMicrosecond);

void BM_SessionRegisteredAndEnded(benchmark::State& st) {
    Session s(TheEnv());
    long long n = 0;
    for (auto _ : st) {
        // The counter gives each iteration an id of its own within a run, so a registration does
        // not meet the row of the iteration before it.
        std::string id = "{bench-" + std::to_string(n++) + "}";
        s.server.Call("REGSESSION", {id, "user1", "10.0.0.1"});
        s.server.Call("CloseSessionData", {id});
    }
}
BENCHMARK(BM_SessionRegisteredAndEnded)->Unit(benchmark::kMicrosecond);

void BM_ShiftOpenedCheckedClosed(benchmark::State& st) {
    Session s(TheEnv());
    long long n = 0;
    for (auto _ : st) {
        std::string id = "{shift-" + std::to_string(n++) + "}";
        rtl::Variant begin, state;
        // The three calls share one id and depend on their order: the check needs the shift that
        // RegSmena opened, and CloseSmena ends it before the next id is used.
        s.server.Call("RegSmena", {id, "user1", com::ByRef(begin)});
        s.server.Call("CheckSmena", {id, com::ByRef(state)});
        s.server.Call("CloseSmena", {id});
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_ShiftOpenedCheckedClosed)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
