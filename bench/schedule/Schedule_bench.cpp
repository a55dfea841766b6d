// The day grid's listed-doctors view: 30 doctors at 15 minutes a row (96 rows), two working-time
// intervals and 20 records each, loaded through the application server in-process (LoadDoctorsDay, with
// the number of batches it sends), and one paint of the loaded grid.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/TmkDayGrid.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Measures loading and painting the day grid for a list of doctors. Env writes the doctors, their
// hours and their records for one day through TmySQL_Work, then sets the grid up for that day with
// a query that lists the same doctors. Both benchmarks share this one Env, so the paint can use
// what the load left in the grid, and loads it itself when it runs alone.
constexpr int kDoctors = 30;
constexpr const char* kClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

struct Env : InProcessServer {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
    common::TmkDayGrid* grid = nullptr;

    Env() : InProcessServer("schedule_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // Errors gather in the work object, so they are cleared before each batch and turned into
        // an exception after it, cut to 300 characters.
        const auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        for (int d = 1; d <= kDoctors; ++d) {
            // Doctors get the numbers 101 to 130, which is what the condition IDDoctor > 100 in
            // DoctorsSQL relies on.
            const std::string id = std::to_string(100 + d);
            std::string batch =
                "insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, NameDoc) values "
                "(newid(), '" +
                std::string(kClinic) + "', " + id + ", " + id + ", N'Врач " + id +
                "');\n"
                "insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd) values "
                "(newid(), '" +
                kClinic + "', " + id +
                ", '20260107 08:00', '20260107 12:00'), "
                "(newid(), '" +
                kClinic + "', " + id +
                ", '20260107 13:00', '20260107 20:00');\n"
                "insert into repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, "
                "client_fio, client_phone, pet_info) values ";
            for (int r = 0; r < 20; ++r) {
                // Records start every 30 minutes from 08:00 and last 20. For r = 19 the minute is
                // 480 + 570 = 1050, so the record runs from 17:30 to 17:50. Those for r = 8 and 9
                // start at 12:00 and 12:30, in the break between the two intervals.
                const int minute = 8 * 60 + r * 30;
                char beg[32], end[32];
                std::snprintf(beg, sizeof beg, "20260107 %02d:%02d", minute / 60, minute % 60);
                std::snprintf(end, sizeof end, "20260107 %02d:%02d", (minute + 20) / 60, (minute + 20) % 60);
                batch += std::string(r ? ", " : "") + "(newid(), '" + kClinic + "', " + id + ", '" + beg +
                         "', '" + end + "', N'Клиент " + std::to_string(r) + "', '+7900000000', N'кот')";
            }
            exec(batch + ";");
        }
        form->SetBounds(0, 0, 1600, 900);
        grid = new common::TmkDayGrid(form.get());
        grid->SetRemoteServer(connection.get());
        grid->SetGridKind(2);
        grid->SetShowRecords(true);
        grid->GlobalMode = true;
        // The same day as in the inserted rows; with another date the grid would find neither
        // hours nor records.
        grid->SetCurrentDate(rtl::EncodeDate(2026, 1, 7));
        auto* items = grid->TimeMenu().Items();
        // The row step is picked by clicking the menu item whose Tag is 15, the way a user does
        // it. A day of 1440 minutes then gives 96 rows.
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Tag() == 15) items->Items(i)->Click();
        grid->SetDayView(3);
        grid->DoctorsSQL = {"select IDDoctor, NameDoc, idglobal_clinic from repl_mkuser where IDDoctor > 100 "
                            "order by IDDoctor"};
    }
};

Env& Shared() {
    static Env env;
    return env;
}

void BM_LoadDoctorsDay_30x96(benchmark::State& state) {
    auto& env = Shared();
    for (auto _ : state) {
        // Reset in each pass, so that the counter reported below is the number of batches of one
        // load and not the sum over all iterations.
        env.grid->ResetBatchCount();
        env.grid->LoadDoctorsDay();
    }
    // 30 doctors with 20 records each must give 600 records. A load that brought less would look
    // fast, so the run is marked as failed.
    if (env.grid->Doctors().Count() != kDoctors || env.grid->NonBaseClientRecords().Count() != kDoctors * 20)
        state.SkipWithError("the load did not bring every doctor and record");
    state.counters["batches"] = env.grid->BatchCount();
    state.counters["rows"] = env.grid->RowCount();
}
BENCHMARK(BM_LoadDoctorsDay_30x96)->Unit(benchmark::kMillisecond);

void BM_PaintDoctorsDay_30x96(benchmark::State& state) {
    auto& env = Shared();
    // Covers a run where a filter leaves out the load benchmark or puts it later; the load stays
    // outside the timed loop.
    if (env.grid->Doctors().Count() != kDoctors) env.grid->LoadDoctorsDay();
    // 32 rows of 15 minutes make 480 minutes, so with the first row of the day counted as 1, row
    // 33 begins at 08:00 and the painted part holds working hours.
    env.grid->SetTopRow(33); // 08:00
    std::size_t ops = 0;
    for (auto _ : state) {
        auto list = env.grid->PaintToOps();
        ops = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_PaintDoctorsDay_30x96)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
