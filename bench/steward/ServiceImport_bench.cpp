// The price list's import of a 5 000-row workbook (.xlsx written with the office layer) over the application
// server in-process: "Read" reads the file through "Excel.Application" into the staging table (the lock
// taken, the staged rows applied), "ReadAndImport" also runs the final procedure into the price list (the
// first run makes the 5 000 services and 40 groups, the later ones update them). The counters tell the rows
// staged and the services of the price list after the last run.

#include "InProcessServer.h"

#include "modules/steward/pricelist/ServiceImports.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"

#include "office/Automation.h"
#include "office/Workbook.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 5000;

struct Fixture {
    InProcessServer server{"steward_import_bench"};
    std::string file;
    Fixture() {
        office::RegisterAutomationClasses();
        office::Workbook book;
        auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet("Прайс");
        sheet.SetValue(1, 1, std::string("Группа"));
        sheet.SetValue(1, 2, std::string("Код"));
        sheet.SetValue(1, 3, std::string("Наименование"));
        sheet.SetValue(1, 4, std::string("Цена"));
        for (int r = 2; r <= kRows + 1; ++r) {
            sheet.SetValue(r, 1, std::string("Группа ") + std::to_string(r % 40));
            sheet.SetValue(r, 2, std::string("S") + std::to_string(r));
            sheet.SetValue(r, 3, std::string("Услуга прайс-листа номер ") + std::to_string(r));
            if (r % 3 == 0)
                sheet.SetValue(r, 4, std::to_string(r) + ",50"); // a text with a decimal comma
            else
                sheet.SetValue(r, 4, static_cast<double>(r) + 0.25);
        }
        file = (server.root / "prices5000.xlsx").string();
        book.Save(file);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void Run(benchmark::State& state, bool import) {
    auto& f = Shared();
    vcl::TDialogScript script;
    for (auto _ : state) {
        vcl::TForm form(nullptr);
        auto* frame = new steward::Tfr_tmp_importservices(&form);
        frame->SetRemoteServer(f.server.connection.get());
        frame->Login = "admin";
        frame->ReadFile(f.file);
        if (import) frame->ImportIntoPrice();
    }
    if (!script.Problems().empty()) state.SkipWithError(script.Problems().c_str());
    // what the last run left: the staged rows and the imported services
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(f.server.connection.get());
    data::TClientDataSet ds;
    work.OpenQuery("select (select count(*) from dbo.tmp_price_serv), (select count(*) from dbo.SVC_SERVICES "
                   "where CodeServicesFull like 'S%')",
                   "clBenchCounts", ds);
    state.counters["staged"] = ds.Active() ? ds.Fields()[0].AsInteger() : -1;
    state.counters["services"] = ds.Active() ? ds.Fields()[1].AsInteger() : -1;
}

void BM_Read(benchmark::State& state) {
    Run(state, false);
}
void BM_ReadAndImport(benchmark::State& state) {
    Run(state, true);
}

} // namespace

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
