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

// A session's 499 prepared query and provider pairs on one connection, not opened.
void BM_Prepare499Providers(benchmark::State& state) {
    ado::TADOConnection con;
    data::TLocalAppServer server;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ado::TADOQuery>> queries;
        std::vector<std::unique_ptr<data::TDataSetProvider>> providers;
        queries.reserve(499);
        providers.reserve(499);
        for (int i = 0; i < 499; ++i) {
            auto q = std::make_unique<ado::TADOQuery>("q" + std::to_string(i));
            q->SetConnection(&con);
            auto p = std::make_unique<data::TDataSetProvider>("dsq" + std::to_string(i), q.get());
            p->SetOptions(data::poAllowCommandText);
            p->OnGetData = [](data::TDataSetProvider&, data::TClientDataSet&) {};
            server.RegisterProvider(p.get());
            queries.push_back(std::move(q));
            providers.push_back(std::move(p));
        }
        for (auto& p : providers)
            server.UnregisterProvider(p.get());
    }
    state.counters["bytes_per_pair"] = static_cast<double>(
        sizeof(ado::TADOQuery) + sizeof(data::TDataSetProvider) + sizeof(data::RecordStore));
}

} // namespace

BENCHMARK(BM_Prepare499Providers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetRecordsFromEngine)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyUpdates1000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
