// Encoding and decoding of a data packet of 100 000 rows by 10 fields.
#include "data/DataPacket.h"
#include "data/TClientDataSet.h"

#include <benchmark/benchmark.h>

using namespace data;

namespace {

DataPacket MakePacket(int rows) {
    DataPacket p;
    const TFieldType types[10] = {TFieldType::ftInteger,  TFieldType::ftWideString, TFieldType::ftWideString,
                                  TFieldType::ftDateTime, TFieldType::ftCurrency,   TFieldType::ftBoolean,
                                  TFieldType::ftInteger,  TFieldType::ftFloat,      TFieldType::ftString,
                                  TFieldType::ftLargeint};
    for (int i = 0; i < 10; ++i) {
        TFieldDef d;
        d.Name = "F" + std::to_string(i);
        d.DataType = types[i];
        d.Size = IsTextType(types[i]) ? 50 : 0;
        p.fields.push_back(d);
    }
    p.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        PacketRow row;
        row.cells = {Cell{std::int64_t{r}},
                     Cell{"Иванов Иван " + std::to_string(r)},
                     r % 7 ? Cell{std::string("Омск, ул. Ленина")} : Cell{},
                     Cell{45000.0 + r / 1000.0},
                     Cell{std::int64_t{r * 125}},
                     Cell{r % 2 == 0},
                     Cell{std::int64_t{r % 100}},
                     Cell{r * 0.5},
                     Cell{std::string("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")},
                     Cell{std::int64_t{r} * 1000003}};
        p.rows.push_back(std::move(row));
    }
    return p;
}

void BM_EncodePacket(benchmark::State& state) {
    DataPacket p = MakePacket(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = EncodePacket(p);
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

void BM_DecodePacket(benchmark::State& state) {
    std::string s = EncodePacket(MakePacket(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        DataPacket p = DecodePacket(s);
        benchmark::DoNotOptimize(p.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Decoding into an open client dataset, as a fetch does.
void BM_LoadClientDataSet(benchmark::State& state) {
    std::string s = EncodePacket(MakePacket(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TClientDataSet ds;
        ds.LoadFromBytes(s);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EncodeXmlPacket(benchmark::State& state) {
    DataPacket p = MakePacket(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string s = EncodeXmlPacket(p);
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(BM_EncodePacket)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePacket)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadClientDataSet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeXmlPacket)->Arg(100000)->Unit(benchmark::kMillisecond);
