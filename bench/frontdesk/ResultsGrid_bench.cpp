// The catalogue's results grid over the application server in-process (on a copy of the reference
// database): 5 000 cards of the day read through their table function into the grid with the stored
// layout of 134, the marks of the animal-clinic edition drawn and the frame painted once.
#include "InProcessServer.h"

#include "modules/frontdesk/lists/Tfr_GridSeeResults.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kCards = 5000;

struct Env : InProcessServer {
    Env() : InProcessServer("frontdesk_lists_bench") {
        {
            os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
            reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
            reg.WriteInteger("SY", 1);
            reg.WriteInteger("IDF", 1);
        }
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        for (int first = 0; first < kCards; first += 500) {
            std::string clients = "insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, bnrest, "
                                  "ISCALL) values ";
            std::string cards = "insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, NewPole, "
                                "ExLetal, idClinik) values ";
            for (int i = first; i < first + 500; ++i) {
                const std::string n = std::to_string(i);
                if (i != first) clients += ", ", cards += ", ";
                clients += "(dbo.getClinicID(), 'CL-" + n + "', N'Клиент " + n + "', N'+7 900 " + n + "', " +
                           std::to_string(i % 5 == 0 ? -10 : 100) + ", " + std::to_string(i % 2) + ")";
                cards += "(dbo.getClinicID(), 'K-" + n + "', 'CL-" + n + "', N'Питомец " + n + "', getdate(), " +
                         std::to_string(i % 50 == 0) + ", 1)";
            }
            exec(clients);
            exec(cards);
        }
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_ResultsGrid5000WithLayoutLoadedAndPainted(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 800);
    auto* frame = new frontdesk::Tfr_GridSeeResults(&window);
    frame->SetRemoteServer(env.connection.get());
    frame->RunCode = 134;
    frame->TableId = "134";
    frame->DateBegin = rtl::Date();
    frame->DateEnd = common::PeriodEnd(rtl::Date());
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        frame->LoadLayout();
        frame->LoadResults();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    if (frame->Result().RecordCount() != kCards) st.SkipWithError("wrong count");
    st.counters["rows"] = frame->Result().RecordCount();
    st.counters["columns"] = frame->DBGridEhsss1->ColumnCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
    st.counters["painted_rows"] = frame->DBGridEhsss1->PaintedRows();
}
BENCHMARK(BM_ResultsGrid5000WithLayoutLoadedAndPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with a period one second longer each time: the statement's text is new on every load, so the
// server answers none of them from the results it keeps.
void BM_ResultsGrid5000NewStatementEachLoad(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 800);
    auto* frame = new frontdesk::Tfr_GridSeeResults(&window);
    frame->SetRemoteServer(env.connection.get());
    frame->RunCode = 134;
    frame->TableId = "134";
    frame->DateBegin = rtl::Date();
    frame->DateEnd = common::PeriodEnd(rtl::Date());
    window.Show();
    for (auto _ : st) {
        frame->DateBegin = rtl::TDateTime(frame->DateBegin.Value() - 1.0 / 86400);
        frame->LoadLayout();
        frame->LoadResults();
        auto paint = window.PaintToOps();
        benchmark::DoNotOptimize(paint.data());
    }
    if (frame->Result().RecordCount() != kCards) st.SkipWithError("wrong count");
    st.counters["rows"] = frame->Result().RecordCount();
}
BENCHMARK(BM_ResultsGrid5000NewStatementEachLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
