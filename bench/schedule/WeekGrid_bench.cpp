// The week grid of the doctors' working time through the application server in-process: LoadAllData for
// 40 doctors with two intervals a day over the week (and a record a day each), and one paint of the
// loaded grid.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/TmkCorvaltGrid.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Measures loading and painting the week grid for many doctors. Env fills the tables with one
// category, the doctors, and a week of intervals and records through TmySQL_Work, then places the
// grid on a form and gives it the clinic and a date inside that week. Both benchmarks work on the
// same static Env, so a paint normally finds the data of the load before it and loads only when
// the grid is empty.
constexpr const char* kClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr int kDoctors = 40;

struct Env : InProcessServer {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
    common::TmkCorvaltGrid* grid = nullptr;

    Env() : InProcessServer("weekgrid_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // Clears the errors of the batch before, runs the new one and throws if it left an error,
        // so that Env is never finished with part of its rows.
        const auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        // The category has a fixed id, unlike the other rows with newid(), because the intervals
        // below refer to it by that value.
        exec("insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values "
             "('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1);");
        std::string users = "insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc, inRW) values ";
        // A doctor has two numbers: ID is d and IDDoctor is 100 + d. The intervals and records are
        // tied to the second, so doctor 1 is found there as 101.
        for (int d = 1; d <= kDoctors; ++d)
            users += std::string(d > 1 ? ", " : "") + "(newid(), '" + kClinic + "', " + std::to_string(d) + ", " +
                     std::to_string(100 + d) + ", 'doc" + std::to_string(d) + "', N'Врач " + std::to_string(d) + "', 1)";
        exec(users + ";");
        for (int d = 1; d <= kDoctors; ++d) {
            std::string batch = "insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP) values ";
            std::string recs = "insert into repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, client_fio) values ";
            // Monday 14 to Sunday 20 December 2026. Each doctor gets 7 × 2 = 14 intervals and 7
            // records, which makes 560 intervals and 280 records for all 40.
            for (int day = 14; day <= 20; ++day) {
                char date[16];
                std::snprintf(date, sizeof date, "202612%02d", day);
                const std::string doc = std::to_string(100 + d);
                batch += std::string(day > 14 ? ", " : "") + "(newid(), '" + kClinic + "', " + doc + ", '" + date +
                         " 08:00', '" + date + " 13:00', 'C0000000-0000-4000-8000-000000000001'), (newid(), '" + kClinic +
                         "', " + doc + ", '" + date + " 14:00', '" + date + " 19:00', 'C0000000-0000-4000-8000-000000000001')";
                recs += std::string(day > 14 ? ", " : "") + "(newid(), '" + kClinic + "', " + doc + ", '" + date +
                        " 09:00', '" + date + " 09:30', N'клиент')";
            }
            exec(batch + ";");
            exec(recs + ";");
        }
        form->SetBounds(0, 0, 1500, 900);
        grid = new common::TmkCorvaltGrid(form.get());
        // The constructor argument makes the form the owner, which frees the grid; the parent is
        // set apart from that and is what places the grid on the form.
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 1480, 880);
        grid->SetRemoteServer(connection.get());
        // A Wednesday inside the filled week. A date outside 14 to 20 December would select a week
        // without rows.
        grid->CurrentDate = rtl::EncodeDate(2026, 12, 16);
        grid->IdGlobalClinic = kClinic;
    }
};

Env& Shared() {
    static Env env;
    return env;
}

void BM_WeekGridLoadAllData_40doctors(benchmark::State& state) {
    auto& env = Shared();
    for (auto _ : state) env.grid->LoadAllData();
    // Expects 40 × 14 = 560 intervals. The check comes after the loop, so it costs no measured
    // time and looks at the result of the last load.
    if (env.grid->mkDoctors().Count() != kDoctors || env.grid->DocRecords().Count() != kDoctors * 14)
        state.SkipWithError("the doctors or their intervals did not load");
    state.counters["doctors"] = env.grid->mkDoctors().Count();
    state.counters["intervals"] = env.grid->DocRecords().Count();
    state.counters["counts"] = env.grid->DoctorClientRecords().Count();
}
BENCHMARK(BM_WeekGridLoadAllData_40doctors)->Unit(benchmark::kMillisecond);

void BM_WeekGridPaint_40doctors(benchmark::State& state) {
    auto& env = Shared();
    // Needed when the paint is run without the load benchmark; an empty grid would give a time
    // that says nothing about 40 doctors.
    if (env.grid->mkDoctors().Count() == 0) env.grid->LoadAllData();
    std::size_t ops = 0;
    // Taking the size uses the result of each paint, and the counter shows the number of drawing
    // operations in the last one.
    for (auto _ : state) ops = env.grid->PaintToOps().size();
    state.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_WeekGridPaint_40doctors)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
