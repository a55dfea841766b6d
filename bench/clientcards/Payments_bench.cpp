// The payments frame of a client with 5 000 payments, over the application server in-process: the list
// loaded (with the rights and the client kind, as the card loads it) and the grid's first paint.

#include "InProcessServer.h"

#include "modules/clientcards/money/Tfr_pays.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct PaysBench {
    InProcessServer server{"payments_bench"};

    PaysBench() {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        work.ExecSQL(common::TmySQL_Work::Lines({
            "insert into dbo.Clients (ID_Client, FAMIL, Urist) values ('PB1', N'Платежов', 0);",
            "declare @i int = 1;",
            "while @i <= 5000",
            "begin",
            "    insert into dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, IDKINDPAY, DOCNOMBER, Userlog) values "
            "('PB1', DATEADD(minute, @i, '20250101'), 1, 100 + @i % 50, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', 1, "
            "N'П-' + CAST(@i AS nvarchar(10)), N'kassir');",
            "    set @i = @i + 1;",
            "end;"}));
    }
};

PaysBench& Bench() {
    static PaysBench b;
    return b;
}

void BM_PaymentsOfAClientLoadedAndFirstPaint(benchmark::State& state) {
    auto& b = Bench();
    int rows = 0;
    for (auto _ : state) {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 1200, 700);
        auto* frame = new clientcards::Tfr_pays(&form);
        frame->SqlWork().SetRemoteServer(b.server.connection.get());
        frame->IdClient = "PB1";
        frame->Login = "kassir";
        frame->IdGlobalClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}";
        frame->UserGroup = 1;
        frame->LoadPaysOfClient();
        auto ops = frame->DBGridEh1->PaintToOps();
        benchmark::DoNotOptimize(ops.data());
        rows = frame->clSListPays->RecordCount();
    }
    state.counters["payments"] = rows;
}
BENCHMARK(BM_PaymentsOfAClientLoadedAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
