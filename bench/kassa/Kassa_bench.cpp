// The fiscal register object and the receipt processor in-process: a three-position sale of a paid
// payment link prepared (settings, cashier, module tags), printed on the emulated register and recorded
// through the application server; and the ten payment totals of a receipt type. Registers on tmpfs
// (/dev/shm when present), the fake clock making the one-second pauses free.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"
#include "common/kassa/Tmknew_KKM.h"
#include "data/TClientDataSet.h"
#include "fiscal/Drivers.h"
#include "fiscal/Environment.h"
#include "os/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// The register id handed to SetIdKKM; the emulated device itself is chosen elsewhere, by the name
// "kkm1".
constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";
constexpr const char* kClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";

// Shared set-up for both benchmarks. Members go in reverse order of declaration, so the clock
// stands before the scoped clock that refers to it, and the connection in the base outlives them
// all.
struct Env : InProcessServer {
    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 5, 9, 0, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::filesystem::path registers;
    std::unique_ptr<common::TmySQL_Work> work;
    int links = 0;

    Env() : InProcessServer("kassa_bench") {
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        clock.SetAutoAdvance(true);
        const std::filesystem::path shm = "/dev/shm";
        // The process id keeps two runs at the same time out of each other's registers; a folder
        // left under the same id is emptied first, so the totals start from nothing.
        registers = (std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path()) /
                    ("kassa_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(registers);
        fiscal::SetRegistersFolder(registers);
        fiscal::SetDurableWrites(false);
        fiscal::RegisterDrivers();
        work = std::make_unique<common::TmySQL_Work>(nullptr);
        work->SetRemoteServer(connection.get());
        // The shift is opened and cash put in before the session row is written, because that row
        // takes its serial number from this very register object.
        common::TAtolKassa k(nullptr);
        k.ApplyDeviceSettings(R"({"Register": "kkm1"})");
        k.OpenShift();
        k.CashIncome(rtl::Currency(100000));
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen) values "
             "('5E550000-0000-4000-8000-000000000001', dbo.getClinicID(), '" + k.QuerySerialNumber() +
             "', '20240305 09:00:00')");
    }
    // The body runs before the members and the base are destroyed: the work object goes while its
    // connection still exists, and the folder is removed last.
    ~Env() {
        work.reset();
        scopedClock.reset();
        std::filesystem::remove_all(registers);
    }
    // Errors are cleared first so that the count belongs to this batch alone. A failed batch is
    // only printed and the run goes on, so a failed set-up shows on stderr and not as an
    // exception.
    void Exec(const std::string& batch) {
        work->Errors().Clear();
        work->ExecSQL(batch);
        if (work->ErrorCount()) std::fprintf(stderr, "%s\n", work->GetErrorText().c_str());
    }
    // Makes a fresh paid link for each sale. The counter fills the last twelve digits, so the
    // first id ends in 000000000001. The positions come to 100 x 1 + 100 x 2 + 50 x 1 = 350, which
    // is the amount of the single payment row; change one and the other has to follow.
    std::string NewLink() {
        char id[64];
        std::snprintf(id, sizeof id, "{B2B2B2B2-0000-4000-8000-%012d}", ++links);
        Exec(std::string("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, ") +
             "DiscountCard, AmbCard) values ('" + id + "', dbo.getClinicID(), 'CL', 1, 1, 'DC', 'AMB');" +
             "insert into dbo.AA_PAY_LINK_POSITIONS values ('" + id + "', 1, N'Приём', 100, 1, 100, 0), ('" + id +
             "', 2, N'Анализ', 100, 2, 200, 5), ('" + id + "', 3, N'Шприц', 50, 1, 50, 0);" +
             "insert into dbo.AA_PAY_LINK_PAYS values ('" + id +
             "', 1, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', 350, 0)");
        return id;
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_LinkSaleThreePositions(benchmark::State& st) {
    auto& env = TheEnv();
    for (auto _ : st) {
        // Making the link is three inserts that belong to the set-up, so the clock of the
        // benchmark stands still meanwhile.
        st.PauseTiming();
        const std::string link = env.NewLink();
        st.ResumeTiming();
        // A new processor for each sale: its construction, loading of settings and destruction are
        // part of the measured time. The ids are set before the two loads, and the loads come
        // before printing.
        common::Tmknew_KKM m(nullptr);
        m.SqlWork().SetRemoteServer(env.connection.get());
        m.SetUserLog("admin");
        m.SetIdGlobalClinic(kClinic);
        m.SetIdModulSystem(common::kModuleSales);
        m.SetIdLink(link);
        m.SetIdKKM(kKkm1);
        m.LoadDepartments();
        m.LoadKKMSettings();
        m.PrintSellCheckOfLink();
        benchmark::DoNotOptimize(m.NCheck);
    }
    // receipts recorded so far, to show that every sale printed and recorded
    data::TClientDataSet ds;
    // Counts the whole table, and the environment is shared by the repetitions. If the table
    // starts empty and each sale adds one row, the five readings are 40, 80, 120, 160 and 200, and
    // the reported mean is 120. A query that did not open gives -1.
    env.work->OpenQuery("select count(*) from dbo.AA_MKASSA", "clBenchCount", ds);
    st.counters["recorded"] = ds.Active() ? ds.Fields()[0].AsInteger() : -1;
}
BENCHMARK(BM_LinkSaleThreePositions)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaymentSumAll(benchmark::State& st) {
    // The reference is not used further, but the call builds the environment, which sets the
    // registers folder and the drivers. Without it this benchmark could not be run alone through a
    // filter.
    auto& env = TheEnv();
    common::TAtolKassa k(nullptr);
    k.ApplyDeviceSettings(R"({"Register": "kkm1"})");
    (void)env;
    for (auto _ : st) benchmark::DoNotOptimize(k.GetPaymentSumAll(1));
}
BENCHMARK(BM_PaymentSumAll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
