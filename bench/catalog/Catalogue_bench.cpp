// The materials catalogue over the application server in-process (on a copy of the reference database):
// 50 000 links of 25 000 materials loaded into the grid, coloured and the frame painted once; "Выбор всех"
// over them.
#include "InProcessServer.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMaterials = 25000;
constexpr int kLinks = 2 * kMaterials;

struct Env : InProcessServer {
    std::string clinic;
    Env() : InProcessServer("catalog_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        clinic = work.GetClinicID();
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (91, N'шт'), (92, N'уп')");
        exec("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values "
             "('{CA7E0000-0000-4000-8000-0000000000B1}', N'Розница')");
        exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, "
             "gl_id_svc_materials) "
             "values (1000000, N'Группа', 0, dbo.getClinicID(), NEWID())");
        for (int first = 0; first < kMaterials; first += 500) {
            std::string m =
                "insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, Kind, "
                "ID_SVC_MATERIALS_P, idglobal_clinic, gl_id_svc_materials, isMarking, isRecept) values ";
            std::string c =
                "insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, "
                "idglobal_Clinic, gl_id_svc_materials_comb, PRICE_MATERIALS, idCategor, isauto, isinet, "
                "DTEND) values ";
            for (int i = first; i < first + 500; ++i) {
                const std::string id = std::to_string(i + 1);
                if (i != first) {
                    m += ", ";
                    c += ", ";
                }
                m += "(" + id + ", N'Материал " + id + "', N'M-" + id +
                     "', 1, 1000000, dbo.getClinicID(), NEWID(), " + std::to_string(i % 5 == 0) + ", " +
                     std::to_string(i % 7 == 0) + ")";
                for (int u = 0; u < 2; ++u)
                    c += std::string(u ? ", " : "") + "(" + std::to_string(2 * i + u + 1) + ", " + id + ", " +
                         std::to_string(91 + u) + ", dbo.getClinicID(), NEWID(), " +
                         std::to_string(10 + i % 90) + ", '{CA7E0000-0000-4000-8000-0000000000B1}', " +
                         std::to_string(i % 3 == 0) + ", " + std::to_string(u) + ", " +
                         (i % 11 == 0 ? "'20991231'" : "NULL") + ")";
            }
            exec(m);
            exec(c);
        }
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// The pages the process touched for the first time (minor faults) and the heap it took from the system
// over a run of the loop: on this machine a fresh page costs tens of microseconds (docs/perf.md).
struct FreshMemory {
    long faults = 0;
    std::size_t heap = 0;
    static FreshMemory Now() {
        FreshMemory m;
        rusage u{};
        if (getrusage(RUSAGE_SELF, &u) == 0) m.faults = u.ru_minflt;
#if defined(__GLIBC__)
        m.heap = mallinfo2().arena;
#endif
        return m;
    }
};

void LoadColourPaint(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    auto* frame = new common::Tfr_SPRAV_MATERIALOV_NEW(&window);
    window.SetBounds(0, 0, 1280, 800);
    frame->SetServer(env.connection.get());
    frame->ClinicId = env.clinic;
    window.Show();
    std::size_t ops = 0;
    const FreshMemory before = FreshMemory::Now();
    for (auto _ : st) {
        frame->LoadMaterials();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    const FreshMemory after = FreshMemory::Now();
    st.counters["fresh_pages"] = benchmark::Counter(static_cast<double>(after.faults - before.faults),
                                                    benchmark::Counter::kAvgIterations);
    st.counters["heap_grown_MiB"] = static_cast<double>(after.heap - before.heap) / (1024.0 * 1024.0);
    if (frame->List().RecordCount() != kLinks) st.SkipWithError("wrong count");
    st.counters["rows"] = frame->List().RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
    st.counters["painted_rows"] = frame->Grid->PaintedRows();
}

// The first load of the process, the one a user waits for (the catalogue is opened once per process): a
// single iteration, run before any other load, so nothing of the catalogue's own is warm yet (the database
// was filled by the same process just before, as a clinic's work would have).
void BM_Catalogue50000LinksFirstLoadOfTheProcess(benchmark::State& st) {
    LoadColourPaint(st);
}
BENCHMARK(BM_Catalogue50000LinksFirstLoadOfTheProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// The loads after it (each repetition its own window and frame).
void BM_Catalogue50000LinksLoadedColouredPainted(benchmark::State& st) {
    LoadColourPaint(st);
}
BENCHMARK(BM_Catalogue50000LinksLoadedColouredPainted)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// "Выбор всех" over the 50 000 links, in materials mode and in links mode (the sets emptied before each).
void BM_CatalogueSelectAll50000(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    auto* frame = new common::Tfr_SPRAV_MATERIALOV_NEW(&window);
    frame->SetServer(env.connection.get());
    frame->ClinicId = env.clinic;
    frame->LoadMaterials();
    frame->SetSelectionMode(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        frame->ClearSelection();
        st.ResumeTiming();
        frame->SelectAll();
    }
    const std::size_t n = st.range(0) ? frame->SelectedLinks().size() : frame->SelectedMaterials().size();
    if (n != static_cast<std::size_t>(st.range(0) ? kLinks : kMaterials)) st.SkipWithError("wrong selection");
    st.counters["selected"] = static_cast<double>(n);
}
BENCHMARK(BM_CatalogueSelectAll50000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
