// LoadNM_Modul to the window with its menu, as the shell calls it, over the application server
// in-process on a copy of the reference database: the administration (its rights menus and module menu)
// and the reception (its catalogue with 30 items, 20 of them with the clinic's 20 cabinets); each round
// closes the window again (CloseNM_Modul), so that every LoadNM_Modul makes it anew.
#include "InProcessServer.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "os/TLibrary.h"
#include "os/TRegistry.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Prepares the database, the registry and the two module libraries once for both benchmarks. The
// libraries are members, so they are released before the connection in the base.
struct Env : InProcessServer {
    std::unique_ptr<common::TModuleLibrary> steward, frontdesk;
    Env() : InProcessServer("modules_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // Throws at the first failed batch, so a module is never timed over incomplete data.
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        // The name and password here are the ones LoadAndClose passes to each load; they have to
        // change together. Doctor 42 links this row with the clinic's user row below.
        exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'admin', N'pw', 42, N'Админ')");
        exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
             "(newid(), dbo.getClinicID(), 1, 42, N'admin', N'Админ')");
        // Enables every class for id 1, the ID given to the user in the row above, so it has to
        // follow whatever adds classes.
        exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        // Rows that came with the reference copy go first, so that module 1 has exactly the thirty
        // items inserted next.
        exec("delete from dbo.mkrt_rg_menu_left where idmodul = 1");
        // Items 1 to 20 are flagged as having cabinets and 21 to 30 are not; only item 1 has idrun
        // 1.
        for (int i = 1; i <= 30; ++i)
            exec("insert into dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf) values "
                 "(newid(), N'Пункт " + std::to_string(i) + "', " + std::to_string(i) + ", " + (i <= 20 ? "1" : "0") +
                 ", " + std::to_string(i == 1 ? 1 : 999777) + ", 1, 1)");
        for (int c = 1; c <= 20; ++c)
            exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values (newid(), " +
                 std::to_string(c) + ", N'Кабинет " + std::to_string(c) + "', 1, dbo.getClinicID())");
        // The registry value and the module folder are set before the libraries are opened, so
        // both are in place when their code first runs.
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("IDF", 1);
        // Only the steward's path comes from the build; frontdesk is opened by name from the same
        // folder, so both libraries must be built into one directory.
        os::SetModuleFolder(std::filesystem::path(STEWARD_FILE).parent_path());
        steward = common::TModuleLibrary::Open("steward", false);
        frontdesk = common::TModuleLibrary::Open("frontdesk", false);
        if (!steward || !frontdesk) throw std::runtime_error("the module libraries are missing");
    }
};

// Built at the first call, which both benchmarks make while working out the argument for
// LoadAndClose, hence before any timing.
Env& E() {
    static Env env;
    return env;
}

// The two entry points are looked up once, outside the loop, so a round measures the call and not
// the search for it. The dialog script stays in scope for the whole loop and covers each load and
// close.
void LoadAndClose(benchmark::State& state, common::TModuleLibrary& lib) {
    auto load = lib.Function<common::TLoadNM_Modul>("LoadNM_Modul", false);
    auto close = lib.Function<common::TCloseNM_Modul>("CloseNM_Modul", false);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    for (auto _ : state) {
        load(vcl::Application->Handle(), 0, 0, 40, E().connection.get(), "admin", "pw");
        // Closing is left out of the time but has to happen in every round, or the next load would
        // find the window already there.
        state.PauseTiming();
        close();
        state.ResumeTiming();
    }
}

void BM_StewardLoadNM_Modul(benchmark::State& state) {
    LoadAndClose(state, *E().steward);
}
BENCHMARK(BM_StewardLoadNM_Modul)->Unit(benchmark::kMillisecond);

void BM_FrontdeskLoadNM_Modul(benchmark::State& state) {
    LoadAndClose(state, *E().frontdesk);
}
BENCHMARK(BM_FrontdeskLoadNM_Modul)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
