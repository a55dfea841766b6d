// The materials import of a 10 000-row workbook (.xlsx written with the office layer) over the application
// server in-process: "Read" reads the file through "Excel.Application" into the staging table (the lock
// taken, the staged rows applied, the preview opened), "ReadAndImport" also checks the rows and runs the
// final procedure into the catalogue (the first run makes the 60 groups, 3 units, 10 000 materials and
// their links, the later ones update them). The counters tell the rows staged and the links of the
// category after the last run.

#include "InProcessServer.h"

#include "common/catalog/Tfr_import_materials.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kRows = 10000;
constexpr const char* kCategory = "{CA7E0000-0000-4000-8000-00000000B081}";

struct Fixture {
    InProcessServer server{"catalog_import_bench"};
    std::string file;
    Fixture() {
        office::RegisterAutomationClasses();
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        work.ExecSQL(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kCategory +
                     "', N'Розница')");
        office::Workbook book;
        auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet("Материалы");
        const char* heading[] = {"Группа", "Код", "Наименование", "Ед.изм.", "Цена"};
        for (int c = 0; c < 5; ++c)
            sheet.SetValue(1, c + 1, std::string(heading[c]));
        const char* units[] = {"шт", "уп", "доза"};
        for (int r = 2; r <= kRows + 1; ++r) {
            sheet.SetValue(r, 1, std::string("Группа материалов ") + std::to_string(r % 60));
            sheet.SetValue(r, 2, std::string("M-") + std::to_string(r));
            sheet.SetValue(r, 3, std::string("Материал каталога номер ") + std::to_string(r));
            sheet.SetValue(r, 4, std::string(units[r % 3]));
            if (r % 4 == 0)
                sheet.SetValue(r, 5, std::to_string(r) + ",50 руб"); // a text with a decimal comma and "руб"
            else
                sheet.SetValue(r, 5, static_cast<double>(r) + 0.25);
        }
        file = (server.root / "materials10000.xlsx").string();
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
        if (import) script.Answer("Вы точно хотите импортировать данный прайс?", vcl::mrYes);
        vcl::TForm form(nullptr);
        auto* frame = new common::Tfr_import_materials(&form);
        frame->SetRemoteServer(f.server.connection.get());
        frame->Login = "admin";
        frame->LoadLists();
        frame->ReadFile(f.file);
        if (import) {
            frame->clsded->Edit();
            frame->clsded->FieldByName("idCategor").SetAsString(kCategory);
            frame->ImportIntoPrice();
        }
    }
    if (!script.Problems().empty()) state.SkipWithError(script.Problems().c_str());
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(f.server.connection.get());
    data::TClientDataSet ds;
    work.OpenQuery(std::string("select (select count(*) from dbo.tmp_price_mat), (select count(*) from "
                               "dbo.SVC_MATERIAL_COMB where idCategor = '") +
                       kCategory + "')",
                   "clBenchCounts", ds);
    state.counters["staged"] = ds.Active() ? ds.Fields()[0].AsInteger() : -1;
    state.counters["links"] = ds.Active() ? ds.Fields()[1].AsInteger() : -1;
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
