// The users screen over the application server in-process (on a copy of the reference database): the 500
// users of a clinic loaded into the list (each with the icons of its name cell and its marks) and the
// window painted once.
#include "InProcessServer.h"

#include "modules/steward/access/UsersList.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kUsers = 500;

struct UsersEnv : InProcessServer {
    UsersEnv() : InProcessServer("steward_users_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        for (int first = 0; first < kUsers; first += 100) {
            std::string batch = "insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, "
                                "NameDoc, iddol, idkinduser, isDell, IsCall, isValidEmail, isMobile, isValidPhone, "
                                "TelegUserID, maxPercent, WaitMoneyClock) values ";
            for (int i = first; i < first + 100; ++i) {
                const std::string n = std::to_string(i);
                batch += std::string(i == first ? "" : ", ") + "(NEWID(), dbo.getClinicID(), " +
                         std::to_string(1 + i % 2) + ", " + std::to_string(1000 + i) + ", N'u" + n +
                         "', N'Сотрудник клиники " + n + "', " + std::to_string(1 + i % 4) + ", " +
                         std::to_string(1 + i % 3) + ", 0, " + std::to_string(i % 5 == 0) + ", " +
                         std::to_string(i % 2) + ", " + std::to_string(i % 3 == 0) + ", " + std::to_string(i % 4 == 0) +
                         ", " + (i % 6 == 0 ? "N'55" + n + "'" : "NULL") + ", 10, 1500)";
            }
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        }
    }
};

UsersEnv& TheEnv() {
    static UsersEnv env;
    return env;
}

void BM_Users500LoadedAndPainted(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 800);
    auto* screen = new steward::Tfr_listUsers(&window);
    screen->Server = env.connection.get();
    screen->GroupId = 1;
    screen->Start();
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        screen->Users().LoadData();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    if (screen->Users().clLoadData->RecordCount() != kUsers) st.SkipWithError("wrong count");
    st.counters["rows"] = screen->Users().clLoadData->RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
    st.counters["painted_rows"] = screen->Users().DBGridEh1->PaintedRows();
}
BENCHMARK(BM_Users500LoadedAndPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
