// The SQL executor against the application server in-process (provider making and one batch per call),
// building the generic insert batch of a 23-column table, and the JSON tree on a 10 KB text.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/myJSONItem.h"
#include "data/TClientDataSet.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Deriving from InProcessServer has the server running and connected before the executor and the
// row are made, and keeps it alive until both are gone.
struct Env : InProcessServer {
    std::unique_ptr<common::TmySQL_Work> work;
    data::TClientDataSet row;

    Env() : InProcessServer("common_bench") {
        work = std::make_unique<common::TmySQL_Work>(nullptr);
        work->SetRemoteServer(connection.get());
        // The condition is false for every row, so the query brings only the table's columns,
        // enough to fill a row on the client.
        work->OpenQuery("select * from dbo.cl_editor_sample where 1 = 0", "clBenchRow", row);
        row.Append();
        row.FieldByName("id_sample").SetAsString("{0A0A0A0A-1111-2222-3333-444444444444}");
        // The apostrophe would end an SQL string literal if left as it is, so the insert text has
        // to deal with quoting.
        row.FieldByName("name_sample").SetAsString("О'Брайен");
        row.FieldByName("price_sample").SetAsFloat(12.5);
        // BuildInsertSQLUniversal takes no arguments; it works from this dataset and the table
        // name set next.
        work->SetDefaultDataSet(&row);
        work->TableName = "cl_editor_sample";
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_OpenQueryOneRow(benchmark::State& st) {
    auto& env = TheEnv();
    data::TClientDataSet ds;
    for (auto _ : st) {
        env.work->OpenQuery("select 1 as a, N'x' as b", "clBenchOpen", ds);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}
BENCHMARK(BM_OpenQueryOneRow)->Unit(benchmark::kMicrosecond);

void BM_GetClinicID(benchmark::State& st) {
    auto& env = TheEnv();
    for (auto _ : st)
        benchmark::DoNotOptimize(env.work->GetClinicID());
}
BENCHMARK(BM_GetClinicID)->Unit(benchmark::kMicrosecond);

// Measures composing the statement's text alone; the loop does not execute it.
void BM_BuildInsertSQLUniversal(benchmark::State& st) {
    auto& env = TheEnv();
    for (auto _ : st)
        benchmark::DoNotOptimize(env.work->BuildInsertSQLUniversal());
}
BENCHMARK(BM_BuildInsertSQLUniversal)->Unit(benchmark::kMicrosecond);

void BM_JsonParseAndWrite(benchmark::State& st) {
    // Item 1 becomes ,{"Id":1,"Name":"item \"1\"","ok":true}, so each name makes the parser undo
    // escapes and the writer put them back.
    std::string text = "{\"items\":[";
    for (int i = 0; i < 200; ++i)
        text += std::string(i ? "," : "") + "{\"Id\":" + std::to_string(i) + ",\"Name\":\"item \\\"" +
                std::to_string(i) + "\\\"\",\"ok\":true}";
    text += "]}";
    for (auto _ : st) {
        // A new node for each pass keeps the earlier tree out of the measurement.
        common::myJSONItem node;
        node.Parse(text);
        benchmark::DoNotOptimize(node.GetJSON());
    }
    st.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonParseAndWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
