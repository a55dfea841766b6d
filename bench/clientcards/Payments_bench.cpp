// The payments frame of a client with 5 000 payments of every mark (cash, card, transfer and bonus; through
// the register, of a bill, of a summary bill, in a daily report; advances and paybacks), over the
// application server in-process: the list loaded (with the rights and the client kind, as the card loads
// it) and the grid's first paint. Argument 1: the database is changed before each load, so the server's
// kept results of the same batch cannot answer it (a card opened after someone paid).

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
        work.ExecSQL(common::TmySQL_Work::Lines(
            {"insert into dbo.Clients (ID_Client, FAMIL, Urist) values ('PB1', N'Платежов', 0);",
             "declare @i int = 1;", "while @i <= 5000", "begin",
             "    insert into dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, idvidr, IDKINDPAY, DOCNOMBER, "
             "Userlog, idcheck, ID_BILL, idLink, idSvodReport, isPrepaid) values ('PB1', "
             "DATEADD(minute, @i, '20250101'), 1, "
             "case when @i % 17 = 0 then -100 else 100 + @i % 50 end, "
             "case @i % 4 when 0 then 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910' when 1 then "
             "'41740619-8817-4BB1-BE9B-A73D693B3D8E' when 2 then 'D7B5244B-5F19-419D-A7CE-02AC213B3DBD' else "
             "'8521D07B-66DF-4D8C-AE6C-720EFD4A644C' end, 1, N'П-' + CAST(@i AS nvarchar(10)), N'kassir', "
             "case when @i % 3 = 0 then NEWID() end, case when @i % 5 = 0 then @i end, "
             "case when @i % 11 = 0 then NEWID() end, case when @i % 7 = 0 then NEWID() end, "
             "case when @i % 13 = 0 then 1 end);",
             "    set @i = @i + 1;", "end;"}));
    }
};

PaysBench& Bench() {
    static PaysBench b;
    return b;
}

void BM_PaymentsOfAClientLoadedAndFirstPaint(benchmark::State& state) {
    auto& b = Bench();
    int rows = 0;
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(b.server.connection.get());
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            work.ExecSQL("update dbo.Clients set FAMIL=FAMIL where ID_Client='PB1'");
            state.ResumeTiming();
        }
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
BENCHMARK(BM_PaymentsOfAClientLoadedAndFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
