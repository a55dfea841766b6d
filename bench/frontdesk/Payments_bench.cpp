// The reception's list of payments over the application server in-process (on a copy of the reference
// database): a month of 20 000 payments of 2 000 clients on four terminals, loaded with the right check
// and the totals and painted once; and the expanded export of one terminal's 5 000 payments to the
// spreadsheet, up to the shown workbook written.
#include "InProcessServer.h"

#include "modules/frontdesk/money/Tfr_ListPaysNewSystem.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "os/Process.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kPayments = 20000, kClients = 2000, kTerminals = 4;
const char* const kTypes[] = {"D8B8CD25-AF79-42AA-A6E1-3C004F35E910", "41740619-8817-4BB1-BE9B-A73D693B3D8E"};

std::string Terminal(int t) {
    return "A" + std::to_string(t) + "000000-0000-4000-8000-0000000000A" + std::to_string(t);
}

struct Env : InProcessServer {
    Env() : InProcessServer("frontdesk_money_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("insert into dbo.listfilials (idfilial, namefilial) values (1, N'Центральная')");
        exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values ('kas', 51, N'Кассиров К.К.'), "
             "('doc', 52, N'Врачев В.В.')");
        exec("insert into dbo.mkrt_rightsSeeReport (idglobal_clinic, mklog, kindOper, HaveDo) values "
             "(dbo.getClinicID(), N'reg', 2, 1)");
        for (int t = 0; t < kTerminals; ++t)
            exec("insert into dbo.AA_LISTKASS (idkkm, idglobal_clinic, idkassa, nkassa, idclinik) values (newid(), "
                 "dbo.getClinicID(), '" + Terminal(t) + "', N'Терминал " + std::to_string(t) + "', 1); "
                 "insert into dbo.repl_AA_LISTKASS (idkassa, idglobal_Clinic, nkassa) values ('" + Terminal(t) +
                 "', dbo.getClinicID(), N'Терминал " + std::to_string(t) + "')");
        for (int first = 0; first < kClients; first += 500) {
            std::string clients = "insert into dbo.Clients (ID_Client, FAMIL) values ";
            for (int i = first; i < first + 500; ++i)
                clients += std::string(i == first ? "" : ", ") + "('" + (i % 10 == 0 ? "99-" : "") + std::to_string(i) +
                           "', N'Клиент " + std::to_string(i) + "')";
            exec(clients);
        }
        exec("begin tran");
        for (int first = 0; first < kPayments; first += 500) {
            std::string pays = "insert into dbo.AA_B_PAYS (idpays, ID_CLIENTA, DTP, VL, idvidr, IDKINDPAY, idkassa, "
                               "DOCNOMBER, Userlog, IDDOCTOR, idSvodReport, idglobal_Clinic) values ";
            for (int i = first; i < first + 500; ++i) {
                const int client = i % kClients;
                const int day = 1 + i % 31, minute = (i / 31) % (12 * 60);
                char when[40];
                std::snprintf(when, sizeof when, "202612%02d %02d:%02d:00", day, 8 + minute / 60, minute % 60);
                pays += std::string(i == first ? "" : ", ") + "(newid(), '" + (client % 10 == 0 ? "99-" : "") +
                        std::to_string(client) + "', '" + when + "', " + std::to_string(100 + i % 900) + ".50, '" +
                        kTypes[i % 2] + "', " + std::to_string(1 + i % 4) + ", '" + Terminal(i % kTerminals) +
                        "', N'№" + std::to_string(i) + "', 'kas', 52, " + (i % 7 == 0 ? "newid()" : "NULL") +
                        ", dbo.getClinicID())";
            }
            exec(pays);
        }
        exec("commit tran");
        office::RegisterAutomationClasses();
        os::SetDesktopHandler([](const std::string&) { return true; });
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

struct Screen {
    vcl::TForm window{nullptr};
    frontdesk::Tfr_ListPaysNewSystem* list;
    explicit Screen(Env& env) {
        window.SetBounds(0, 0, 1200, 600);
        list = new frontdesk::Tfr_ListPaysNewSystem(&window);
        list->SetRemoteServer(env.connection.get());
        list->Login = "reg";
        list->LoadFilters();
        list->cxDateEdit1->SetDate(rtl::EncodeDate(2026, 12, 1));
        list->cxDateEdit2->SetDate(rtl::EncodeDate(2026, 12, 31));
        window.Show();
    }
};

void BM_PaymentsMonthOf20000LoadedWithTotalsAndPainted(benchmark::State& st) {
    Screen screen(TheEnv());
    std::size_t ops = 0;
    for (auto _ : st) {
        screen.list->LoadPayments();
        auto paint = screen.window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    if (screen.list->clListAllPays->RecordCount() != kPayments) st.SkipWithError("wrong count");
    st.counters["rows"] = screen.list->clListAllPays->RecordCount();
    st.counters["totals"] = screen.list->clsumPayDs->RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_PaymentsMonthOf20000LoadedWithTotalsAndPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PaymentsExpandedExportOf5000(benchmark::State& st) {
    Screen screen(TheEnv());
    // one terminal: a quarter of the month
    screen.list->cxComboBox2->SetItemIndex(screen.list->cxComboBox2->Items().IndexOf("Терминал 1"));
    screen.list->LoadPayments();
    if (screen.list->clListAllPays->RecordCount() != kPayments / kTerminals)
        st.SkipWithError(("wrong count: " + std::to_string(screen.list->clListAllPays->RecordCount()) + " for " +
                          screen.list->cxComboBox2->Text()).c_str());
    for (auto _ : st) screen.list->ExportExpanded();
    st.counters["rows"] = screen.list->clListAllPays->RecordCount();
    st.counters["columns"] = screen.list->DBGridEh1->ColumnCount();
}
BENCHMARK(BM_PaymentsExpandedExportOf5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
