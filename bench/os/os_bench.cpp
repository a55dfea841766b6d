// Costs of the operating-system layer: posted calls, Synchronize from a worker, timers, registry reads
// and writes, path mapping, log lines and secrets.

#include "os/EventLoop.h"
#include "os/Paths.h"
#include "os/Secrets.h"
#include "os/TLogFile.h"
#include "os/TRegistry.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Gives the layer a fresh data root, so the registry and log benchmarks work in a temporary
// directory. mkdtemp writes the real name over the X's in the string, hence the writable buffer,
// and without a directory the program stops at once.
struct BenchRoot {
    std::filesystem::path path;
    BenchRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalt-osbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        os::SetDataRoot(path);
    }
    ~BenchRoot() {
        // With an error code the removal does not throw, which in a destructor would end the
        // program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Each benchmark that touches registry, paths or secrets calls this first, since a filter may run
// any one of them alone.
BenchRoot& Root() {
    static BenchRoot root;
    return root;
}

void BM_PostAndProcess(benchmark::State& state) {
    os::EventLoop loop;
    int n = 0;
    for (auto _ : state) {
        // Posting and processing happen on one thread, so the plain counter needs no lock.
        loop.Post([&] { ++n; });
        loop.ProcessMessages();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PostAndProcess);

// A worker's Synchronize round trip while the main thread runs its loop.
void BM_SendFromWorker(benchmark::State& state) {
    os::EventLoop loop;
    std::atomic<bool> done{false};
    for (auto _ : state) {
        state.PauseTiming();
        done = false;
        state.ResumeTiming();
        // Starting and joining the thread are timed too, spread over the hundred calls. The flag
        // is posted after the last Send, so it is set on the loop's thread once all the others are
        // through, and RunUntil then returns.
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i)
                loop.Send([] {});
            loop.Post([&] { done = true; });
        });
        loop.RunUntil([&] { return done.load(); });
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
// The main thread partly waits for the worker, so its processor time alone would understate the
// round trip.
BENCHMARK(BM_SendFromWorker)->UseRealTime();

// The clock is installed before the loop and timers are made, and the order of declaration takes
// them down the other way round: timers, loop, installed clock, clock.
void BM_FakeClockTimers(benchmark::State& state) {
    os::FakeClock clock;
    os::ScopedClock installed(clock);
    os::EventLoop loop;
    std::vector<std::unique_ptr<os::Timer>> timers;
    int fired = 0;
    for (int i = 0; i < 50; ++i) {
        timers.push_back(std::make_unique<os::Timer>(loop));
        // Intervals run from 300 ms to 300 + 37 * 49 = 2113 ms. In a step of 1000 ms the shortest
        // falls due about three times and the longest in roughly every second step, so rounds
        // differ in the number of calls.
        timers.back()->SetInterval(300 + 37 * i);
        timers.back()->OnTimer = [&] { ++fired; };
    }
    for (auto _ : state)
        clock.AdvanceMs(1000);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FakeClockTimers);

void BM_RegistryReadInteger(benchmark::State& state) {
    Root();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
    reg.WriteInteger("IDF", 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.ReadInteger("IDF"));
}
BENCHMARK(BM_RegistryReadInteger);

void BM_RegistryWriteString(benchmark::State& state) {
    Root();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    reg.OpenKey("SOFTWARE\\CORVALT\\SETTINGS", true);
    int i = 0;
    for (auto _ : state)
        reg.WriteString("Form_BeginDate", std::to_string(++i));
}
BENCHMARK(BM_RegistryWriteString)->UseRealTime();

void BM_MapPath(benchmark::State& state) {
    Root();
    // The folders are made in lower case and asked for in upper case below, so the mapping is
    // measured with names that differ in case.
    os::ForceDirectories("c:\\corvalt\\logs");
    for (auto _ : state)
        benchmark::DoNotOptimize(os::MapPath("C:\\CORVALT\\LOGS\\server.log"));
}
BENCHMARK(BM_MapPath);

void BM_LogLineBoundedFile(benchmark::State& state) {
    Root();
    os::ForceDirectories("c:\\corvalt\\logs");
    // The bound is the argument, 64 KiB or 1 MiB.
    os::TLogFile log("c:\\corvalt\\logs\\bench.log", os::TLogFile::Stamp::Console,
                     static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        log.Add("Отправлена запись  №1; a line of an ordinary length for the log");
}
BENCHMARK(BM_LogLineBoundedFile)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();

// One line added to a log that already holds n lines: how a line's cost follows the size of the log,
// with no bound reached, at the default bound of every log (1 MiB) and at the server console's (256 KiB),
// where, once a log holds more than the bound, a line costs the same whatever number of lines came
// before it.
void LogLineAfter(benchmark::State& state, const char* file, std::size_t bound) {
    // Filling runs with the writing of each line switched off, to keep the set-up short; it is
    // switched on again before the loop, so the timed lines are written one by one. The text is 81
    // bytes in UTF-8, so 1000 lines stay below every bound used here, while 100 000 lines, about 8
    // MB, pass 256 KiB and 1 MiB but not 256 MiB.
    Root();
    os::ForceDirectories("c:\\corvalt\\logs");
    os::TLogFile log(file, os::TLogFile::Stamp::Console, bound);
    log.SetWriteEachLine(false);
    for (int i = 0; i < state.range(0); ++i)
        log.Add("Отправлена запись  №1; a line of an ordinary length for the log");
    log.SetWriteEachLine(true);
    for (auto _ : state)
        log.Add("Отправлена запись  №1; a line of an ordinary length for the log");
}
void BM_LogLineAtSize(benchmark::State& state) {
    LogLineAfter(state, "c:\\corvalt\\logs\\grow.log", 256u * 1024 * 1024);
}
void BM_LogLineAtSizeConsoleBound(benchmark::State& state) {
    LogLineAfter(state, "c:\\corvalt\\logs\\console.log", 256u * 1024);
}
void BM_LogLineAtSizeDefaultBound(benchmark::State& state) {
    LogLineAfter(state, "c:\\corvalt\\logs\\default.log", os::TLogFile::DefaultMaxBytes);
}
// The fixed 50 rounds keep the log near its starting size: they add 5% to the smallest one, where
// a free choice of rounds could multiply it.
BENCHMARK(BM_LogLineAtSize)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(50)->UseRealTime();
BENCHMARK(BM_LogLineAtSizeDefaultBound)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(50)->UseRealTime();
BENCHMARK(BM_LogLineAtSizeConsoleBound)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(50)->UseRealTime();

void BM_ProtectUnprotect(benchmark::State& state) {
    Root();
    // Both directions are in one figure, since each round protects the text anew.
    for (auto _ : state)
        benchmark::DoNotOptimize(os::Unprotect(os::Protect("the settings password")));
}
BENCHMARK(BM_ProtectUnprotect);

} // namespace

BENCHMARK_MAIN();
