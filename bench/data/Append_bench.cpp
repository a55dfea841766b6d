// Building a client dataset in memory: Append, field values, Post, row after row; then walking it.
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Variant.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace data;

namespace {

void MakeStructure(TClientDataSet& ds) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    ds.FieldDefs().Add("NAME", TFieldType::ftWideString, 50);
    ds.FieldDefs().Add("SUM", TFieldType::ftCurrency);
    ds.FieldDefs().Add("WHEN", TFieldType::ftDateTime);
    ds.FieldDefs().Add("FLAG", TFieldType::ftBoolean);
    ds.CreateDataSet();
}

void Fill(TClientDataSet& ds, int rows) {
    TField& id = ds.FieldByName("ID");
    TField& name = ds.FieldByName("NAME");
    TField& sum = ds.FieldByName("SUM");
    TField& when = ds.FieldByName("WHEN");
    TField& flag = ds.FieldByName("FLAG");
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        id.SetAsInteger(r);
        name.SetAsString("Иванов Иван " + std::to_string(r));
        sum.SetAsFloat(r * 1.25);
        when.SetAsDateTimeValue(45000.0 + r / 1000.0);
        flag.SetAsBoolean(r % 2 == 0);
        ds.Post();
    }
}

// Variant 0: a bare dataset; 1: ordered by IndexFieldNames; 2: a unique index on ID; 3: a data source
// watches it (as a grid would); 4: AppendRecord.
void BM_AppendRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const auto variant = state.range(1);
    for (auto _ : state) {
        TClientDataSet ds;
        TDataSource src;
        if (variant == 2) ds.AddIndex("PK", "ID", ixPrimary | ixUnique);
        MakeStructure(ds);
        if (variant == 1) ds.SetIndexFieldNames("ID");
        if (variant == 3) src.SetDataSet(&ds);
        if (variant == 4) {
            for (int r = 0; r < rows; ++r)
                ds.AppendRecord({rtl::Variant(r), rtl::Variant("Иванов Иван " + std::to_string(r)),
                                 rtl::Variant(r * 1.25), rtl::Variant(45000.0), rtl::Variant(r % 2 == 0)});
        } else {
            Fill(ds, rows);
        }
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// First/Next over every row, reading RecNo and a field, then a Locate of the last row.
void BM_WalkAndLocate(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TClientDataSet ds;
    MakeStructure(ds);
    Fill(ds, rows);
    for (auto _ : state) {
        long long sum = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            sum += ds.RecNo() + ds.FieldByName("ID").AsInteger();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(ds.Locate("ID", rtl::Variant(rows - 1)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Edit and Post of every record after a delete and a merge (record ids no longer follow positions).
void BM_EditAllAfterDelete(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TClientDataSet ds;
    MakeStructure(ds);
    Fill(ds, rows);
    ds.First();
    ds.Delete();
    ds.MergeChangeLog();
    TField& sum = ds.FieldByName("SUM");
    for (auto _ : state) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ds.Edit();
            sum.SetAsFloat(sum.AsFloat() + 1);
            ds.Post();
        }
        ds.MergeChangeLog();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first pass alone: every record edited once after the delete (its original values kept by the
// change log), on a dataset made afresh outside the timing for each pass.
void BM_EditAllOnceAfterDelete(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = std::make_unique<TClientDataSet>();
        MakeStructure(*ds);
        Fill(*ds, rows);
        ds->First();
        ds->Delete();
        ds->MergeChangeLog();
        TField& sum = ds->FieldByName("SUM");
        state.ResumeTiming();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            sum.SetAsFloat(sum.AsFloat() + 1);
            ds->Post();
        }
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_EditAllOnceAfterDelete)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditAllAfterDelete)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRows)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAndLocate)->Arg(100000)->Unit(benchmark::kMillisecond);
