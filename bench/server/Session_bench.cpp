// Opening a session (SetConnectString with the prepared pairs) and a MakeProvider + batch round trip.
#include "os/Paths.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>

namespace {

// Measures opening a server session and a short query through a provider made just for it. Env
// prepares a database in a temporary data root once and both benchmarks share its ServerState. The
// first makes and ends a whole session in each pass; the second keeps one session open and only
// makes the provider, fetches and calls KP within the loop.
struct Env {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    Env() {
        root = std::filesystem::temp_directory_path() / ("server_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        auto cd = pelmora::testing::MakeServerData("pw");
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

void BM_SetConnectString(benchmark::State& st) {
    auto& env = TheEnv();
    double heapBytes = 0;
    for (auto _ : st) {
        // Read before the server exists and again while it is still alive, so the difference is
        // what the session holds. Each pass overwrites the value, and the counter shows the last
        // one: 209715 bytes give about 0.2.
        auto before = ::mallinfo2().uordblks;
        {
            pelmora::TPelmoServer server(env.state);
            server.OnCreate();
            server.SetConnectString(0);
            benchmark::DoNotOptimize(server.QueryCount());
            // The heap a live session holds: its connection, queries and providers.
            heapBytes = static_cast<double>(::mallinfo2().uordblks - before);
            // Still inside the timed loop, so the figure covers closing the session as well as
            // opening it.
            server.OnDestroy();
        }
    }
    st.counters["session_heap_MB"] = heapBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_SetConnectString)->Unit(benchmark::kMillisecond);

void BM_MakeProviderAndBatch(benchmark::State& st) {
    auto& env = TheEnv();
    pelmora::TPelmoServer server(env.state);
    server.OnCreate();
    server.SetConnectString(0);
    int n = 0;
    for (auto _ : st) {
        // A new name in each pass, clBench1, clBench2 and so on, so MakeProvider always meets a
        // name not used before in this session. The fetch addresses it with ds in front, as
        // dsclBench1.
        std::string name = "clBench" + std::to_string(++n);
        server.MakeProvider(name);
        int recs = 0;
        rtl::Variant params, owner;
        auto packet =
            server.AS_GetRecords("ds" + name, -1, recs, 0, "select 1 as a, N'x' as b", params, owner);
        benchmark::DoNotOptimize(packet);
        server.KP(name);
    }
    server.OnDestroy();
}
BENCHMARK(BM_MakeProviderAndBatch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
