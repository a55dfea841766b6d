// The interface objects' tree over the application server in-process (on a copy of the reference
// database): 1 000 objects in four levels (10 roots, 40, 150 and 800 below them) read into the tree, one
// select per node and one for the roots.
#include "InProcessServer.h"

#include "modules/steward/access/Tfr_listprav.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/ExtCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

struct TreeEnv : InProcessServer {
    TreeEnv() : InProcessServer("steward_tree_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("truncate table dbo.mkclasses");
        exec("SET IDENTITY_INSERT dbo.mkclasses ON");
        // levels: ids 1-10, 11-50, 51-200, 201-1000; each level's nodes spread over the level above
        const int first[] = {1, 11, 51, 201, 1001};
        for (int level = 0; level < 4; ++level) {
            std::string batch = "insert into dbo.mkclasses (idobject, idobject_p, nameobject, codobject, classname, "
                                "idicon, pnomber) values ";
            for (int id = first[level]; id < first[level + 1]; ++id) {
                const int k = id - first[level];
                const std::string parent =
                    level == 0 ? "null" : std::to_string(first[level - 1] + k % (first[level] - first[level - 1]));
                batch += std::string(id == first[level] ? "" : ", ") + "(" + std::to_string(id) + ", " + parent +
                         ", N'Объект " + std::to_string(id) + "', " + std::to_string(id) + ", 'TMenuItem', " +
                         std::to_string(id % 7) + ", " + std::to_string(k) + ")";
            }
            exec(batch);
        }
        exec("SET IDENTITY_INSERT dbo.mkclasses OFF");
    }
};

TreeEnv& TheTreeEnv() {
    static TreeEnv env;
    return env;
}

void BM_InterfaceObjectsTreeOf1000InFourLevels(benchmark::State& st) {
    auto& env = TheTreeEnv();
    vcl::TPanel panel(nullptr);
    panel.SetBounds(0, 0, 800, 600);
    auto* frame = new steward::Tfr_listprav(&panel);
    frame->RemoteServer = env.connection.get();
    for (auto _ : st) {
        frame->LoadTree();
        benchmark::DoNotOptimize(frame->RzTreeView1->Items().Count());
    }
    st.counters["nodes"] = frame->RzTreeView1->Items().Count();
    st.counters["queries"] = frame->TreeQueries();
}
BENCHMARK(BM_InterfaceObjectsTreeOf1000InFourLevels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
