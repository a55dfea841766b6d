// The lines of stock documents over the application server in-process on a copy of the reference database:
//   - the goods entry of a receipt loaded for a link (its row, the taxes, the producers, the prices of the
//     link in its 8 price categories, the user's two settings), until the window could be shown;
//   - "Списать все" of a write-off by reason over the 1 000 rests of a stock (one receipt position each),
//     from the question answered until the editor and the picker have listed the result. Before each round
//     the lines written are deleted and the rests given back.
#include "InProcessServer.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"
#include "modules/storeroom/lines/LinePickers.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Number of materials seeded, and so of receipt positions; the write-off checks the picker against
// it before the clock runs.
constexpr int kRests = 1000;

struct Env : InProcessServer {
    // Kept as text after the constructor, since the goods entry and the editor are both given it.
    std::string clinic;
    Env() : InProcessServer("storeroom_lines_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // Stops the seeding at the first failed batch. The errors are cleared before it runs, so
        // the text thrown is that of this batch, cut to 300 characters.
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        clinic = work.GetClinicID();
        // The root has to be number 1, as the second row names it as parent. Stock 2 holds the
        // receipt and is the one the editor writes off from.
        exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values "
             "(dbo.getClinicID(), 1, null, N'Склад', 0), (dbo.getClinicID(), 2, 1, N'Основной склад', 0)");
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (1, N'шт', NULL, 1), "
             "(2, N'уп', 1, 10)");
        exec("insert into dbo.spsp_proisv (idproisv, nproisv) values (N'1', N'Фармстандарт'), (N'2', N'Биокад')");
        // A material and its plain link share one number, so link 1 belongs to material 1. The
        // category links added next start at 5001 to stay clear of these 1 to 1000.
        exec(common::TmySQL_Work::Lines(
            {"declare @i int = 1;", "while @i <= " + std::to_string(kRests), "begin",
             "    insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, Kind, ID_EDISM, idglobal_clinic) "
             "values (@i, N'Материал ' + CAST(@i AS nvarchar(10)), N'М-' + CAST(@i AS nvarchar(10)), 1, 1, dbo.getClinicID());",
             "    insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "PRICE_MATERIALS, SSEE) values (@i, @i, 1, dbo.getClinicID(), 150, 1);",
             "    set @i = @i + 1;", "end;"}));
        // the first material in 8 price categories
        exec(common::TmySQL_Work::Lines(
            {"declare @k int = 1;", "while @k <= 8", "begin", "    declare @c uniqueidentifier = newid();",
             "    insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values (@c, N'Категория ' + CAST(@k AS nvarchar(5)));",
             "    insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "PRICE_MATERIALS, idCategor, isauto, pcadd, SSEE) values (5000 + @k, 1, 1, dbo.getClinicID(), 100 + @k * 10, @c, "
             "@k % 2, 20, 1);",
             "    set @k = @k + 1;", "end;"}));
        // a receipt of the 1 000 materials on the main stock
        exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
             "ID_PSTOCK, SOST_DOCUM) values (N'11-1', newid(), dbo.getClinicID(), '20261201', N'Пр-11-1', 1, 1, 2, 0)");
        // The where clause leaves one document, so the cross join gives one position per material.
        // `ID_POSITION_P` 0 marks these rows as the receipt's own, and the reset before a
        // write-off relies on that.
        exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position) select 0, d.ID_DOCUM, "
             "m.ID_SVC_MATERIALS, 1, 5, 0, 2, 5, d.DOCUM_CODE, 100, 20, d.idglobal_clinic, newid() from dbo.SVC_MATERIALS m "
             "cross join dbo.AA_D_STOCKDOCUMS d where d.DOCUM_CODE=N'11-1'");
    }
};

// Built on the first call and shared by both benchmarks, so the seeding runs once per process,
// outside the timed loops.
Env& E() {
    static Env env;
    return env;
}

// Times building the form, the two loads and tearing the form down again, with a fresh entry per
// round so that nothing loaded earlier is reused.
void BM_GoodsEntryLoaded(benchmark::State& state) {
    auto& env = E();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    int prices = 0;
    for (auto _ : state) {
        vcl::TForm form(nullptr);
        // The form is the owner and frees the entry when it goes out of scope at the end of the
        // round.
        auto* entry = new storeroom::Tfr_InsNewMaterialNV(&form);
        entry->SetServer(env.connection.get());
        entry->Login = "admin";
        entry->ClinicId = env.clinic;
        // Link 1 is that of the material which also has the 8 category links, priced 110 to 180
        // (100 + k * 10). The server, login, clinic and link are set before the loads that follow.
        entry->CombId = 1;
        entry->LoadMaterialComb();
        entry->LoadUserSettings();
        prices = entry->VariantPrices().RecordCount();
    }
    state.counters["prices"] = prices;
}
BENCHMARK(BM_GoodsEntryLoaded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Only the click on the write-off button is timed; restoring the stock, opening the editor and
// destroying it happen with the clock stopped.
void BM_WriteOffAllOverThousandRests(benchmark::State& state) {
    auto& env = E();
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(env.connection.get());
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Lines with a parent position are the written-off ones and go first; then the receipt
        // rows get their rest back, 5 of 5. On the first round there is nothing to undo.
        work.ExecSQL("delete from dbo.AA_D_MATERDOCUMS where ID_POSITION_P > 0; "
                     "update dbo.AA_D_MATERDOCUMS set REST = COUNTS where ID_POSITION_P = 0;");
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        // Held by pointer so that it can be destroyed at a chosen point, while the timing is
        // paused. The script is declared before it and so outlives it.
        auto editor = std::make_unique<storeroom::Tfrm_mkdocum>(nullptr);
        editor->SetConnection(env.connection.get());
        editor->TypeDoc = 2;
        editor->SubTypeDoc = 7;
        editor->OpenMode = 1;
        editor->StockId = 2;
        editor->ClinicId = editor->LinesClinicId = editor->CurrentClinicId = env.clinic;
        editor->Login = "admin";
        editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
        editor->btnAddLine->Click();
        // The null test comes first, because the picker may not exist if the click failed. A short
        // list would make the timing meaningless, so the run is marked as failed instead.
        if (!editor->RestsPicker() || editor->RestsPicker()->Rests().RecordCount() != kRests) {
            state.SkipWithError("the rests were not listed");
            return;
        }
        // Queued before the click, because the question comes up inside it.
        script.Answer("Внимание! Вы хотите списать все позиции?", vcl::mrYes);
        state.ResumeTiming();
        editor->RestsPicker()->btnWriteOffAll->Click();
        state.PauseTiming();
        lines = editor->clMatersInDocum->RecordCount();
        editor.reset();
        // The loop expects a running timer at the end of a round, and the next round begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
// One iteration per repetition, so a repetition's time is that of a single write-off of the 1 000
// rests.
BENCHMARK(BM_WriteOffAllOverThousandRests)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
