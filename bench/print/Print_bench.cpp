/*
 * Times report preparation, export to PDF and PNG, component streaming, rich text and chart
 * painting, all in memory except for the PDF file. The tag benchmarks share one sheet: Prepare
 * turns its report into pages, and the exports work from pages prepared once. The rich text
 * benchmarks start from an RTF string, and the chart paints a series filled beforehand. Inputs are
 * built before each loop, so a round covers only the step being measured.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "chart/Chart.h"
#include "print/QuickRep.h"
#include "print/Render.h"
#include "print/RichText.h"
#include "vcl/ComponentStream.h"

namespace {

// A price-tag sheet of `tags` tags, three columns, each with a name, a price and an EAN-13.
struct Sheet {
    print::TQuickRep rep{nullptr};
    // One detail band is repeated for each tag instead of adding a band per tag. With three
    // columns 18 tags make 6 rows and 180 make 60.
    explicit Sheet(int tags) {
        rep.SetRepeatCount(tags);
        rep.Page().Columns = 3;
        auto* d = rep.AddBand(print::rbDetail, 40);
        // A clear brush leaves the shape as a frame only, so it does not cover what lies within
        // it.
        d->Add<print::TQRShape>(0, 0, 60, 38)->Brush().SetStyle(vcl::bsClear);
        d->Add<print::TQRLabel>(2, 2, 56, 8)->SetCaption("Корм для кошек, 400 г");
        auto* code = d->Add<print::TQRBarcode>(20, 12, 31, 24);
        // Twelve digits, the data part of an EAN-13; the check digit belonging to them by the
        // standard is 3, which makes 4601234567893.
        code->SetText("460123456789");
        // An EAN-13 is 95 modules wide, so 95 * 0.3 = 28.5 fits in the width of 31; a module above
        // about 0.32 would not.
        code->SetModuleWidth(0.3);
    }
};

void BM_PrepareTagSheet(benchmark::State& state) {
    Sheet sheet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet.rep.Prepare());
}
BENCHMARK(BM_PrepareTagSheet)->Arg(18)->Arg(180)->Unit(benchmark::kMillisecond);

void BM_TagSheetToPdf(benchmark::State& state) {
    Sheet sheet(static_cast<int>(state.range(0)));
    // Prepared once outside the loop, so the layout of the tags is not in the PDF figure; each
    // round overwrites the same file.
    auto out = sheet.rep.Prepare();
    auto path = std::filesystem::temp_directory_path() / ("print-bench-" + std::to_string(getpid()) + ".pdf");
    for (auto _ : state)
        out.ExportToPdf(path.string());
    std::filesystem::remove(path);
}
BENCHMARK(BM_TagSheetToPdf)->Arg(18)->Arg(180)->Unit(benchmark::kMillisecond);

void BM_TagPageToPng300(benchmark::State& state) {
    Sheet sheet(18);
    auto out = sheet.rep.Prepare();
    // The page size is in millimetres; times ten it is in tenths, of which an inch has 254. A
    // width of 210 mm would give 2100 units and about 2480 pixels at 300 dots per inch.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            print::RenderPngBytes(out.Pages[0], out.PageWidth * 10, out.PageHeight * 10, 254, 300));
}
BENCHMARK(BM_TagPageToPng300)->Unit(benchmark::kMillisecond);

// A tag sheet's report written to a component stream and read back into a new report.
void BM_ReportStreamRoundTrip(benchmark::State& state) {
    Sheet sheet(18);
    std::string binary = vcl::WriteComponent(&sheet.rep);
    for (auto _ : state) {
        // A new empty report for each round, so nothing from an earlier read is left in it. Its
        // construction and the second writing are timed together with the reading.
        print::TQuickRep back(nullptr);
        vcl::ReadComponent(binary, &back);
        benchmark::DoNotOptimize(vcl::WriteComponent(&back).size());
    }
}
BENCHMARK(BM_ReportStreamRoundTrip)->Unit(benchmark::kMicrosecond);

// Each paragraph switches bold, italic, colour and size on and off, which splits it into many
// runs. RTF gives sizes in half points, so fs28 is 14 pt and fs20 is 10 pt; cf1 is the red entry,
// as entry 0 of the table is left empty.
std::string Prescription(int paragraphs) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\colortbl;\\red255\\green0\\blue0;}";
    for (int i = 0; i < paragraphs; ++i)
        rtf +=
            "\\pard\\qc \\b Назначение\\b0  по приёму: \\i курс\\i0  лечения \\cf1\\fs28 7 дней\\cf0\\fs20 , "
            "дважды в день после еды, контроль через неделю\\par";
    return rtf + "}";
}

// Reading `paragraphs` paragraphs of formatted text.
void BM_RichTextParse(benchmark::State& state) {
    std::string rtf = Prescription(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(print::ParseRichText(rtf));
}
BENCHMARK(BM_RichTextParse)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Parsing and laying out `paragraphs` paragraphs of formatted text into a 120 mm column.
void BM_RichTextLayout(benchmark::State& state) {
    // The same document as Prescription builds. Parsing is inside the timed loop here too, so the
    // cost of layout alone is roughly this figure less that of BM_RichTextParse for the same
    // argument.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\colortbl;\\red255\\green0\\blue0;}";
    for (int i = 0; i < state.range(0); ++i)
        rtf +=
            "\\pard\\qc \\b Назначение\\b0  по приёму: \\i курс\\i0  лечения \\cf1\\fs28 7 дней\\cf0\\fs20 , "
            "дважды в день после еды, контроль через неделю\\par";
    rtf += "}";
    vcl::TFont font;
    font.SetName("Arial");
    font.SetSize(10);
    for (auto _ : state)
        benchmark::DoNotOptimize(print::LayoutRichText(print::ParseRichText(rtf), font, print::MmToUnits(120),
                                                       print::kUnitsPerInch));
}
BENCHMARK(BM_RichTextLayout)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_PaintBarChart(benchmark::State& state) {
    chart::TChart c(nullptr);
    c.SetBounds(0, 0, 800, 400);
    auto* s = c.AddSeries(chart::TSeriesKind::Bar);
    // Values run from 0 to 16 and start over, so the series includes bars of no height; the
    // arguments give 31 or 365 bars in the same 800 x 400 area.
    for (int i = 0; i < state.range(0); ++i)
        s->Add(i % 17, "d" + std::to_string(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.PaintToOps());
}
BENCHMARK(BM_PaintBarChart)->Arg(31)->Arg(365)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
