// The chain's structure window over the application server in-process (on a copy of the reference
// database): a chain of 10 clinics with 8 cabinets each and 5 doctors in every cabinet, the tree of the
// three levels built again (one query for the clinics, one per clinic, one per cabinet).
#include "InProcessServer.h"

#include "modules/steward/clinics/Tfr_listcabs.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kClinics = 10, kCabinets = 8, kDoctors = 5;

struct StructureEnv : InProcessServer {
    StructureEnv() : InProcessServer("steward_structure_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("delete from dbo.repl_listfilials");
        for (int c = 0; c < kClinics; ++c) {
            const std::string n = std::to_string(c + 1);
            const std::string clinic = "'C0000000-0000-4000-8000-0000000000" + std::string(c < 9 ? "0" : "") + n + "'";
            exec("insert into dbo.repl_listfilials (idglobal_Clinic, gl_id_filial, idfilial, namefilial) values (" +
                 clinic + ", newid(), " + n + ", N'Клиника " + n + "')");
            std::string users = "insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, NameDoc) values ";
            for (int d = 0; d < kCabinets * kDoctors; ++d)
                users += std::string(d ? ", " : "") + "(newid(), " + clinic + ", " + std::to_string(d + 1) + ", " +
                         std::to_string(d + 1) + ", N'Врач " + std::to_string(d + 1) + "')";
            exec(users);
            std::string cabinets = "insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values ";
            std::string links = "insert into dbo.repl_xv_CabDoct (gl_IDPPP, IDPPP, IDCab, IDDoctor, DB, idglobal_Clinic) values ";
            for (int k = 0; k < kCabinets; ++k) {
                cabinets += std::string(k ? ", " : "") + "(newid(), " + std::to_string(k + 1) + ", N'Кабинет " +
                            std::to_string(k + 1) + "', " + n + ", " + clinic + ")";
                for (int d = 0; d < kDoctors; ++d)
                    links += std::string(k || d ? ", " : "") + "(newid(), " + std::to_string(k * kDoctors + d + 1) + ", " +
                             std::to_string(k + 1) + ", " + std::to_string(k * kDoctors + d + 1) + ", getdate(), " +
                             clinic + ")";
            }
            exec(cabinets);
            exec(links);
        }
    }
};

StructureEnv& TheStructureEnv() {
    static StructureEnv env;
    return env;
}

void BM_StructureOf10ClinicsX8CabinetsX5Doctors(benchmark::State& st) {
    auto& env = TheStructureEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 800);
    auto* frame = new steward::Tfr_listcabs(&window);
    frame->RemoteServer = env.connection.get();
    for (auto _ : st) frame->LoadStructure();
    const int nodes = frame->Tree->Items().Count();
    if (nodes != kClinics * (1 + kCabinets * (1 + kDoctors))) st.SkipWithError("wrong shape");
    st.counters["nodes"] = nodes;
    st.counters["queries"] = frame->Tree->LoadQueries();
}
BENCHMARK(BM_StructureOf10ClinicsX8CabinetsX5Doctors)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
