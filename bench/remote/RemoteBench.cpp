// Round trips of late-bound calls over loopback TCP, a Unix socket, TLS and the in-process connection;
// a client dataset fetching 100 000 rows of 10 columns through a provider over loopback TCP; 100 clients
// connected at once, each making calls (throughput and memory per instance); 200 clients beside 200 silent
// peers that hold connections without a Hello (errors, memory over time).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "data/TLocalAppServer.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "remote/TRemoteDataModule.h"

#ifdef CORVALT_BENCH_GRPC
#include "GrpcEcho.h"
#endif

namespace {

constexpr const char* kKey = "bench-key";
constexpr int kRows = 100000;

// 100 000 rows of 10 columns, built once, served to every provider that asks.
class TBigTable : public data::TClientDataSet, public data::IAppServer {
public:
    // The column type follows c % 3: columns 0, 3, 6 and 9 are integers, 1, 4 and 7 strings, 2, 5
    // and 8 floats. The fill loop below must use the same rule, or it would set a field through
    // the wrong type.
    TBigTable() {
        for (int c = 0; c < 10; ++c) {
            if (c % 3 == 0)
                FieldDefs().Add("I" + std::to_string(c), data::TFieldType::ftInteger);
            else if (c % 3 == 1)
                FieldDefs().Add("S" + std::to_string(c), data::TFieldType::ftString, 20);
            else
                FieldDefs().Add("F" + std::to_string(c), data::TFieldType::ftFloat);
        }
        CreateDataSet();
        // Row 2 holds 20 in I0, "text 2" in S1, 1.0 in F2 and 23 in I3. The largest integer is
        // 99999 * 10 + 9 = 999999, well within an int.
        for (int r = 0; r < kRows; ++r) {
            Append();
            for (int c = 0; c < 10; ++c) {
                auto& f = Fields()[static_cast<std::size_t>(c)];
                if (c % 3 == 0)
                    f.SetAsInteger(r * 10 + c);
                else if (c % 3 == 1)
                    f.SetAsString("text " + std::to_string(r));
                else
                    f.SetAsFloat(r * 0.5);
            }
            Post();
        }
        // The appended rows are merged into the data before the snapshot is taken, so they are not
        // saved as pending changes.
        MergeChangeLog();
        saved_ = SaveToBytes();
        SetProviderName("self");
        // The table is its own application server: a fetch it makes through that interface comes
        // back to AS_GetRecords below. The snapshot must be filled by then, and the object must
        // stay at this address.
        SetAppServer(this);
    }
    // Nothing is applied here: the result is empty and the reference arguments are left as they
    // came.
    rtl::Variant AS_ApplyUpdates(const std::string&, const rtl::Variant&, int, int&, rtl::Variant&) override {
        return {};
    }
    // The requested count and the provider name are ignored. The whole snapshot is returned at
    // once as a fresh byte copy, with recsOut set to the full row count.
    rtl::Variant AS_GetRecords(const std::string&, int, int& recsOut, int, const std::string&, rtl::Variant&,
                               rtl::Variant&) override {
        recsOut = kRows;
        return rtl::Variant(rtl::Bytes(saved_.begin(), saved_.end()));
    }
    rtl::Variant AS_DataRequest(const std::string&, const rtl::Variant& d) override { return d; }
    rtl::Variant AS_GetProviderNames() override { return {}; }
    rtl::Variant AS_GetParams(const std::string&, rtl::Variant&) override { return {}; }
    rtl::Variant AS_RowRequest(const std::string&, const rtl::Variant& r, int, rtl::Variant&) override {
        return r;
    }
    void AS_Execute(const std::string&, const std::string&, rtl::Variant&, rtl::Variant&) override {}

private:
    std::string saved_;
};

class TBenchServer : public remote::TRemoteDataModule {
public:
    // The table is built on the first call and shared by the instances. It extends the application
    // server's own methods, which the dataset fetch relies on. The OpenBig handler may downcast
    // because this table is handed out by TBenchServer objects.
    const com::MethodTable& Methods() const override {
        static const com::MethodTable table =
            com::MethodTable::Builder("IBenchServer", 301, &AppServerMethods())
                .Method("Echo", {com::In("Value")},
                        [](com::Dispatch&, com::CallArgs& a) { a.SetResult(a[0]); })
                .Method("getError", {com::Out("ErrCode")},
                        [](com::Dispatch&, com::CallArgs& a) { a.Out(0) = 0; })
                .Method("OpenBig", {},
                        [](com::Dispatch& d, com::CallArgs&) { static_cast<TBenchServer&>(d).OpenBig(); })
                .Build();
        return table;
    }
    // The rows are built on request, so a session that makes only small calls does not carry them
    // in the memory figures. A second call finds the provider and returns. The provider keeps a
    // plain pointer, so table_ must outlive it.
    void OpenBig() {
        if (FindProvider("dsBig")) return;
        table_ = std::make_unique<TBigTable>();
        AddProvider(std::make_unique<data::TDataSetProvider>("dsBig", table_.get()));
    }
    // The provider is removed while table_ is still alive. Left to the base destructor, it would
    // outlast the table it points to, since members are destroyed before the base. This also runs
    // for sessions that never called OpenBig.
    ~TBenchServer() override { RemoveProvider("dsBig"); }

private:
    std::unique_ptr<TBigTable> table_;
};

com::ClassInfo BenchClass() {
    com::ClassInfo info;
    info.progId = "Bench.coBenchServer";
    info.clsid = "{0B0B0B0B-1111-2222-3333-444455556666}";
    info.threading = com::ThreadingModel::Free;
    // Each run of the factory makes a new server object, so a provider opened in one object is not
    // seen in another.
    info.factory = [] { return std::make_shared<TBenchServer>(); };
    return info;
}

std::string CertDir() {
    static const std::string dir = [] {
        std::string d = "/tmp/remote_bench_" + std::to_string(::getpid());
        std::string cmd = "mkdir -p " + d +
                          " && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                          " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                          d + "/k.pem -out " + d + "/c.pem >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return std::string();
        return d;
    }();
    return dir;
}

enum class Kind { Tcp, Unix, Tls, Local };

// A host inside the benchmark process, with at most one listening endpoint chosen by kind. Objects
// from Connect should be released before it, which the benchmarks get by declaring them after it.
struct Served {
    explicit Served(Kind kind) : kind(kind) {
        remote::HostOptions o;
        o.installationKey = kKey;
        if (kind == Kind::Tcp || kind == Kind::Tls) o.listen.push_back({"127.0.0.1", 0, ""});
        if (kind == Kind::Unix)
            o.listen.push_back({"", 0, "/tmp/remote_bench_" + std::to_string(::getpid()) + ".sock"});
        if (kind == Kind::Tls) {
            o.tls.enabled = true;
            o.tls.certFile = CertDir() + "/c.pem";
            o.tls.keyFile = CertDir() + "/k.pem";
        }
        host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(BenchClass());
        host->Start();
    }
    com::DispatchPtr Connect() {
        // A local host has no endpoint, so this must return before Bound().at(0), which would
        // throw on an empty list.
        if (kind == Kind::Local) return host->ConnectLocal("Bench.coBenchServer", kKey);
        remote::ClientSettings s;
        s.installationKey = kKey;
        if (kind == Kind::Tls) {
            s.tls.enabled = true;
            s.tls.caFile = CertDir() + "/c.pem";
        }
        return remote::ConnectRemote(host->Bound().at(0), "Bench.coBenchServer", s);
    }
    Kind kind;
    std::unique_ptr<remote::RemoteHost> host;
};

void SmallCall(benchmark::State& state, Kind kind) {
    Served s(kind);
    auto obj = s.Connect();
    rtl::Variant err;
    // Connecting lies outside the loop, so the time is that of the round trip alone. The same
    // variant is passed by reference in each call, and the server's 0 is written back into it.
    for (auto _ : state) {
        obj->Call("getError", {com::ByRef(err)});
        benchmark::DoNotOptimize(err);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CallLoopbackTcp(benchmark::State& state) {
    SmallCall(state, Kind::Tcp);
}
void BM_CallUnixSocket(benchmark::State& state) {
    SmallCall(state, Kind::Unix);
}
void BM_CallTls(benchmark::State& state) {
    SmallCall(state, Kind::Tls);
}
void BM_CallInProcess(benchmark::State& state) {
    SmallCall(state, Kind::Local);
}

void BM_GetRecords100kx10LoopbackTcp(benchmark::State& state) {
    Served s(Kind::Tcp);
    remote::ClientSettings cs;
    cs.installationKey = kKey;
    // The connection component is given no key of its own here. The key goes into the shared
    // client settings, which must be set before AppServer() is asked for the server object.
    remote::SetClientSettings(cs);
    remote::TSocketConnection conn;
    conn.SetHost("127.0.0.1");
    conn.SetPort(s.host->Bound().at(0).port);
    conn.SetServerName("Bench.coBenchServer");
    // Building the rows is done here, ahead of the timed loop. Without this call the server object
    // has no provider named dsBig to fetch from.
    conn.AppServer()->Call("OpenBig");
    for (auto _ : state) {
        // A new dataset per iteration makes Open fetch everything again. Its construction and the
        // freeing of its rows are part of the time.
        data::TClientDataSet ds;
        ds.SetProviderName("dsBig");
        ds.SetRemoteServer(&conn);
        ds.Open();
        if (ds.RecordCount() != kRows) state.SkipWithError("wrong record count");
    }
}

// The same fetch without the remote layer: the data layer's own share of the figure above.
void BM_GetRecords100kx10DataLayerOnly(benchmark::State& state) {
    // The table is filled before the loop, as OpenBig does in the remote case, so the two figures
    // differ by the transport and not by the building of rows.
    TBigTable table;
    data::TDataSetProvider provider("dsBig", &table);
    data::TLocalAppServer local;
    local.RegisterProvider(&provider);
    for (auto _ : state) {
        data::TClientDataSet ds;
        ds.SetProviderName("dsBig");
        ds.SetAppServer(&local);
        ds.Open();
        if (ds.RecordCount() != kRows) state.SkipWithError("wrong record count");
    }
    local.UnregisterProvider(&provider);
}

// Reads the resident size from a line such as "VmRSS:   5120 kB": stol skips the blanks and stops
// at the unit, giving 5120. The result is 0 if the line is not found. The figure covers the whole
// process, so host and clients are counted together.
long RssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_HundredClients(benchmark::State& state) {
    Served s(Kind::Tcp);
    constexpr int kClients = 100, kCalls = 200;
    const long before = RssKb();
    std::vector<com::DispatchPtr> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(s.Connect());
    // Read before the call threads exist, so their stacks are not charged to the instances. A
    // growth of 3200 KiB over 100 clients would show as 32 KiB each, client and server side
    // together.
    const long after = RssKb();
    for (auto _ : state) {
        // Each thread has one client to itself. Starting and joining the threads is part of the
        // measured time, spread over 100 * 200 = 20 000 calls.
        std::vector<std::thread> threads;
        for (auto& c : clients)
            threads.emplace_back([&c] {
                rtl::Variant err;
                for (int i = 0; i < kCalls; ++i)
                    c->Call("getError", {com::ByRef(err)});
            });
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * kClients * kCalls);
    state.counters["KiB_per_instance"] = static_cast<double>(after - before) / kClients;
}

// Processor time of the calling thread in microseconds: 2 s and 500 000 ns give 2 000 500. Time
// spent waiting for the reply and work done on the server's threads are not in it.
double ThreadCpuUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Takes its own copy because nth_element reorders the values. For an even count it gives the upper
// of the two middle ones: 1, 2, 3, 4 gives index 2, which is 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The small call over loopback TCP (an echo of 16 bytes), and, where gRPC is installed, a gRPC C++ unary
// echo of the same 16 bytes, interleaved in blocks in the same run: the medians of both round trips, the
// ratio, and the client thread's processor time per call.
void BM_SmallCallBesideGrpc(benchmark::State& state) {
    Served s(Kind::Tcp);
    auto obj = s.Connect();
    const std::string value(16, 'v');
#ifdef CORVALT_BENCH_GRPC
    grpcbench::EchoPair grpcPair;
#endif
    // 40 blocks of 250 give 10 000 samples a side. Alternating short blocks lets a slow spell of
    // the machine fall on both sides rather than on one.
    constexpr int kBlocks = 40, kBlock = 250;
    std::vector<double> ours, theirs;
    double oursCpu = 0, theirsCpu = 0;
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            const double c0 = ThreadCpuUs();
            for (int i = 0; i < kBlock; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(obj->Call("Echo", {value}));
                ours.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            // The difference is taken around the whole block, so it includes the clock reads and
            // the storing of samples. The gRPC block does the same extra work, which keeps the two
            // comparable.
            oursCpu += ThreadCpuUs() - c0;
#ifdef CORVALT_BENCH_GRPC
            const double c1 = ThreadCpuUs();
            for (int i = 0; i < kBlock; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(grpcPair.Call(value));
                theirs.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            theirsCpu += ThreadCpuUs() - c1;
#endif
        }
    }
    const double oursP50 = Median(ours);
    state.counters["ours_p50_us"] = oursP50;
    state.counters["ours_client_cpu_us"] = oursCpu / static_cast<double>(ours.size());
#ifdef CORVALT_BENCH_GRPC
    const double theirsP50 = Median(theirs);
    state.counters["grpc_p50_us"] = theirsP50;
    state.counters["grpc_client_cpu_us"] = theirsCpu / static_cast<double>(theirs.size());
    // Above 1 means that the gRPC call took longer: 90 us against 60 us gives 1.5. The test avoids
    // a division by zero.
    state.counters["grpc_over_ours"] = oursP50 > 0 ? theirsP50 / oursP50 : 0;
#else
    state.SetLabel("gRPC not installed: no anchor");
#endif
}

// 100 clients connected to one host for a while (60 s, or CORVALT_BENCH_SECONDS), each calling in a
// loop: the process's RSS before they come, at its peak, after they left (and after giving free memory
// back to the system), and the RSS each connected session adds.
void BM_HundredClientsMemory(benchmark::State& state) {
    int seconds = 60;
    // atoi gives 0 for text that is not a number, and max raises that to 1, so the run lasts at
    // least a second and the division by seconds below is valid.
    if (const char* env = std::getenv("CORVALT_BENCH_SECONDS")) seconds = std::max(1, std::atoi(env));
    constexpr int kClients = 100;
    for (auto _ : state) {
        Served s(Kind::Tcp);
        ::malloc_trim(0);
        // The baseline is read with the host already running and free heap returned to the system,
        // so neither the host's own cost nor earlier leftovers are charged to the sessions.
        const long before = RssKb();
        std::atomic<long> peak{before};
        std::atomic<bool> stop{false};
        std::thread sampler([&] {
            while (!stop) {
                long now = RssKb();
                long seen = peak.load();
                // Raises the peak only if the new reading is higher. A failed exchange reloads
                // seen, so the comparison is repeated against the current value. A spike shorter
                // than the 50 ms between samples can be missed.
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        std::vector<com::DispatchPtr> clients;
        for (int i = 0; i < kClients; ++i)
            clients.push_back(s.Connect());
        // Read after the last connect and before the call threads start, so the per-session figure
        // is free of thread stacks and call traffic.
        const long connected = RssKb();
        std::atomic<long long> calls{0};
        // One deadline for all threads, set after the connects, so that connecting does not
        // shorten the calling time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (auto& c : clients)
            threads.emplace_back([&c, &calls, until] {
                rtl::Variant err;
                while (std::chrono::steady_clock::now() < until) {
                    c->Call("getError", {com::ByRef(err)});
                    ++calls;
                }
            });
        for (auto& t : threads)
            t.join();
        clients.clear();
        // the host reaps the finished connections when the next one comes
        s.Connect().reset();
        // Waits until the host counts no connection, or the next reading would still include live
        // sessions. There is no time limit on this wait.
        while (s.host->Stats().connections > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const long after = RssKb();
        ::malloc_trim(0);
        // The drop from the previous reading is memory that was already free but still held by the
        // allocator.
        const long trimmed = RssKb();
        // The sampler loops until this flag is set, so it must come before the join.
        stop = true;
        sampler.join();
        state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024;
        state.counters["rss_peak_MiB"] = static_cast<double>(peak.load()) / 1024;
        state.counters["rss_after_MiB"] = static_cast<double>(after) / 1024;
        state.counters["rss_after_trim_MiB"] = static_cast<double>(trimmed) / 1024;
        state.counters["KiB_per_session"] = static_cast<double>(connected - before) / kClients;
        state.counters["calls_per_s"] = static_cast<double>(calls.load()) / seconds;
    }
}

// 200 silent peers hold connections without ever sending a Hello, each connecting again as soon as the
// host closes it (the oldest is closed whenever a new connection needs room), while 200 clients call in a
// loop for 60 s (CORVALT_BENCH_SECONDS), each connecting anew every 100 calls: the clients' errors (a
// refused or failed connect or call), their calls, the silent connections the host closed, and the RSS
// at a tenth of the run and at its end (memory flat: the two alike).
void BM_SoakBesideSilentPeers(benchmark::State& state) {
    int seconds = 60;
    if (const char* env = std::getenv("CORVALT_BENCH_SECONDS")) seconds = std::max(1, std::atoi(env));
    constexpr int kClients = 200, kSilent = 200, kCallsPerConnection = 100;
    for (auto _ : state) {
        Served s(Kind::Tcp);
        const std::uint16_t port = s.host->Bound().at(0).port;
        std::atomic<bool> stop{false};
        std::atomic<long long> reconnects{0};
        auto silentConnect = [port](int i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            // half from the clients' own address, half from others of the loopback network
            const std::string from = i % 2 ? "127.0.0.1" : "127.0.2." + std::to_string(1 + i / 2);
            ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                ::close(fd);
                return -1;
            }
            return fd;
        };
        std::thread silent([&] {
            std::vector<pollfd> fds(kSilent);
            for (int i = 0; i < kSilent; ++i)
                fds[static_cast<std::size_t>(i)] = {silentConnect(i), POLLIN | POLLRDHUP, 0};
            // poll waits at most 100 ms, so the flag is noticed soon even when no peer has an
            // event.
            while (!stop) {
                ::poll(fds.data(), fds.size(), 100);
                for (int i = 0; i < kSilent; ++i) {
                    auto& p = fds[static_cast<std::size_t>(i)];
                    // An open socket without events is still held by the host and is left alone.
                    // poll skips negative descriptors and reports no events for them, so the
                    // descriptor is tested as well: a peer whose connect failed is tried again on
                    // the next pass.
                    if (p.fd >= 0 && p.revents == 0) continue;
                    if (p.fd >= 0) ::close(p.fd);
                    p.fd = silentConnect(i);
                    p.revents = 0;
                    // Counts attempts, including those that fail, so it can exceed the number of
                    // connections the host closed.
                    ++reconnects;
                }
            }
            for (auto& p : fds)
                if (p.fd >= 0) ::close(p.fd);
        });
        ::malloc_trim(0);
        std::atomic<long long> calls{0}, errors{0};
        std::mutex errorMutex;
        std::string firstError;
        long early = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c)
            threads.emplace_back([&] {
                rtl::Variant err;
                while (std::chrono::steady_clock::now() < until) {
                    try {
                        // The object lives inside the try block, so it is released after its 100
                        // calls or on an exception, and the next round starts with a new
                        // connection.
                        auto obj = s.Connect();
                        // The deadline is tested before each call too, so a thread does not go on
                        // to finish its 100 calls after time is up.
                        for (int i = 0; i < kCallsPerConnection && std::chrono::steady_clock::now() < until; ++i) {
                            obj->Call("getError", {com::ByRef(err)});
                            ++calls;
                        }
                    } catch (const std::exception& e) {
                        // The lock makes counting and storing one step, so the text kept belongs
                        // to the error counted first. It is read after the joins, when no thread
                        // can still write it.
                        std::lock_guard lock(errorMutex);
                        if (++errors == 1) firstError = e.what();
                    }
                }
            });
        // The division is in whole seconds: 60 gives 6 and 25 gives 2.
        std::this_thread::sleep_for(std::chrono::seconds(seconds) / 10);
        early = RssKb();
        for (auto& t : threads)
            t.join();
        // Read while the silent peers are still connected, as in the early reading, so the two can
        // be compared.
        const long late = RssKb();
        stop = true;
        silent.join();
        state.counters["client_errors"] = static_cast<double>(errors.load());
        state.counters["calls_per_s"] = static_cast<double>(calls.load()) / seconds;
        state.counters["silent_closed"] = static_cast<double>(s.host->Stats().displaced);
        state.counters["silent_reconnects"] = static_cast<double>(reconnects.load());
        state.counters["refused"] = static_cast<double>(s.host->Stats().refused);
        state.counters["rss_at_tenth_MiB"] = static_cast<double>(early) / 1024;
        state.counters["rss_at_end_MiB"] = static_cast<double>(late) / 1024;
        if (errors.load() > 0) state.SetLabel("first error: " + firstError);
    }
}

BENCHMARK(BM_CallLoopbackTcp)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CallUnixSocket)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CallTls)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CallInProcess)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetRecords100kx10LoopbackTcp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetRecords100kx10DataLayerOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// One iteration is enough, as it already makes 10 000 calls a side and reports its own medians.
BENCHMARK(BM_SmallCallBesideGrpc)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_HundredClientsMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SoakBesideSilentPeers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// The calls are made on other threads while the main one waits in join, so wall time is used; the
// main thread's processor time would say little.
BENCHMARK(BM_HundredClients)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
