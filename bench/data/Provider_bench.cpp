// A provider on the embedded engine: GetRecords of 100 000 x 10 into a client dataset, and
// ApplyUpdates of 1000 changed rows.
#include "ado/TADOQuery.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "data/TLocalAppServer.h"
#include "rtl/Variant.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct Db {
    std::filesystem::path dir;
    ado::TADOConnection con;
    explicit Db(int rows) {
        dir = std::filesystem::temp_directory_path() / ("data_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        con.SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + dir.string() +
                                "/;Initial Catalog=bench");
        con.Execute(
            "create table T (ID int not null primary key, Name nvarchar(50), Addr nvarchar(50), D datetime, "
            "Amount money, Flag bit, Qty int, Ratio float, Code varchar(40), Big bigint)");
        con.BeginTrans();
        data::TParams p;
        p.CreateParam(data::TFieldType::ftInteger, "id");
        for (int r = 0; r < rows; ++r) {
            p.ParamByName("id").Value = rtl::Variant(r);
            con.Execute(
                "insert into T values (:id, N'Иванов Иван', N'Омск, ул. Ленина', '20240131 10:00', 12.5, 1, "
                ":id, 0.5, '{6F9619FF-8B86-D011-B42D-00C04FC964FF}', :id)",
                p);
        }
        con.CommitTrans();
    }
    ~Db() {
        con.Close();
        std::filesystem::remove_all(dir);
    }
};

void BM_GetRecordsFromEngine(benchmark::State& state) {
    Db db(static_cast<int>(state.range(0)));
    ado::TADOQuery q;
    q.SetConnection(&db.con);
    data::TDataSetProvider provider("dsT", &q);
    provider.SetOptions(data::poAllowCommandText);
    data::TLocalAppServer server;
    server.RegisterProvider(&provider);
    for (auto _ : state) {
        data::TClientDataSet c;
        c.SetProviderName("dsT");
        c.SetAppServer(&server);
        c.SetCommandText("select * from T");
        c.Open();
        benchmark::DoNotOptimize(c.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ApplyUpdates1000(benchmark::State& state) {
    Db db(1000);
    ado::TADOQuery q;
    q.SetConnection(&db.con);
    data::TDataSetProvider provider("dsT", &q);
    provider.SetOptions(data::poAllowCommandText);
    data::TLocalAppServer server;
    server.RegisterProvider(&provider);
    data::TClientDataSet c;
    c.SetProviderName("dsT");
    c.SetAppServer(&server);
    c.SetCommandText("select * from T");
    c.Open();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        c.First();
        while (!c.Eof()) {
            c.Edit();
            c.FieldByName("Qty").SetAsInteger(round);
            c.Post();
            c.Next();
        }
        state.ResumeTiming();
        int errors = c.ApplyUpdates(0);
        if (errors) state.SkipWithError("errors");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK(BM_GetRecordsFromEngine)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyUpdates1000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
