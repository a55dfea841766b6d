// KartaSee from the call to the card window ready (shown modally, closed at once by the dialog script):
// a client with three animals, over the application server in-process, through the library loaded by
// name as a shell loads it. "First" opens the card on a new server connection (its providers not made
// yet), "Reopen" opens it again on the same connection.

#include "InProcessServer.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

struct CardBench {
    InProcessServer server{"clientcards_bench"};
    std::unique_ptr<common::TModuleLibrary> lib;
    common::TKartaSee see = nullptr;
    std::string login = common::ToEntryText("Иванова"), password = common::ToEntryText("пароль");

    CardBench() {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        work.ExecSQL(common::TmySQL_Work::Lines({
            "insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, Lock) "
            "values (newid(), dbo.getClinicID(), 1, 42, N'Иванова', N'пароль', 0);",
            "insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname) values (null, N'Карта', 0, "
            "'TnewMorda');",
            "insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses where "
            "classname='TnewMorda';",
            "insert into dbo.Clients (ID_Client, FAMIL, tel_sot, smssend) values ('BC1', N'Петров', N'+79001234567', 1);",
            "insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, id_pol, DayRozhd) values "
            "('BK1', 'BC1', N'Рекс', 1, '20200101'), ('BK2', 'BC1', N'Мурка', 2, '20210101'), "
            "('BK3', 'BC1', N'Кеша', 1, '20220101');"}));
        os::SetModuleFolder(std::filesystem::path(CLIENTCARDS_FILE).parent_path());
        lib = common::TModuleLibrary::Open("clientcards", false);
        see = lib->Function<common::TKartaSee>("KartaSee", false);
    }
    ~CardBench() {
        lib.reset();
        os::SetModuleFolder({});
    }
    // One KartaSee: the seconds from the call to the window shown.
    double Open(remote::TCustomRemoteServer* connection) {
        vcl::TDialogScript script;
        std::chrono::steady_clock::time_point ready;
        script.OnModal("TnewMorda", [&](vcl::TCustomForm& form) {
            ready = std::chrono::steady_clock::now();
            form.SetModalResult(vcl::mrOk);
        });
        const auto start = std::chrono::steady_clock::now();
        see(vcl::Application->Handle(), login.c_str(), password.c_str(), "BK1", "R002", connection);
        return std::chrono::duration<double>(ready - start).count();
    }
};

CardBench& Bench() {
    static CardBench b;
    return b;
}

void BM_KartaSee_First(benchmark::State& state) {
    auto& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = std::make_unique<remote::TLocalConnection>();
        connection->SetHost(b.server.host.get());
        connection->SetServerName(pelmora::kPelmoProgId);
        rtl::Variant err;
        connection->AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
        state.ResumeTiming();
        state.SetIterationTime(b.Open(connection.get()));
        state.PauseTiming();
        connection.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KartaSee_First)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_KartaSee_Reopen(benchmark::State& state) {
    auto& b = Bench();
    b.Open(b.server.connection.get());
    for (auto _ : state) state.SetIterationTime(b.Open(b.server.connection.get()));
}
BENCHMARK(BM_KartaSee_Reopen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
