// Writing and reading back a 10 000 x 20 sheet: through the model, and through "Excel.Application" with one
// array assignment as the list exports do.
#include "office/Automation.h"
#include "office/Workbook.h"

#include "com/ClassRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// The Excel benchmark spells the same size as the range A1 to T10000, T being the twentieth
// column; change both together.
constexpr int kRows = 10000, kCols = 20;

// The process id separates runs at the same time; within one run the ending tells the files apart,
// which is why the Excel benchmark uses "_excel.xlsx".
std::filesystem::path TempFile(const char* ext) {
    return std::filesystem::temp_directory_path() / ("office_bench_" + std::to_string(::getpid()) + ext);
}

// An array of row arrays. Even columns hold text and odd ones numbers: in row 3, column 0 is
// "Клиент 3" and column 1 is 3 * 1.25 + 1 = 4.75. A row repeats its text in ten columns, so the
// sheet has 100 000 text cells but only 10 000 different texts.
rtl::Variant Rows() {
    std::vector<rtl::Variant> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        std::vector<rtl::Variant> row;
        row.reserve(kCols);
        for (int c = 0; c < kCols; ++c)
            row.push_back(c % 2 ? rtl::Variant(r * 1.25 + c) : rtl::Variant("Клиент " + std::to_string(r)));
        rows.push_back(rtl::VarArrayOf(std::move(row)));
    }
    return rtl::VarArrayOf(std::move(rows));
}

// Cells are counted from 1, and the range must have the shape of the data.
void FillBook(office::Workbook& book, const rtl::Variant& data) {
    auto& s = book.AddSheet();
    s.WriteArray({1, 1, kRows, kCols}, data);
}

// The book is filled once and saved over the same file in each round, so only the writing is
// timed. The size is read after the loop, when the file surely exists.
void BM_WriteXlsx(benchmark::State& state) {
    auto data = Rows();
    office::Workbook book;
    FillBook(book, data);
    auto file = TempFile(".xlsx");
    for (auto _ : state)
        book.SaveXlsx(file);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond);

void BM_ReadXlsx(benchmark::State& state) {
    office::Workbook book;
    FillBook(book, Rows());
    auto file = TempFile(".xlsx");
    book.SaveXlsx(file);
    // Reading the array back is timed along with the load, so the figure covers getting the values
    // out as well as opening the file.
    for (auto _ : state) {
        auto back = office::Workbook::Load(file);
        benchmark::DoNotOptimize(back->Sheet(0).ReadArray({1, 1, kRows, kCols}));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

void BM_WriteOds(benchmark::State& state) {
    office::Workbook book;
    FillBook(book, Rows());
    auto file = TempFile(".ods");
    for (auto _ : state)
        book.SaveOds(file);
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteOds)->Unit(benchmark::kMillisecond);

void BM_ExcelArrayExportAndSave(benchmark::State& state) {
    auto data = Rows();
    auto file = TempFile("_excel.xlsx");
    // Each round makes its own application and ends it with Quit, so starting it, borders and
    // saving are in the figure along with the assignment; only the data is made beforehand.
    for (auto _ : state) {
        auto xls = com::CreateOleObject("Excel.Application");
        auto book = std::dynamic_pointer_cast<com::IDispatchObject>(
            std::dynamic_pointer_cast<com::IDispatchObject>(xls->Get("Workbooks").AsDispatch())
                ->Call("Add")
                .AsDispatch());
        auto sheet =
            std::dynamic_pointer_cast<com::IDispatchObject>(book->Get("Worksheets", {1}).AsDispatch());
        auto range = std::dynamic_pointer_cast<com::IDispatchObject>(
            sheet->Get("Range", {"A1", "T10000"}).AsDispatch());
        // All 200 000 cells go over in one call, instead of one call for each cell.
        range->Put("Value", data);
        auto borders = std::dynamic_pointer_cast<com::IDispatchObject>(range->Get("Borders").AsDispatch());
        borders->Put("LineStyle", 1);
        book->Call("SaveAs", {file.string()});
        xls->Call("Quit");
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ExcelArrayExportAndSave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
