// The services tab of a visit document of 200 service lines carrying 1 000 materials: the host's calls
// (connection, document row, login, the two lists, the user and the rights) and the first paint of the
// page, over the application server in-process. It prints the queries of one load.

#include "CountingConnection.h"
#include "InProcessServer.h"

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Two sessions of one host are used: the server's own connection seeds the data, while the tab
// works through the counting one, so only the tab's traffic reaches the counter. The header
// dataset stands in for the host's document row and is declared before the source that points to
// it.
struct TabBench {
    InProcessServer server{"services_tab_bench"};
    CountingConnection connection;
    data::TClientDataSet header;
    data::TDataSource source{&header};

    TabBench() {
        // The counter forwards every call to its inner dispatch, so this must be set before the
        // first use of AppServer.
        connection.counter->inner = server.host->ConnectLocal(pelmora::kPelmoProgId, "bench-key");
        rtl::Variant err;
        // This session is separate from the server's own connection and needs its own
        // SetConnectString call.
        connection.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        // Each pass of the loop adds a service, one document line for it and, by the select from
        // SVC_MATERIALS, one row for each of the five materials. The line and its materials share
        // a new GUID in @gl, which gives 200 lines and 200 * 5 = 1000 materials.
        work.ExecSQL(common::TmySQL_Work::Lines(
            {"insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'Иванова', 42, N'Иванова И.И.');",
             "insert into dbo.Clients (ID_Client, FAMIL) values ('BC1', N'Петров');",
             "insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('BK1', 'BC1', N'Рекс');",
             "insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, PRICE) values (10, N'Шприц', "
             "15), "
             "(11, N'Вакцина', 700), (12, N'Бинт', 40), (13, N'Перчатки', 20), (14, N'Спирт', 5);",
             "declare @i int = 1;", "while @i <= 200", "begin",
             "    insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, CodeServicesFull, "
             "kind) values "
             "(@i, N'Услуга ' + cast(@i as nvarchar(10)), 100 + @i, N'S' + cast(@i as nvarchar(10)), 0);",
             "    declare @gl uniqueidentifier = newid();",
             "    insert into dbo.AA_AA_CLIENT_SERVICE (ID_CLIENTA, DOCCODE, docum_code, ID_SVC_SERVICES, "
             "SERVICE_COUNT, "
             "PRICE, gl_IND_SERVICES, idglobal_clinic, IDDoctor) values ('BC1', 'BD-1', 'BD-1', @i, 1, 100 + "
             "@i, @gl, "
             "dbo.getClinicID(), 42);",
             "    insert into dbo.AA_AA_CLIENT_MATERIALS (ID_CLIENTA, ID_SVC_MATERIALS, COUNTS, PRICE, "
             "gl_IND_SERVICES, "
             "idglobal_clinic, docum_code, KindStroki, DELTA_COUNT, TER_ENABLE, dntSpis) select 'BC1', "
             "ID_SVC_MATERIALS, 1, PRICE, @gl, dbo.getClinicID(), 'BD-1', 1, 0, 0, 0 from dbo.SVC_MATERIALS;",
             "    set @i = @i + 1;", "end;"}));
        // The columns must be defined before CreateDataSet, which builds the dataset from them.
        auto& defs = header.FieldDefs();
        defs.Add("DOCUM_CODE", data::TFieldType::ftWideString, 50);
        defs.Add("gl_docum_code", data::TFieldType::ftGuid, 38);
        defs.Add("idglobal_clinic", data::TFieldType::ftGuid, 38);
        defs.Add("IDDoctor", data::TFieldType::ftInteger);
        defs.Add("IDKART_P", data::TFieldType::ftWideString, 50);
        header.CreateDataSet();
        header.Append();
        // The code has to equal the docum_code of the seeded lines, or the tab would have no lines
        // to load.
        header.FieldByName("DOCUM_CODE").SetAsString("BD-1");
        header.FieldByName("gl_docum_code").SetAsString("{0D0C0000-0000-0000-0000-0000000000B1}");
        // The clinic is asked from the server, since the seeded rows take theirs from
        // dbo.getClinicID() and not from a literal.
        header.FieldByName("idglobal_clinic").SetAsString(work.GetClinicID());
        header.FieldByName("IDDoctor").SetAsInteger(42);
        header.FieldByName("IDKART_P").SetAsString("BK1");
        // Posting leaves one finished row, which every later load reads through the source.
        header.Post();
    }
    // The page made, loaded as its host loads it, and painted once.
    std::size_t LoadAndPaint() {
        vcl::TForm page(nullptr);
        page.SetWidth(1200);
        page.SetHeight(800);
        // The form owns the tab and frees it on leaving the method, so each call starts with a new
        // tab and the time includes making and destroying it.
        auto* tab = new clientcards::Tfr_uslugInDocum(&page);
        tab->SetParent(&page);
        tab->SetAlign(vcl::alClient);
        // The connection and the document source are set before the lists are loaded, because the
        // loads depend on both.
        tab->SetRemoteServer(&connection);
        tab->SetDocumentSource(&source);
        tab->Login = "Иванова";
        tab->IdGlobalClinic = header.FieldByName("idglobal_clinic").AsString();
        tab->LoadClientServices();
        tab->LoadAllMaterials();
        // The user is resolved from the login just before ApplyRights, so that the rights are
        // applied with UserId already set.
        tab->UserId = tab->GetUserIdByLogin(tab->Login);
        tab->ApplyRights();
        // The number of paint operations gives the caller a value that depends on the whole paint.
        return page.PaintToOps().size();
    }
};

TabBench& Bench() {
    static TabBench b;
    return b;
}

void BM_ServicesTab_LoadAndFirstPaint(benchmark::State& state) {
    auto& b = Bench();
    b.LoadAndPaint(); // the providers made
    int queries = 0;
    for (auto _ : state) {
        // The counter only grows, so one load is the difference: 30 before and 42 after would make
        // 12 queries. The warm-up load is left out because the start value is read after it.
        const int q0 = b.connection.counter->queries;
        benchmark::DoNotOptimize(b.LoadAndPaint());
        queries = b.connection.counter->queries - q0;
    }
    // This is the count of the last iteration, not a sum or an average.
    state.counters["queries"] = queries;
}
BENCHMARK(BM_ServicesTab_LoadAndFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

// Supplies the program's main, which runs the benchmarks registered in it; a second one linked
// into the same program would clash.
BENCHMARK_MAIN();
