// A data grid over 100 000 records: one screen painted after a scroll (only the visible rows are
// read and drawn), the same with rows fitted to their wrapped text, and a paint of a large
// owner-drawn draw grid.
#include "vcl/DBGridEh.h"
#include "vcl/Grids.h"

#include "data/TClientDataSet.h"
#include "rtl/Variant.h"

#include <benchmark/benchmark.h>

namespace {

struct BigSet {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    BigSet() {
        ds.FieldDefs().Add("ID", data::TFieldType::ftInteger);
        ds.FieldDefs().Add("NAME", data::TFieldType::ftString, 30);
        ds.FieldDefs().Add("PRICE", data::TFieldType::ftFloat);
        ds.CreateDataSet();
        ds.DisableControls();
        for (int i = 0; i < 100000; ++i)
            ds.AppendRecord(
                {rtl::Variant(i), rtl::Variant("patient " + std::to_string(i)), rtl::Variant(i * 0.5)});
        ds.EnableControls();
        ds.First();
    }
};

BigSet& Set() {
    static BigSet s;
    return s;
}

void BM_GridScrollAndRepaintOneScreen(benchmark::State& state) {
    auto& s = Set();
    vcl::TDBGridEh grid(nullptr);
    grid.SetBounds(0, 0, 800, 600);
    grid.SetDataSource(&s.src);
    int rec = 1;
    for (auto _ : state) {
        rec = rec + 997 > 100000 ? 1 : rec + 997;
        s.ds.SetRecNo(rec);
        auto ops = grid.PaintToOps();
        benchmark::DoNotOptimize(ops.data());
    }
    state.counters["rows"] = grid.PaintedRows();
}
BENCHMARK(BM_GridScrollAndRepaintOneScreen)->Unit(benchmark::kMicrosecond);

void BM_GridFittedRowsScrollAndRepaint(benchmark::State& state) {
    auto& s = Set();
    vcl::TDBGridEh grid(nullptr);
    grid.SetBounds(0, 0, 800, 600);
    grid.SetDataSource(&s.src);
    grid.AddColumn("ID").SetWidth(60);
    grid.AddColumn("NAME").SetWidth(40); // wraps to several lines
    grid.AddColumn("PRICE");
    grid.SetAutoFitColWidths(true);
    grid.Columns(0).SetAutoFitColWidth(false);
    grid.Columns(1).SetAutoFitColWidth(false);
    grid.SetOptionsEh(grid.OptionsEh() | vcl::dghAutoFitRowHeight);
    grid.SetMaxRowLines(3);
    int rec = 1;
    for (auto _ : state) {
        rec = rec + 997 > 100000 ? 1 : rec + 997;
        s.ds.SetRecNo(rec);
        auto ops = grid.PaintToOps();
        benchmark::DoNotOptimize(ops.data());
    }
    state.counters["rows"] = grid.PaintedRows();
}
BENCHMARK(BM_GridFittedRowsScrollAndRepaint)->Unit(benchmark::kMicrosecond);

void BM_DrawGridPaint(benchmark::State& state) {
    vcl::TDrawGrid grid(nullptr);
    grid.SetBounds(0, 0, 1200, 800);
    grid.SetColCount(100);
    grid.SetRowCount(10000);
    grid.SetTopRow(5000);
    grid.OnDrawCell = [&](vcl::TObject*, int, int, vcl::TRect r, unsigned) { grid.Canvas().FrameRect(r); };
    for (auto _ : state) {
        auto ops = grid.PaintToOps();
        benchmark::DoNotOptimize(ops.data());
    }
}
BENCHMARK(BM_DrawGridPaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
