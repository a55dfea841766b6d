// Opening a session under a clinic's load (bench/common/ClinicLoad.h): N sessions connected in all
// (N = 1, 20, 50, the measured one included), each of the others with the twelve datasets of a screen
// open, one of them writing a row every 100 ms (the sessions are measured 15 ms apart, so that writes fall
// among them: `writes` counts them). Each measured session stays connected to the end, so
// that no session that just ended leaves its database handle at hand for the next one. The second
// argument switches the results kept for batches of queries on (1) or off (0).
//   BM_SetConnectStringUnderLoad/<N>/<kept>: a new session, SetConnectString with its prepared
//     providers: the time (goal 1 ms) and the heap the live session holds (goal 0.2 MB).
#include "bench/common/ClinicLoad.h"
#include "bench/common/Beside.h"
#include "os/Paths.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "tsql/Connection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

struct LoadEnv {
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    LoadEnv() {
        root = std::filesystem::temp_directory_path() / ("load_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        pelmora::testing::MakeServerData("pw");
        host = pelmora::testing::StartLocalHost(state, "bench-key");
        remote::SetClientSettings({"bench-key", {}, 64u * 1024u * 1024u});
    }
    ~LoadEnv() {
        host.reset();
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

LoadEnv& TheLoadEnv() {
    static LoadEnv env;
    return env;
}

void BM_SetConnectStringUnderLoad(benchmark::State& st) {
    auto& env = TheLoadEnv();
    tsql::SetKeptResults(st.range(1) != 0);
    ClinicLoad load(*env.host, static_cast<int>(st.range(0)));
    std::vector<std::unique_ptr<pelmora::TPelmoServer>> measured;
    std::vector<double> heap, times;
    for (auto _ : st) {
        const auto before = ::mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        auto server = std::make_unique<pelmora::TPelmoServer>(env.state);
        server->OnCreate();
        server->SetConnectString(0);
        const auto end = std::chrono::steady_clock::now();
        // the heap the live session holds: its connection, queries and providers
        heap.push_back(static_cast<double>(::mallinfo2().uordblks - before) / (1024.0 * 1024.0));
        times.push_back(std::chrono::duration<double>(end - start).count());
        st.SetIterationTime(times.back());
        benchmark::DoNotOptimize(server->QueryCount());
        measured.push_back(std::move(server));
        // untimed, so that the writer's rows fall among the sessions measured (a session opens in far
        // less than the 100 ms between two writes)
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    for (auto& s : measured)
        s->OnDestroy();
    measured.clear();
    tsql::SetKeptResults(true);
    st.counters["median_ms"] = Beside::Median(times) * 1e3;
    st.counters["session_heap_MB"] = Beside::Median(heap);
    st.counters["goal_ms"] = 1;
    st.counters["goal_MB"] = 0.2;
    st.counters["writes"] = load.Writes();
}
BENCHMARK(BM_SetConnectStringUnderLoad)
    ->ArgsProduct({{1, 20, 50}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
