// The system settings window over the application server in-process (on a copy of the reference
// database): its 26 pages built, every page loaded (the settings read from the stores, the lists of the
// policy, tax, template and summary-report pages read, the module parameter grids made).
#include "InProcessServer.h"

#include "modules/steward/settings/SystemSettings.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

namespace {

InProcessServer& TheSettingsEnv() {
    static InProcessServer env("steward_settings_bench");
    return env;
}

void BM_SystemSettingsBuildPages(benchmark::State& st) {
    auto& env = TheSettingsEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 800);
    auto* frame = new steward::Tfr_FormSystemSettings(&window);
    frame->SQLWork->SetRemoteServer(env.connection.get());
    frame->Start();
    window.Show();
    for (auto _ : st) frame->BuildPages();
    if (frame->Pages().Count() != 26) st.SkipWithError("wrong page count");
    st.counters["pages"] = frame->Pages().Count();
    st.counters["queries"] = frame->BuildQueries();
}
BENCHMARK(BM_SystemSettingsBuildPages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
