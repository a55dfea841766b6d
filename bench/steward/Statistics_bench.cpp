// The statistics of services by groups over the application server in-process (on a copy of the
// reference database): 100 000 documents with a service each over 24 months in 20 groups, the work
// tables prepared once; "Количество" draws the 20 lines of 24 months and the chart is painted.
#include "InProcessServer.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/statistics/GroupStatistics.h"

#include "chart/Chart.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kGroups = 20;
constexpr int kMonths = 24;
constexpr int kDocuments = 100000;

struct Env : InProcessServer {
    std::unique_ptr<vcl::TForm> form;
    common::Tfr_groupus* frame = nullptr;

    Env() : InProcessServer("steward_statistics_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        std::string tree = "insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, ID_SVC_SERVICES_P, NameServices) values "
                           "(90000, null, N'Все услуги')";
        for (int g = 0; g < kGroups; ++g)
            tree += ", (" + std::to_string(91000 + g) + ", 90000, N'Группа " + std::to_string(g) + "'), (" +
                    std::to_string(92000 + g) + ", " + std::to_string(91000 + g) + ", N'Услуга " + std::to_string(g) + "')";
        exec(tree);
        for (int first = 0; first < kDocuments; first += 1000) {
            std::string docs = "insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, DatDoc) values ";
            std::string services = "insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, SERVICE_COUNT, "
                                   "PREAL) values ";
            for (int i = first; i < first + 1000; ++i) {
                const int month = i % kMonths;
                const std::string date = std::to_string(2023 + month / 12) + (month % 12 < 9 ? "0" : "") +
                                         std::to_string(month % 12 + 1) + (i % 28 < 9 ? "0" : "") +
                                         std::to_string(i % 28 + 1);
                const std::string code = "N'B" + std::to_string(i) + "'";
                docs += std::string(i != first ? ", " : "") + "(" + code + ", N'EXM', '" + date + "')";
                services += std::string(i != first ? ", " : "") + "(" + code + ", " +
                            std::to_string(92000 + (i / kMonths) % kGroups) + ", 1, " + std::to_string(100 + i % 50) + ")";
            }
            exec(docs);
            exec(services);
        }
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 700);
        frame = new common::Tfr_groupus(form.get());
        frame->RemoteServer = connection.get();
        frame->LoadServiceGroups(); // the work tables prepared once
        if (frame->Chart->SeriesCount() != kGroups || frame->Chart->Series(0)->Count() != kMonths)
            throw std::runtime_error("unexpected lines: " + std::to_string(frame->Chart->SeriesCount()) + " x " +
                                     std::to_string(frame->Chart->Series(0)->Count()));
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_GroupLinesDrawn(benchmark::State& state) {
    auto& env = TheEnv();
    for (auto _ : state) {
        env.frame->DrawCounts();
        benchmark::DoNotOptimize(env.frame->Chart->PaintToOps());
        if (env.frame->Chart->Series(kGroups - 1)->Count() != kMonths) state.SkipWithError("a line lost its points");
    }
}
BENCHMARK(BM_GroupLinesDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole opening: the work tables rebuilt over the 100 000 documents, the groups listed and drawn.
void BM_GroupsOpened(benchmark::State& state) {
    auto& env = TheEnv();
    for (auto _ : state) {
        auto* frame = new common::Tfr_groupus(env.form.get());
        frame->RemoteServer = env.connection.get();
        frame->LoadServiceGroups();
        benchmark::DoNotOptimize(frame->Chart->PaintToOps());
        delete frame;
    }
}
BENCHMARK(BM_GroupsOpened)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
