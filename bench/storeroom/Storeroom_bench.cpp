// The stock library over the application server in-process on a copy of the reference database:
//   - a stock with 20 000 receipts of this year: the click on the stock in the tree of stocks until the
//     documents grid has listed them, laid out its columns and painted its first page (argument 1: the
//     database changes before each click, so the server's kept results cannot answer it);
//   - the rests of a stock with 20 000 receipt positions (10 000 materials in two units each): the rests
//     frame's load until the rests are listed and the first page of the grid is painted (argument 1: a
//     position changes before each load, so the server's kept results cannot answer it);
//   - LoadNM_Modul, as the shell calls it, until the window is shown with its catalogue; the stock server
//     is the server's second class on loopback, found through the activation registry as the
//     installation registers it. Each round closes the window again (CloseNM_Modul).
#include "InProcessServer.h"

#include "modules/storeroom/documents/Tfr_SeeGrido.h"
#include "modules/storeroom/documents/Tfr_TCONT.h"
#include "modules/storeroom/rests/Tfr_Listrestov.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "remote/ActivationRegistry.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Receipts seeded on stock 2, numbered 1-11-1 to 1-11-20000.
constexpr int kDocuments = 20000;
constexpr int kRestMaterials = 10000; // two units each: 20 000 receipt positions

// Seeds two separate stocks, 2 for the documents and 3 for the rests, then starts the stock server
// and opens the library. The benchmarks share this one instance.
struct Env : InProcessServer {
    std::unique_ptr<remote::RemoteHost> stockHost;
    std::unique_ptr<common::TModuleLibrary> storeroom;
    Env() : InProcessServer("storeroom_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        // Login, password and doctor number 42 are the ones that the benchmarks give to the frames
        // and to `LoadNM_Modul`.
        exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'admin', N'pw', 42, N'Кладовщик')");
        exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
             "(newid(), dbo.getClinicID(), 1, 42, N'admin', N'Кладовщик')");
        // Enables user 1, the ID given in the row above, for each class in the list.
        exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values "
             "(dbo.getClinicID(), 1, null, N'Склад', 0), (dbo.getClinicID(), 2, 1, N'Основной склад', 0), "
             "(dbo.getClinicID(), 3, 1, N'Аптека', 0)");
        exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, idglobal_Clinic) values "
             "(1, N'ООО \"Медснаб\"', dbo.getClinicID()), (2, N'ВетФарм', dbo.getClinicID())");
        // The period covers the whole of 2026, and the seeded documents have to fall inside it.
        // They are 20 minutes apart, so the last, 20 000 * 20 minutes after 1 January, is dated 5
        // October.
        exec("exec dbo.prsys_admin_stock_save_period_data '20260101 00:00:00', '20261231 23:59:59'");
        // Supplier, state and `seeUchet` vary with the number so that the grid has mixed values to
        // show: document 3 gets supplier 2, state 1 and True, document 4 gets supplier 1, state 0
        // and False.
        exec(common::TmySQL_Work::Lines(
            {"declare @i int = 1;", "while @i <= " + std::to_string(kDocuments), "begin",
             "    insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM, seeUchet) values (N'1-11-' + CAST(@i AS nvarchar(10)), "
             "newid(), dbo.getClinicID(), DATEADD(minute, @i * 20, '20260101'), N'Пр-' + CAST(@i AS nvarchar(10)), 1, 1, "
             "2, 1 + @i % 2, @i % 2, case when @i % 3 = 0 then N'True' else N'False' end);",
             "    set @i = @i + 1;", "end;"}));
        // stock 3: one receipt of 10 000 materials, each in pieces and in packs of 10
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'шт', 0, 1), (902, N'уп', 901, 10)");
        // Has to exist before the next batch, which looks up its number by the code R-1.
        exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
             "ID_PSTOCK, SOST_DOCUM) values (N'R-1', newid(), dbo.getClinicID(), '20260105', N'R-1', 1, 1, 3, 0)");
        // Each material gets two rows, one per unit. `REST_MIN` holds the rest in the smaller
        // unit: 7 pieces stay 7, while 3 packs of 10 become 30.
        exec(common::TmySQL_Work::Lines(
            {"declare @i int = 1;", "declare @d int = (select ID_DOCUM from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE = N'R-1');",
             "while @i <= " + std::to_string(kRestMaterials), "begin",
             "    insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial, CodeMaterial, Kind) values "
             "(100000 + @i, N'Материал ' + CAST(@i AS nvarchar(10)), N'Материал ' + CAST(@i AS nvarchar(10)), "
             "N'M-' + CAST(@i AS nvarchar(10)), 1);",
             "    insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, REST, REST_MIN, DOCUM_CODE, PRICE_INPUT, idglobal_clinic, gl_id_position) values "
             "(0, @d, 100000 + @i, 901, 7, 0, 3, 7, 7, N'R-1', 12.5, dbo.getClinicID(), newid()), "
             "(0, @d, 100000 + @i, 902, 3, 0, 3, 3, 30, N'R-1', 110, dbo.getClinicID(), newid());",
             "    set @i = @i + 1;", "end;"}));
        // the stock server: the server's second class on loopback, as the installation registers it
        remote::HostOptions o;
        o.installationKey = "bench-key";
        o.timerThread = false;
        // Port 0 lets the system choose a free one, so the real address is known only once the
        // host has started.
        o.listen.push_back({"127.0.0.1", 0, ""});
        stockHost = std::make_unique<remote::RemoteHost>(o);
        // The class is added before the host starts, so that it is there for the first caller.
        stockHost->AddClass(pelmora::TPelmoServer::StockClassInfoFor(state));
        stockHost->Start();
        // Comes after `Start`, since `Bound` supplies the port actually taken.
        remote::ActivationRegistry::Default().Register(pelmora::StockActivationEntry(stockHost->Bound().at(0)));
        // Set before the library is opened by its bare name, so that the name is looked up in the
        // folder of the built module.
        os::SetModuleFolder(std::filesystem::path(STOREROOM_FILE).parent_path());
        storeroom = common::TModuleLibrary::Open("storeroom", false);
        if (!storeroom) throw std::runtime_error("the stock library is missing");
    }
    // Takes things down in the reverse order of setting up: the library first, while its server
    // still runs, then the registration, then the host. Left to the members' own destructors, the
    // library would be released after the host had stopped.
    ~Env() {
        storeroom.reset();
        remote::ActivationRegistry::Default().Unregister(pelmora::kStockProgId);
        if (stockHost) stockHost->Stop();
    }
};

// Created on first use, so a run filtered to one benchmark still gets the full setup, and its cost
// stays out of the timed loops.
Env& E() {
    static Env env;
    return env;
}

// Builds the frame and finds the stock's node once; a round then clears the selection and the list
// unmeasured, and times the click and the paint.
void BM_StockDocumentsListedLaidOutAndFirstPaint(benchmark::State& state) {
    auto& env = E();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(env.connection.get());
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1280, 760);
    auto* tree = new storeroom::Tfr_TCONT(&form);
    tree->Login = "admin";
    tree->SetServer(env.connection.get());
    tree->TreeLoading = true;
    tree->DoctorId = 42;
    {
        // The clinic's key is read from the database, as the seeded rows got theirs from the same
        // function. The block drops the dataset straight after.
        data::TClientDataSet clinic;
        work.OpenQuery("select dbo.getClinicID() as c", "clBenchClinic", clinic);
        tree->OwnClinic = clinic.Fields()[0].AsString();
    }
    tree->LOAD_DATA_OF_STOCKS();
    vcl::TTreeNode* stock = nullptr;
    // `GetNext` also steps into child nodes, which is needed because the stock sits under the
    // root. The node is found by its caption, so the text must match the seeded name exactly.
    for (auto* n = tree->Tree().Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == "Основной склад") stock = n;
    if (!stock) {
        state.SkipWithError("no stock in the tree");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the selection and closing the list makes the click start from nothing, as for a
        // user who comes to the stock for the first time.
        tree->Tree().SetSelected(nullptr);
        tree->Grid().clListDocums->Close();
        // Sets a column to itself in one row: a write for the server, yet the data stay the same,
        // so both arguments list the same documents.
        if (state.range(0) == 1)
            work.ExecSQL("update dbo.AA_D_STOCKDOCUMS set OSNOVANIE=OSNOVANIE where DOCUM_CODE=N'1-11-1'");
        state.ResumeTiming();
        tree->Tree().SetSelected(stock);
        // The handler is called by hand after the selection is set, standing in for the mouse
        // click.
        tree->Tree().OnClick(&tree->Tree());
        auto ops = tree->Grid().DBGridEh1->PaintToOps();
        // Keeps the compiler from dropping the paint, whose result is not used otherwise.
        benchmark::DoNotOptimize(ops.data());
        rows = tree->Grid().clListDocums->RecordCount();
    }
    state.counters["documents"] = rows;
}
BENCHMARK(BM_StockDocumentsListedLaidOutAndFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The frame is made once and reloaded in each round, so the figure covers repeated loads and not
// the building of the window.
void BM_RestsOfAStockLoadedAndPainted(benchmark::State& state) {
    auto& env = E();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1280, 760);
    auto* rests = new storeroom::Tfr_Listrestov(&form);
    rests->SetServer(env.connection.get());
    {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(env.connection.get());
        data::TClientDataSet clinic;
        work.OpenQuery("select dbo.getClinicID() as c", "clBenchClinic", clinic);
        rests->Clinic = clinic.Fields()[0].AsString();
    }
    // Stock 3 holds the receipt R-1 alone, apart from the 20 000 documents of stock 2.
    rests->StockId = 3;
    form.Show();
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(env.connection.get());
    int rows = 0;
    for (auto _ : state) {
        // The clock is paused only for the round that writes; with argument 0 there is nothing to
        // leave out.
        if (state.range(0) == 1) {
            state.PauseTiming();
            // Material and unit together pick a single row, the 7 pieces of the first material,
            // and its rest is left as it was.
            work.ExecSQL("update dbo.AA_D_MATERDOCUMS set REST=REST where ID_SVC_MATERIALS=100001 and ID_EDISM=901");
            state.ResumeTiming();
        }
        rests->LoadRests();
        auto ops = rests->gridRests->PaintToOps();
        benchmark::DoNotOptimize(ops.data());
        rows = rests->clRealRests->RecordCount();
    }
    // Reports the rows of the last load, which shows whether the time belongs to a full list.
    state.counters["rests"] = rows;
}
BENCHMARK(BM_RestsOfAStockLoadedAndPainted)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Times the library's entry point alone; counting the windows and closing them run with the clock
// stopped.
void BM_StoreroomLoadNM_ModulToWindowShown(benchmark::State& state) {
    auto& env = E();
    // Both entry points are looked up once before the loop, so the lookup is not part of the time.
    auto load = env.storeroom->Function<common::TLoadNM_ModulStock>("LoadNM_Modul", false);
    auto close = env.storeroom->Function<common::TCloseNM_Modul>("CloseNM_Modul", false);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // Named variables keep the converted texts alive, because the call receives bare pointers into
    // them.
    const std::string login = common::ToEntryText("admin"), password = common::ToEntryText("pw");
    int shown = 0;
    for (auto _ : state) {
        load(vcl::Application->Handle(), 0, 0, 40, env.connection.get(), env.connection.get(), login.c_str(),
             password.c_str());
        state.PauseTiming();
        // Counted before the close, while the window is still on the screen. Testing `Visible`
        // leaves out a form that was created but not shown.
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfrm_stock" && vcl::Screen->Forms(i)->Visible()) ++shown;
        // Without this the windows would pile up, and the count above would take in those of
        // earlier rounds.
        close();
        state.ResumeTiming();
    }
    // The total is divided by the number of iterations, so 1 means one visible window per load: 12
    // windows seen in 12 rounds give 1.
    state.counters["shown"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StoreroomLoadNM_ModulToWindowShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
