// The data-collection terminal's result file of 10 000 counts imported into an inventory of 10 000
// positions, over the application server in-process on a copy of the reference database: the file read
// as bytes, stored and taken apart by the database (each code matched to its material's barcode), and
// the counts loaded into the inventory's facts (the inventory window's "Загрузить данные из ТСД").
#include "InProcessServer.h"

#include "modules/storeroom/inventory/TDataMobileComp.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Sizes the seed, the terminal file and both checks together, so the four always agree.
constexpr int kRows = 10000;
constexpr const char* kInventory = "{7E1B2C3D-0000-4000-8000-0000000BE001}";

// Seeds the database once and writes the terminal file; `work` stays a member because the
// benchmark later resets and checks the facts through it.
struct Env : InProcessServer {
    common::TmySQL_Work work{nullptr};

    Env() : InProcessServer("inventory_bench") {
        work.SetRemoteServer(connection.get());
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (9001, N'шт', null, 1)");
        exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
             "ID_PSTOCK, SOST_DOCUM) values (N'П-1', newid(), dbo.getClinicID(), getdate(), N'Пр-П-1', 1, 1, 2, 0)");
        // Barcode and file line come from the same formula, so a code finds its material: i = 1
        // gives material 100001 with code 461000001. The `@doc` variable takes the highest
        // document number, which is the receipt inserted just before, and it lives only within
        // this batch.
        exec(common::TmySQL_Work::Lines(
            {"declare @i int = 1;", "declare @doc int = (select max(ID_DOCUM) from dbo.AA_D_STOCKDOCUMS);",
             "while @i <= " + std::to_string(kRows), "begin",
             "    insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, Kind, idglobal_clinic) values "
             "(100000 + @i, N'Материал ' + cast(@i as nvarchar(10)), N'M-' + cast(@i as nvarchar(10)), 1, dbo.getClinicID());",
             "    insert into dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code) values "
             "(newid(), dbo.getClinicID(), 100000 + @i, 9001, N'46' + cast(1000000 + @i as nvarchar(10)));",
             "    insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position) values (0, @doc, "
             "100000 + @i, 9001, 5, 0, 2, 5, N'П-1', 10, 0, dbo.getClinicID(), newid());",
             "    set @i = @i + 1;", "end"}));
        // Runs after the receipt positions exist. Both calls take the key that `LoadIntoInventory`
        // and the final check use later.
        exec("exec dbo.pr_PreINVENT_DOC '" + std::string(kInventory) + "', 42, 2, null");
        exec("exec dbo.prsys_stock_inventar_DetailDocument '" + std::string(kInventory) + "', dbo.getClinicID()");
        std::string bytes;
        // The count is i % 7, so it runs from 0 to 6: i = 7 writes "461000007;0". A zero is a real
        // count here.
        for (int i = 1; i <= kRows; ++i) bytes += "46" + std::to_string(1000000 + i) + ";" + std::to_string(i % 7) + "\r\n";
        const auto folder = os::MapPath("c:\\corvalt\\DM\\DataMobile\\out\\");
        std::filesystem::create_directories(folder);
        // The unnamed stream closes at the end of the statement, so the file is complete before it
        // is opened. Binary mode keeps the \r\n as built.
        std::ofstream(folder / "count.dmU", std::ios::binary) << bytes;
    }
    // Clears the old errors first, so that a failure reported here belongs to this batch.
    void exec(const std::string& batch) {
        work.Errors().Clear();
        work.ExecSQL(batch);
        if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
    }
};

void BM_TerminalFile10000CountsImported(benchmark::State& state) {
    static Env env;
    vcl::RegisterVendorClasses();
    storeroom::TDataMobileComp terminal(nullptr);
    terminal.SetServer(env.connection.get());
    for (auto _ : state) {
        vcl::TDialogScript script;
        // The answer has to be in place before `OpenResultFile` asks for a file. It is the
        // unmapped form of the path that the constructor wrote through `os::MapPath`.
        script.AnswerFiles({"c:\\corvalt\\DM\\DataMobile\\out\\count.dmU"});
        // Empties the facts of the previous round, so that the final check can't pass on counts
        // left from it.
        env.exec("update dbo.AA_D_INVENTARMAT set CREAL = null");
        terminal.OpenResultFile();
        if (terminal.Lines.size() != kRows) throw std::runtime_error("lines lost");
        terminal.SaveFileToDB();
        terminal.LoadIntoInventory(kInventory);
        if (!script.Problems().empty()) throw std::runtime_error(script.Problems());
    }
    data::TClientDataSet check;
    // Tests for not null instead of a positive count, because a seventh or so of the lines carry
    // 0.
    env.work.OpenQuery("select count(*) n from dbo.AA_D_INVENTARMAT where CREAL is not null and idinventar='" +
                           std::string(kInventory) + "'",
                       "clCheck", check);
    if (check.Fields()[0].AsInteger() != kRows) throw std::runtime_error("counts not loaded");
}
BENCHMARK(BM_TerminalFile10000CountsImported)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
