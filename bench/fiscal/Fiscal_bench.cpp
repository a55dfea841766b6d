// Costs of the emulated register through the driver-10 automation object: one query, and a whole sale
// receipt (open, three positions, close with check), with and without syncing the state file to disk.

#include "com/ClassRegistry.h"
#include "fiscal/Drivers.h"
#include "fiscal/Environment.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fiscal_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        fiscal::SetRegistersFolder(path);
    }
    ~Folder() {
        fiscal::SetRegistersFolder({});
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

int C(const com::DispatchPtr& d, const char* name) {
    return d->Get(name).AsInteger();
}

void BM_QueryCashSum(benchmark::State& state) {
    Folder folder;
    auto d = com::CreateOleObject("AddIn.Fptr10");
    d->Call("open");
    const int dataType = C(d, "LIBFPTR_PARAM_DATA_TYPE");
    const int cashSum = C(d, "LIBFPTR_DT_CASH_SUM");
    const int sum = C(d, "LIBFPTR_PARAM_SUM");
    for (auto _ : state) {
        d->Call("setParam", {dataType, cashSum});
        d->Call("queryData");
        benchmark::DoNotOptimize(d->Call("getParamDouble", {sum}));
    }
}
BENCHMARK(BM_QueryCashSum);

void BM_SaleReceipt(benchmark::State& state) {
    Folder folder;
    fiscal::SetDurableWrites(state.range(0) != 0);
    auto d = com::CreateOleObject("AddIn.Fptr10");
    d->Call("open");
    d->Call("setParam", {C(d, "LIBFPTR_PARAM_RECEIPT_ELECTRONICALLY"), false});
    d->Call("openShift");
    for (auto _ : state) {
        d->Call("setParam", {1021, "Кассир"});
        d->Call("operatorLogin");
        d->Call("setParam", {C(d, "LIBFPTR_PARAM_RECEIPT_TYPE"), C(d, "LIBFPTR_RT_SELL")});
        d->Call("openReceipt");
        for (int i = 0; i < 3; ++i) {
            d->Call("setParam", {C(d, "LIBFPTR_PARAM_COMMODITY_NAME"), "Услуга"});
            d->Call("setParam", {C(d, "LIBFPTR_PARAM_PRICE"), 100.0});
            d->Call("setParam", {C(d, "LIBFPTR_PARAM_QUANTITY"), 1.0});
            d->Call("setParam", {C(d, "LIBFPTR_PARAM_TAX_TYPE"), C(d, "LIBFPTR_TAX_NO")});
            d->Call("registration");
        }
        d->Call("setParam", {C(d, "LIBFPTR_PARAM_PAYMENT_TYPE"), C(d, "LIBFPTR_PT_CASH")});
        d->Call("closeReceipt");
        d->Call("checkDocumentClosed");
        if (!d->Call("getParamBool", {C(d, "LIBFPTR_PARAM_DOCUMENT_CLOSED")}).AsBoolean())
            state.SkipWithError("receipt not closed");
    }
    fiscal::SetDurableWrites(true);
}
BENCHMARK(BM_SaleReceipt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
