// The month editor of a doctor's working time: RefreshData (columns, the month table, both hour sums and
// the categories) through the application server in-process, for a doctor with two ranges a day over a
// 31-day month, the actual time entered on half of the days, and five categories.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tfr_grafwork.h"

#include "data/TClientDataSet.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Measures how long the month editor takes to refresh itself from a database filled beforehand.
// Env writes the categories and working hours as SQL batches over the in-process connection, then
// creates the editor on a form and points it at the same clinic, doctor and month as those rows.
// The single benchmark keeps Env in a static, so the filling is done once and outside the timed
// loop, and checks the loaded counts after the loop.
constexpr const char* kClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

struct Env : InProcessServer {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
    // A plain pointer, because the form given to the constructor is the owner and frees the
    // editor.
    common::Tfr_grafwork* editor = nullptr;

    Env() : InProcessServer("grafwork_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // A failed batch is seen through the error list, not an exception, so the list is cleared
        // first and checked after. Throwing here stops the benchmark from running on half-filled
        // tables.
        const auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        std::string batch = "insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values ";
        for (int c = 1; c <= 5; ++c)
            batch += std::string(c > 1 ? ", " : "") + "(newid(), N'Категория " + std::to_string(c) + "', 'clLime', " +
                     (c == 1 ? "1" : "0") + ")";
        exec(batch + ";");
        batch = "insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd) values ";
        // Each day adds two rows, 62 in all. Only the morning row of an odd day carries actual
        // time: day 3 gets 08:00 to 13:00 against a planned end of 14:00, day 4 gets NULL, NULL.
        for (int d = 1; d <= 31; ++d) {
            char day[16];
            std::snprintf(day, sizeof day, "202612%02d", d);
            const std::string fact = d % 2 ? std::string("'") + day + " 08:00', '" + day + " 13:00'" : "NULL, NULL";
            batch += std::string(d > 1 ? ", " : "") + "(newid(), '" + kClinic + "', 5, '" + day + " 08:00', '" + day +
                     " 14:00', " + fact + "), (newid(), '" + kClinic + "', 5, '" + day + " 15:00', '" + day +
                     " 20:00', NULL, NULL)";
        }
        exec(batch + ";");
        form->SetBounds(0, 0, 1300, 500);
        editor = new common::Tfr_grafwork(form.get());
        editor->SetRemoteServer(connection.get());
        editor->IdGlobalClinic = kClinic;
        editor->IdDoctor = "5";
        // Must fall in the month of the rows above, December 2026, or the table would have no
        // hours to show.
        editor->MonthDate = rtl::EncodeDate(2026, 12, 10);
    }
};

void BM_MonthEditorRefreshData_31days(benchmark::State& state) {
    static Env env;
    for (auto _ : state) env.editor->RefreshData();
    // The month table has a record for each range of the day, not for each stored row, so the 62
    // rows come out as 2 records.
    if (env.editor->clSetkaRW->RecordCount() != 2 || env.editor->Categories.Count() != 5)
        state.SkipWithError("the month table or the categories did not load");
    state.counters["ranges"] = env.editor->clSetkaRW->RecordCount();
    state.counters["columns"] = env.editor->clSetkaRW->FieldCount();
}
BENCHMARK(BM_MonthEditorRefreshData_31days)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
