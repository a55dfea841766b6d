// A supplier package of 200 XML documents of 64 KB with Cyrillic names: written, listed and read back
// entry by entry, and extracted into a folder.
#include "zip/Zip.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kEntries = 200;

std::filesystem::path Temp(const char* what) {
    return std::filesystem::temp_directory_path() / ("zip_bench_" + std::to_string(::getpid()) + what);
}

std::string Document(int i) {
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Файл ИдФайл=\"" + std::to_string(i) + "\">";
    while (s.size() < 64 * 1024)
        s += "<СвТов НаимТов=\"Вакцина " + std::to_string(s.size()) + "\" КолТов=\"" + std::to_string(i) + "\"/>";
    return s + "</Файл>";
}

void Write(const std::filesystem::path& file) {
    zip::ZipWriter w(file);
    for (int i = 0; i < kEntries; ++i)
        w.Add("Счета/ON_NSCHFDOPPR_" + std::to_string(i) + "_Счёт.xml", Document(i));
    w.Close();
}

void BM_ZipWrite(benchmark::State& state) {
    auto file = Temp(".zip");
    for (auto _ : state)
        Write(file);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ZipWrite)->Unit(benchmark::kMillisecond);

void BM_ZipListAndReadEach(benchmark::State& state) {
    auto file = Temp(".zip");
    Write(file);
    for (auto _ : state) {
        zip::ZipArchive z(file);
        std::size_t total = 0;
        for (const auto& e : z.Entries())
            total += z.Read(e.name).size();
        benchmark::DoNotOptimize(total);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ZipListAndReadEach)->Unit(benchmark::kMillisecond);

void BM_ZipExtract(benchmark::State& state) {
    auto file = Temp(".zip");
    auto dir = Temp("_out");
    Write(file);
    for (auto _ : state) {
        zip::ZipArchive z(file);
        benchmark::DoNotOptimize(z.ExtractTo(dir).size());
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ZipExtract)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
