// Catalog views on the reference database: the columns of one table through a join of the table and
// column views against two separate look-ups, for INFORMATION_SCHEMA and for sys.

#include "db/testing/ReferenceDb.h"

#include <benchmark/benchmark.h>

namespace {

const char* kIsJoin =
    "select c.COLUMN_NAME from INFORMATION_SCHEMA.TABLES t join INFORMATION_SCHEMA.COLUMNS c "
    "on c.TABLE_NAME = t.TABLE_NAME and c.TABLE_SCHEMA = t.TABLE_SCHEMA where t.TABLE_NAME = @t";
const char* kIsTable = "select TABLE_SCHEMA from INFORMATION_SCHEMA.TABLES where TABLE_NAME = @t";
const char* kIsColumns = "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = @t";
const char* kSysJoin = "select c.name from sys.tables t join sys.columns c on c.object_id = t.object_id "
                       "where t.name = @t";
const char* kSysTable = "select object_id from sys.tables where name = @t";
const char* kSysColumns = "select name from sys.columns where object_id = object_id(@t)";

// cold: every run is a text never seen before (parse, translation and SQLite preparation included). The
// connection keeps no results: each run reads the catalog's tables (a kept batch would answer from memory).
void Run(benchmark::State& state, std::initializer_list<const char*> batches, bool cold = false) {
    tsql::ConnectionOptions options;
    options.resultCacheBytes = 0;
    tsql::testing::ReferenceDb db(options);
    std::vector<tsql::Parameter> ps{
        {"@t", tsql::SqlType::String(tsql::TypeId::NVarChar, 128), tsql::Value::Text("Pacients")}};
    int64_t n = 0;
    for (auto _ : state) {
        size_t rows = 0;
        for (const char* b : batches) {
            tsql::BufferedSink sink;
            db.Con().Execute(cold ? std::string(b) + "\n-- " + std::to_string(n++) : std::string(b), ps,
                             sink);
            if (!sink.errors.empty()) state.SkipWithError(sink.errors[0].what());
            for (const auto& r : sink.results)
                rows += r.rows.size();
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_InformationSchemaJoin(benchmark::State& state) {
    Run(state, {kIsJoin});
}
BENCHMARK(BM_InformationSchemaJoin)->Unit(benchmark::kMicrosecond);

void BM_InformationSchemaTwoLookups(benchmark::State& state) {
    Run(state, {kIsTable, kIsColumns});
}
BENCHMARK(BM_InformationSchemaTwoLookups)->Unit(benchmark::kMicrosecond);

void BM_SysJoin(benchmark::State& state) {
    Run(state, {kSysJoin});
}
BENCHMARK(BM_SysJoin)->Unit(benchmark::kMicrosecond);

void BM_SysTwoLookups(benchmark::State& state) {
    Run(state, {kSysTable, kSysColumns});
}
BENCHMARK(BM_SysTwoLookups)->Unit(benchmark::kMicrosecond);

void BM_InformationSchemaJoinCold(benchmark::State& state) {
    Run(state, {kIsJoin}, true);
}
BENCHMARK(BM_InformationSchemaJoinCold)->Unit(benchmark::kMicrosecond);

void BM_InformationSchemaTwoLookupsCold(benchmark::State& state) {
    Run(state, {kIsTable, kIsColumns}, true);
}
BENCHMARK(BM_InformationSchemaTwoLookupsCold)->Unit(benchmark::kMicrosecond);

// the same join answered from the results the connection kept (the file unchanged since)
void BM_InformationSchemaJoinKept(benchmark::State& state) {
    tsql::testing::ReferenceDb db;
    std::vector<tsql::Parameter> ps{
        {"@t", tsql::SqlType::String(tsql::TypeId::NVarChar, 128), tsql::Value::Text("Pacients")}};
    size_t rows = 0;
    for (auto _ : state) {
        tsql::BufferedSink sink;
        db.Con().Execute(kIsJoin, ps, sink);
        rows = sink.results.empty() ? 0 : sink.results[0].rows.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["kept_answers"] = static_cast<double>(db.Con().KeptAnswers());
}
BENCHMARK(BM_InformationSchemaJoinKept)->Unit(benchmark::kMicrosecond);

} // namespace
