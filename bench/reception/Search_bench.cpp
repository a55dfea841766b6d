// The reception's search, version 2 (the JSON document to prsys_reception_find), finding all of 20 000
// cards on the client-search server's stand-in on loopback (over a copy of the reference database of the
// application server in-process) up to the first paint of the result grid.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_seachfr.h"
#include "data/TClientDataSet.h"
#include "outside/seekhost/TcoSeekHost.h"
#include "remote/ActivationRegistry.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>

namespace {

// This is both the number of rows seeded and the record count that the benchmark demands of the
// search at its end.
constexpr int kCards = 20000;
constexpr const char* kClinic = "'6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60'";

struct Env : InProcessServer {
    std::unique_ptr<remote::RemoteHost> seekHost;

    Env() : InProcessServer("search_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            // The error list is cleared first, so a non-zero count after ExecSQL belongs to this
            // batch alone. A failed insert then stops the setup by exception instead of leaving a
            // short table.
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        for (int first = 1; first <= kCards; first += 500) {
            std::string owners = "insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, Adress, tel_sot) values ";
            std::string cards = "insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, Basa_vid, "
                                "idTypeCodeKart) values ";
            // 20 000 cards in steps of 500 make 40 rounds of two inserts. The second bound ends
            // the last round early if kCards is not a multiple of 500.
            for (int id = first; id < first + 500 && id <= kCards; ++id) {
                const std::string n = std::to_string(id);
                if (id != first) {
                    owners += ", ";
                    cards += ", ";
                }
                // Client C301 gets house 301 % 300 = 1. Card K301 points back to C301 with type
                // 301 % 3 = 1, so owners and cards pair one to one.
                owners += std::string("(") + kClinic + ", 'C" + n + "', N'Иванов " + n + "', N'ул. Ленина, д. " +
                          std::to_string(id % 300) + "', N'+7 900 " + n + "')";
                cards += std::string("(") + kClinic + ", 'K" + n + "', 'C" + n + "', N'Барсик " + n + "', 1, " +
                         std::to_string(id % 3) + ")";
            }
            exec(owners);
            exec(cards);
        }
        remote::HostOptions o;
        o.installationKey = "bench-key";
        o.timerThread = false;
        // Port 0 lets the system choose a free port. The real one is known after Start, which is
        // why Bound() is read only below it.
        o.listen.push_back({"127.0.0.1", 0, ""});
        seekHost = std::make_unique<remote::RemoteHost>(o);
        seekHost->AddClass(outside::TcoSeekHost::ClassInfoFor(outside::TQueryHostModule::EmbeddedConnectionString(
            "clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
        seekHost->Start();
        remote::ActivationRegistry::Default().Register(outside::TcoSeekHost::ActivationEntryAt(seekHost->Bound().at(0)));
    }
    // The seek host goes down before the base class releases its own server and connection.
    ~Env() { seekHost.reset(); }
};

Env& TheEnv() {
    // Built on the first call and then shared, so the seeding is done once even when the library
    // calls the benchmark function several times to settle the iteration count.
    static Env env;
    return env;
}

void BM_SearchVersion2_20000CardsToFirstPaint(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 760);
    auto* search = new common::Tfr_seachfr(&window);
    search->SetRemoteServer(env.connection.get());
    search->ConnectFindServer();
    search->LoadSettings();
    // Both boxes are cleared after LoadSettings, so that loaded settings do not decide their
    // state.
    search->rzCH_Live->SetChecked(false);
    search->rzCH_GO->SetChecked(false);
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        search->RzButton1->Click();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
        // Going back to the criteria is set-up for the next round, so the clock is stopped for it.
        st.PauseTiming();
        search->sfPets->SetVisible(true); // the next search starts from the criteria, as a user's does
        st.ResumeTiming();
    }
    // Checked once, on the result of the last iteration. Another protocol version or a partial
    // result would give a time that can't be compared, so the run is reported as an error.
    if (search->Version() != 2 || search->clResDataSF().RecordCount() != kCards) st.SkipWithError("wrong result");
    st.counters["rows"] = search->clResDataSF().RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_SearchVersion2_20000CardsToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
