// The economic indicators over the application server in-process (on a copy of the reference database):
// 100 000 documents of 2024 in three clinics, the indicator "number of documents" by days of the year
// (366 points: the recipe checked against the catalog, the query built, run and drawn), and the same by
// the three clinics (three series of 366 points). Goal: a build by days under 500 ms.
#include "InProcessServer.h"

#include "modules/steward/tools/TfrEconomicDelta.h"

#include "common/foundation/TmySQL_Work.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kDocuments = 100000;
constexpr int kClinics = 3;
constexpr int kDays = 366;

struct Env : InProcessServer {
    std::unique_ptr<vcl::TForm> form;
    steward::TfrEconomicDelta* frame = nullptr;

    Env() : InProcessServer("steward_indicators_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("insert into dbo.listfilials (idfilial, namefilial) values (901, N'Клиника 1'), (902, N'Клиника 2'), "
             "(903, N'Клиника 3')");
        exec("insert into dbo.AA_ADM_POKAS (IDPOK, NAMEPOK, NAMEQUERY, NF_DATA, NF_CLINIK, NF_DOCTOR, NF_SUMM) values "
             "(1, N'Число документов', N'vv_pokas_documents', N'DatDoc', N'IDCLINIK', N'IDDOCTOR', N'ONE')");
        // every day of 2024, a document every 5 minutes or so, the clinics in turn
        for (int first = 0; first < kDocuments; first += 1000) {
            std::string docs = "insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, DatDoc, IDCLINIK_P, "
                               "IDDoctor) values ";
            for (int i = first; i < first + 1000; ++i) {
                const long long minutes = static_cast<long long>(i) * (kDays * 24 * 60) / kDocuments;
                const rtl::TDateTime at(rtl::EncodeDate(2024, 1, 1).Value() + static_cast<double>(minutes) / (24 * 60));
                docs += std::string(i != first ? ", " : "") + "(N'I" + std::to_string(i) + "', N'EXM', '" +
                        rtl::FormatDateTime("yyyymmdd hh:nn", at) + "', " + std::to_string(901 + i % kClinics) + ", " +
                        std::to_string(i % 10) + ")";
            }
            exec(docs);
        }
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        frame = new steward::TfrEconomicDelta(form.get());
        frame->RemoteServer = connection.get();
        frame->LoadLists();
        frame->RzRadioButton3->SetChecked(true);
        frame->edDayYear->SetText("2024");
        frame->rbBar->SetChecked(true);
    }
    void Check(int series) const {
        if (frame->Chart->SeriesCount() != series || frame->Chart->Series(0)->Count() != kDays)
            throw std::runtime_error("unexpected series: " + std::to_string(frame->Chart->SeriesCount()));
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_IndicatorByDays(benchmark::State& state) {
    auto& env = TheEnv();
    env.frame->RzRB_NOCliniks->SetChecked(true);
    for (auto _ : state) {
        env.frame->BuildChart();
        benchmark::DoNotOptimize(env.frame->Chart->PaintToOps());
    }
    env.Check(1);
}
BENCHMARK(BM_IndicatorByDays)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IndicatorByDaysForThreeClinics(benchmark::State& state) {
    auto& env = TheEnv();
    env.frame->RzRB_YesCliniks->SetChecked(true);
    for (int i = 0; i < env.frame->clbClinics->Items().Count(); ++i)
        env.frame->clbClinics->SetChecked(i, env.frame->clbClinics->Items().Strings(i).rfind("Клиника ", 0) == 0);
    for (auto _ : state) {
        env.frame->BuildChart();
        benchmark::DoNotOptimize(env.frame->Chart->PaintToOps());
    }
    env.Check(kClinics);
}
BENCHMARK(BM_IndicatorByDaysForThreeClinics)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
