// KartaSee from the call to the card window ready (shown modally, closed at once by the dialog script):
// a client with three animals, over the application server in-process, through the library loaded by
// name as a shell loads it. "First" opens the card on a new server connection (its providers not made
// yet), "Reopen" opens it again on the same connection. "Journal" opens the card of an animal whose
// documents journal holds 20 visits of 3 documents each (all 20 in the short list). The owner's card has
// its side parts to show: a group of discount cards in two clinics, a concluded contract, vaccinations,
// operators' comments and an attention mark. Each counts what one
// opening sends (queries: datasets opened and batches executed; calls: every server call; providers: the
// providers asked to be made); "goal_ms" is the time an opening should stay under (first 100 ms, reopen
// 50 ms).

#include "Beside.h"
#include "ClinicLoad.h"
#include "CountingConnection.h"
#include "InProcessServer.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "os/TLibrary.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "tsql/Connection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct CardBench {
    InProcessServer server{"clientcards_bench"};
    std::unique_ptr<common::TModuleLibrary> lib;
    common::TKartaSee see = nullptr;
    std::string login = common::ToEntryText("Иванова"), password = common::ToEntryText("пароль");

    CardBench() {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        work.ExecSQL(common::TmySQL_Work::Lines(
            {"insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, "
             "Lock) "
             "values (newid(), dbo.getClinicID(), 1, 42, N'Иванова', N'пароль', 0);",
             "insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname) values (null, "
             "N'Карта', 0, "
             "'TnewMorda');",
             "insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses where "
             "classname='TnewMorda';",
             "insert into dbo.Clients (ID_Client, FAMIL, tel_sot, smssend) values ('BC1', N'Петров', "
             "N'+79001234567', 1);",
             "insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, id_pol, DayRozhd) values "
             "('BK1', 'BC1', N'Рекс', 1, '20200101'), ('BK2', 'BC1', N'Мурка', 2, '20210101'), "
             "('BK3', 'BC1', N'Кеша', 1, '20220101');"}));
        // the card's side parts with something to show: the owner's group of discount cards in two clinics,
        // a concluded contract, two vaccinations of "BK1", two operators' comments, an attention mark
        work.ExecSQL(common::TmySQL_Work::Lines(
            {"declare @clinic uniqueidentifier = dbo.getClinicID();",
             "declare @other uniqueidentifier = '{B0B0B0B0-0000-0000-0000-000000000002}';",
             "declare @group uniqueidentifier = '{B0B0B0B0-0000-0000-0000-000000000003}';",
             "declare @today datetime = CAST(CONVERT(nvarchar(8), GETDATE(), 112) AS datetime);",
             "insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (@other, 902, "
             "N'Север');",
             "insert into dbo.main_grclients (id_grclients, fio_grclients, adress_grclients) values (@group, "
             "N'Петров', N'Москва');",
             "insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, smssend, "
             "id_grclients, CLREST) "
             "values (@clinic, 'BC1', N'Петров', N'+79001234567', 1, @group, 100), (@other, 'BN1', "
             "N'Петров', null, 0, "
             "@group, 50);",
             "insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, idgr_pets) "
             "values "
             "(@clinic, 'BK1', 'BC1', N'Рекс', @group), (@other, 'BS1', 'BN1', N'Рекс', @group);",
             "insert into dbo.xum_dogovors (sost, dtwrite, ID_CLIENTA, whomake) values (2, '20250105', "
             "'BC1', 42);",
             "update dbo.Clients set iddogovora=(select max(iddogovora) from dbo.xum_dogovors) where "
             "ID_Client='BC1';",
             "insert into dbo.HH_VACTIN_IMMUN_GROUPS (ID_VACTIN, idgroup) values (1, 1), (2, 3);",
             "insert into dbo.HH_VACTIN_NEW (IDVAC, IDKART, idglobal_clinic, ID_VACTIN, VACTINNAME, DTBEG, "
             "DTEND) "
             "values (newid(), 'BK1', @clinic, 1, N'Нобивак', DATEADD(day, -20, @today), DATEADD(day, 80, "
             "@today)), "
             "(newid(), 'BK1', @clinic, 2, N'Рабизин', DATEADD(day, -200, @today), DATEADD(day, 165, "
             "@today));",
             "insert into dbo.cfg_call_recordquestions (idcallrec, idglobal_clinic_client, id_client, "
             "idglobal_clinic_record, id_avtor_record, dtput, dtcallrecord, txt_tema_record, text_record) "
             "values "
             "(newid(), @clinic, 'BC1', @clinic, 42, '20250110', '20250110', N'Запись', N'Перезвонить'), "
             "(newid(), @clinic, 'BC1', @clinic, 42, '20250111', '20250111', N'Отзыв', N'Доволен');",
             "insert into dbo.SPRO_CLIENTA (NAMEOPACL) values (N'Агрессивен');",
             "insert into dbo.ALIST_OPCL (ID_CLIENTA, IDOPACL) values ('BC1', 1);"}));
        // the journal of "BJ1": 20 visits of 3 documents each, the doctor's short list of 20 events
        work.ExecSQL(common::TmySQL_Work::Lines(
            {"insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, id_pol, DayRozhd, idgr_pets) values "
             "('BJ1', 'BC1', N'Бим', 1, '20190101', newid());",
             "declare @i int = 1;", "while @i <= 20", "begin",
             "    declare @v nvarchar(50) = N'BV' + CAST(@i AS nvarchar(10));",
             "    declare @d datetime = DATEADD(day, @i, '20250101');",
             "    insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, "
             "HH_DOC_CODE, "
             "IDKART, DatDoc, isDell, gl_docum_code, TDOC, N_US_KINDVIS) values (dbo.getClinicID(), @v, "
             "null, 'QV', "
             "'BJ1', @d, 0, newid(), 2, N'Осмотр'), (dbo.getClinicID(), @v + N'-1', @v, 'OSM', 'BJ1', @d, 0, "
             "newid(), "
             "null, null), (dbo.getClinicID(), @v + N'-2', @v, 'OSM', 'BJ1', @d, 0, newid(), null, null), "
             "(dbo.getClinicID(), @v + N'-3', @v, 'PRM', 'BJ1', @d, 0, newid(), null, null);",
             "    insert into dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, docum_code) values ('BC1', @v);",
             "    insert into dbo.AA_B_BILL (ID_CLIENTA, docum_code) values ('BC1', @v);",
             "    set @i = @i + 1;", "end;", "declare @clinic uniqueidentifier = dbo.getClinicID();",
             "exec dbo.prsys_update_settings_treeparams 1300, 20, 42, @clinic;"}));
        os::SetModuleFolder(std::filesystem::path(CLIENTCARDS_FILE).parent_path());
        lib = common::TModuleLibrary::Open("clientcards", false);
        see = lib->Function<common::TKartaSee>("KartaSee", false);
    }
    ~CardBench() {
        lib.reset();
        os::SetModuleFolder({});
    }
    // One KartaSee: the seconds from the call to the window shown.
    double Open(remote::TCustomRemoteServer* connection, const char* card = "BK1") {
        vcl::TDialogScript script;
        std::chrono::steady_clock::time_point ready;
        script.OnModal("TnewMorda", [&](vcl::TCustomForm& form) {
            ready = std::chrono::steady_clock::now();
            form.SetModalResult(vcl::mrOk);
        });
        const auto start = std::chrono::steady_clock::now();
        see(vcl::Application->Handle(), login.c_str(), password.c_str(), card, "R002", connection);
        return std::chrono::duration<double>(ready - start).count();
    }
};

CardBench& Bench() {
    static CardBench b;
    return b;
}

// A new counting connection to the in-process server.
std::unique_ptr<CountingConnection> Connect(CardBench& b) {
    auto connection = std::make_unique<CountingConnection>();
    connection->counter->inner = b.server.host->ConnectLocal(pelmora::kPelmoProgId, "bench-key");
    rtl::Variant err;
    connection->AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    return connection;
}

// The counts of the last opening.
struct Counts {
    int queries = 0, calls = 0, providers = 0;
    void Before(const CountingDispatch& c) { *this = {-c.queries, -c.calls, -c.providers}; }
    void After(const CountingDispatch& c) {
        queries += c.queries;
        calls += c.calls;
        providers += c.providers;
    }
    void Report(benchmark::State& state, double goalMs = 0) const {
        if (goalMs > 0) state.counters["goal_ms"] = goalMs;
        state.counters["queries"] = queries;
        state.counters["calls"] = calls;
        state.counters["providers"] = providers;
    }
};

void BM_KartaSee_First(benchmark::State& state) {
    auto& b = Bench();
    Counts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = Connect(b);
        counts.Before(*connection->counter);
        state.ResumeTiming();
        state.SetIterationTime(b.Open(connection.get()));
        state.PauseTiming();
        counts.After(*connection->counter);
        connection.reset();
        state.ResumeTiming();
    }
    counts.Report(state, 100);
}
BENCHMARK(BM_KartaSee_First)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_KartaSee_Reopen(benchmark::State& state) {
    auto& b = Bench();
    auto connection = Connect(b);
    b.Open(connection.get());
    Counts counts;
    for (auto _ : state) {
        counts.Before(*connection->counter);
        state.SetIterationTime(b.Open(connection.get()));
        counts.After(*connection->counter);
    }
    counts.Report(state, 50);
}
BENCHMARK(BM_KartaSee_Reopen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_KartaSee_Journal(benchmark::State& state) {
    auto& b = Bench();
    CountingConnection connection;
    connection.counter->inner = b.server.host->ConnectLocal(pelmora::kPelmoProgId, "bench-key");
    rtl::Variant err;
    connection.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    b.Open(&connection, "BJ1"); // the providers made
    Counts counts;
    for (auto _ : state) {
        counts.Before(*connection.counter);
        state.SetIterationTime(b.Open(&connection, "BJ1"));
        counts.After(*connection.counter);
    }
    counts.Report(state);
}
BENCHMARK(BM_KartaSee_Journal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);


// The first open on a new session while the clinic works (bench/common/ClinicLoad.h): N sessions in all
// with the measured one, each of the others with the card of "BK1" opened once (its providers made,
// their connections open), one of them writing a row every 100 ms. Each measured session stays
// connected, so that none leaves its database handles to the next. The second argument switches the
// results kept for batches of queries on (1) or off (0). Goal: 40 ms with 20 sessions.
void BM_KartaSee_FirstUnderLoad(benchmark::State& state) {
    auto& b = Bench();
    tsql::SetKeptResults(state.range(1) != 0);
    Counts counts;
    {
        ClinicLoad load(*b.server.host, static_cast<int>(state.range(0)),
                        [&](remote::TCustomRemoteServer& session) { b.Open(&session); });
        std::vector<std::unique_ptr<CountingConnection>> measured;
        std::vector<double> times;
        for (auto _ : state) {
            state.PauseTiming();
            auto connection = Connect(b);
            counts.Before(*connection->counter);
            state.ResumeTiming();
            times.push_back(b.Open(connection.get()));
            state.SetIterationTime(times.back());
            state.PauseTiming();
            counts.After(*connection->counter);
            measured.push_back(std::move(connection));
            state.ResumeTiming();
        }
        state.counters["writes"] = load.Writes();
        state.counters["median_ms"] = Beside::Median(times) * 1e3;
    }
    tsql::SetKeptResults(true);
    counts.Report(state, 40);
}
BENCHMARK(BM_KartaSee_FirstUnderLoad)
    ->ArgsProduct({{1, 20, 50}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

BENCHMARK_MAIN();
