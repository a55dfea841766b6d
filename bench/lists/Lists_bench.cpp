// A module entry's rights check with both menus of 10 groups (top items) of 10 items each, and the
// clinic and stock tree of 10 clinics with 200 stocks each (2010 nodes), against the application server
// in-process on a copy of the reference database.
#include "bench/common/Beside.h"
#include "bench/common/ClinicLoad.h"
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TCheckData.h"
#include "common/rights/TmkDBTree.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"
#include "tsql/Connection.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

class TfrmBench : public vcl::TForm {
public:
    using vcl::TForm::TForm;
};

std::string Guid(int clinic) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{0000%04d-0000-4000-8000-000000000000}", clinic);
    return buf;
}

struct Env : InProcessServer {
    std::unique_ptr<common::TmySQL_Work> work;

    void Exec(const std::string& batch) {
        work->Errors().Clear();
        work->ExecSQL(batch);
        if (work->ErrorCount() > 0) throw std::runtime_error(work->GetErrorText());
    }

    Env() : InProcessServer("lists_bench") {
        work = std::make_unique<common::TmySQL_Work>(nullptr);
        work->SetRemoteServer(connection.get());

        // the rights: window 1, "TMenu" 2 with groups 3.. and their items, "TMainMenu" with the same shape
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR) values (N'bench', N'pw', 1)");
        std::string classes =
            "insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, "
            "pnomber) values (null, N'Окно', 0, 'TfrmBench', null, 0)";
        int id = 1;
        for (const char* rootClass : {"TMenu", "TMainMenu"}) {
            const int menuRoot = ++id;
            classes += ", (1, N'root', 0, '" + std::string(rootClass) + "', null, 0)";
            for (int g = 0; g < 10; ++g) {
                const int group = ++id;
                classes += ", (" + std::to_string(menuRoot) + ", N'Группа " + std::to_string(g) +
                           "', 0, 'G', 0, " + std::to_string(g) + ")";
                for (int i = 0; i < 10; ++i) {
                    ++id;
                    classes += ", (" + std::to_string(group) + ", N'Пункт " + std::to_string(i) + "', " +
                               std::to_string(1000 + id) + ", 'I', 1, " + std::to_string(i) + ")";
                }
            }
        }
        Exec(classes);
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");

        // the stocks: per clinic a root stock, 20 first-level stocks with 9 children each
        std::string clinics =
            "insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ";
        for (int c = 0; c < 10; ++c) {
            if (c) clinics += ",";
            clinics +=
                "('" + Guid(c) + "', " + std::to_string(10 + c) + ", N'Клиника " + std::to_string(c) + "')";
            std::string stocks =
                "insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, "
                "isClose) values ('" +
                Guid(c) + "', 1, null, N'Склад', 0)";
            int s = 1;
            for (int f = 0; f < 20; ++f) {
                const int first = ++s;
                stocks += ", ('" + Guid(c) + "', " + std::to_string(first) + ", 1, N'Склад " +
                          std::to_string(f) + "', 0)";
                for (int k = 0; k < 9; ++k)
                    stocks += ", ('" + Guid(c) + "', " + std::to_string(++s) + ", " + std::to_string(first) +
                              ", N'Полка " + std::to_string(k) + "', 0)";
            }
            Exec(stocks);
        }
        Exec("delete from dbo.repl_listfilials");
        Exec(clinics);
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_EntryWithBothMenus(benchmark::State& st) {
    auto& env = TheEnv();
    TfrmBench window(nullptr);
    vcl::TRzGroupBar bar(&window);
    vcl::TMainMenu menu(&window);
    int items = 0;
    for (auto _ : st) {
        auto* check = new common::TCheckData(&window, common::TCheckDataBuild::Storeroom);
        check->mk_GetRSS(env.connection.get());
        check->Set_US_NAME("bench");
        check->Set_US_PASS("pw");
        if (!check->Get_GO()) st.SkipWithError("refused");
        check->CREATE_MENU_LEFT(bar);
        benchmark::DoNotOptimize(check->Get_DOCTOR_ID());
        check->CREATE_MENU_TOP_(menu);
        items = bar.Groups(0).ItemCount() * bar.GroupCount() +
                menu.Items()->Count() * menu.Items()->Items(0)->Count();
        delete check;
    }
    st.counters["items"] = items;
}
BENCHMARK(BM_EntryWithBothMenus)->Unit(benchmark::kMillisecond);

void BM_StockTree2000(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TPanel host(nullptr);
    auto* tree = new common::TmkDBTree(&host);
    tree->SetRemoteServer(env.connection.get());
    tree->OwnClinic = Guid(0);
    tree->CanLoad = true;
    for (auto _ : st) {
        tree->LoadTree();
        benchmark::DoNotOptimize(tree->Items().Count());
    }
    st.counters["nodes"] = tree->Items().Count();
}
BENCHMARK(BM_StockTree2000)->Unit(benchmark::kMillisecond);

// The same load, each right after a write to the database: no results kept from an earlier load answer
// it (a load still runs every level again after each of its subtrees).
void BM_StockTree2000AfterAWrite(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TPanel host(nullptr);
    auto* tree = new common::TmkDBTree(&host);
    tree->SetRemoteServer(env.connection.get());
    tree->OwnClinic = Guid(0);
    tree->CanLoad = true;
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        env.Exec("update dbo.mkuser set IDDOCTOR = " + std::to_string(++n % 2 + 1) +
                 " where mklog = N'bench'");
        st.ResumeTiming();
        tree->LoadTree();
        benchmark::DoNotOptimize(tree->Items().Count());
    }
    st.counters["nodes"] = tree->Items().Count();
}
BENCHMARK(BM_StockTree2000AfterAWrite)->Unit(benchmark::kMillisecond);

// The same load right after a write to a table the tree reads: a stock's name set to one of two texts in
// turn (a row set to what it was is no write: SQLite leaves its page as it was, and kept results still
// answer). The results kept for the batches that read the stocks go; those of the clinics stay. Goal:
// 40 ms.
void BM_StockTree2000AfterAWriteToTheTree(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TPanel host(nullptr);
    auto* tree = new common::TmkDBTree(&host);
    tree->SetRemoteServer(env.connection.get());
    tree->OwnClinic = Guid(0);
    tree->CanLoad = true;
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        env.Exec(std::string("update dbo.repl_AA_D_SCLADTREE set N_SCLAD = N'Склад 0") + (++n % 2 ? "'" : "'''") +
                 " where idglobal_clinic = '" + Guid(0) + "' and ID_SCLAD = 2");
        st.ResumeTiming();
        tree->LoadTree();
        benchmark::DoNotOptimize(tree->Items().Count());
    }
    st.counters["nodes"] = tree->Items().Count();
    st.counters["goal_ms"] = 40;
}
BENCHMARK(BM_StockTree2000AfterAWriteToTheTree)->Unit(benchmark::kMillisecond);


// The load right after a write while the clinic works (bench/common/ClinicLoad.h): N sessions in all
// with the measured one, each of the others with the datasets of a screen open, one of them writing a
// row every 100 ms. The second argument switches the results kept for batches of queries on (1) or off
// (0). Goal: 40 ms.
void BM_StockTree2000AfterAWriteUnderLoad(benchmark::State& st) {
    auto& env = TheEnv();
    tsql::SetKeptResults(st.range(1) != 0);
    {
        ClinicLoad load(*env.host, static_cast<int>(st.range(0)));
        vcl::TPanel host(nullptr);
        auto* tree = new common::TmkDBTree(&host);
        tree->SetRemoteServer(env.connection.get());
        tree->OwnClinic = Guid(0);
        tree->CanLoad = true;
        int n = 0;
        std::vector<double> times;
        for (auto _ : st) {
            env.Exec("update dbo.mkuser set IDDOCTOR = " + std::to_string(++n % 2 + 1) + " where mklog = N'bench'");
            const auto start = std::chrono::steady_clock::now();
            tree->LoadTree();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            st.SetIterationTime(times.back());
            benchmark::DoNotOptimize(tree->Items().Count());
        }
        st.counters["nodes"] = tree->Items().Count();
        st.counters["writes"] = load.Writes();
        st.counters["median_ms"] = Beside::Median(times) * 1e3;
    }
    tsql::SetKeptResults(true);
    st.counters["goal_ms"] = 40;
}
BENCHMARK(BM_StockTree2000AfterAWriteUnderLoad)
    ->ArgsProduct({{1, 20, 50}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
BENCHMARK_MAIN();
