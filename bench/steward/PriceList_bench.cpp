// The price list frame over the application server in-process (on a copy of the reference database): a
// group of 5 000 services loaded into the grid, its cells coloured and the frame painted once.
#include "InProcessServer.h"

#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "vcl/TreeView.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kServices = 5000;
constexpr int kNormServices = 50;
constexpr int kNorms = 10;

struct Env : InProcessServer {
    Env() : InProcessServer("steward_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, NameServices) "
             "values (1, NEWID(), dbo.getClinicID(), 1, N'Терапия'), (2, NEWID(), dbo.getClinicID(), 1, N'Нормы')");
        // the norms: 50 services of the group "Нормы" (codes N-00 .. N-49) and 10 materials
        std::string norms = "insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                            "ID_SVC_SERVICES_P, CodeServicesFull, NameServices, PriceWork, KofMaterials) values ";
        for (int i = 0; i < kNormServices; ++i)
            norms += std::string(i ? ", " : "") + "(" + std::to_string(90000 + i) + ", NEWID(), dbo.getClinicID(), 0, 2, N'N-" +
                     (i < 10 ? "0" : "") + std::to_string(i) + "', N'Норма " + std::to_string(i) + "', 100, 1)";
        exec(norms);
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (99, N'шт')");
        for (int m = 0; m < kNorms; ++m) {
            const std::string id = std::to_string(800 + m);
            exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, Kind, ID_EDISM, PRICE, "
                 "idglobal_clinic) values (" + id + ", N'Материал " + id + "', N'M-" + id + "', 1, 99, " +
                 std::to_string(m + 1) + ", dbo.getClinicID())");
            exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE, "
                 "gl_id_svc_materials_comb) values (" + id + ", " + id + ", 99, 1, NEWID())");
        }
        for (int first = 0; first < kServices; first += 500) {
            std::string batch =
                "insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                "ID_SVC_SERVICES_P, CodeServicesFull, NameServices, DescrServices, PriceWork, PriceMaterials, "
                "PriceOther, PriceServices, KofMaterials, isCalcSumWrk, IsCommon, isLabDocServ, isHaveStatus, "
                "useUDSCanSpis, idTypeChangePriceWrk, id_LIBFPTR_PARAM_TAX_TYPE, DTBEG, DTEND) values ";
            for (int i = first; i < first + 500; ++i) {
                const std::string n = std::to_string(i);
                if (i != first) batch += ", ";
                batch += "(" + std::to_string(100 + i) + ", NEWID(), dbo.getClinicID(), 0, 1, N'T-" + n +
                         "', N'Услуга терапии " + n + "', N'описание " + n + "', " + std::to_string(i % 7 == 0 ? -10 : 100 + i % 50) +
                         ", " + std::to_string(i % 30) + ", 5, " + std::to_string(150 + i % 90) + ", " +
                         std::to_string(i % 2) + ", 1, " + std::to_string(i % 3 == 0) + ", " + std::to_string(i % 5 == 0) +
                         ", " + std::to_string(i % 4 == 0) + ", " + std::to_string(i % 6 == 0) + ", " +
                         std::to_string(i % 2) + ", 5, " + (i % 9 == 0 ? "'20200101', '20200301'" : "NULL, NULL") + ")";
            }
            exec(batch);
        }
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_PriceListGroupOf5000LoadedColouredPainted(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    auto* frame = new steward::Tfr_uslugiPriceWork(&window);
    window.SetBounds(0, 0, 1280, 800);
    frame->SetServer(env.connection.get());
    frame->Start();
    frame->TogglePriceControl(); // the check sums and their colour rule too
    vcl::TTreeNode* group = frame->GroupsTree->Items().GetFirstNode();
    while (group && group->Text() != "Терапия") group = group->GetNext();
    frame->GroupsTree->SetSelected(group);
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        frame->ShowSelectedGroup();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    if (frame->clLoadData->RecordCount() != kServices) st.SkipWithError("wrong count");
    st.counters["rows"] = frame->clLoadData->RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
    st.counters["painted_rows"] = frame->DBGridEh1->PaintedRows();
    st.counters["grid_height"] = frame->DBGridEh1->Height();
}
BENCHMARK(BM_PriceListGroupOf5000LoadedColouredPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// "Обработка данных" of the norms tab: 10 materials into each of 50 services found by a range of codes,
// 500 batches, each adding a rate and recalculating the service's price.
void BM_PriceListNorms50ServicesX10(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    auto* frame = new steward::Tfr_uslugiPriceWork(&window);
    frame->SetServer(env.connection.get());
    frame->edRanges->SetText("N-00..N-49");
    frame->FindServicesByRanges();
    frame->edMaterialSearch->SetText("Материал");
    frame->FindMaterialsForNorms();
    auto& materials = frame->FoundMaterials();
    for (materials.First(); !materials.Eof(); materials.Next()) {
        frame->AddMaterialToNorms();
        frame->Norms().Edit();
        frame->Norms().FieldByName("Cnt").SetAsFloat(0.5);
        frame->Norms().Post();
    }
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(env.connection.get());
    for (auto _ : st) {
        st.PauseTiming();
        work.ExecSQL("delete from dbo.SVC_MaterialConsumptionRate where ID_SVC_SERVICES >= 90000");
        vcl::TDialogScript script;
        script.Answer(vcl::mrYes);
        st.ResumeTiming();
        frame->RzButton2Click();
    }
    if (frame->FoundServices().RecordCount() != kNormServices || frame->Norms().RecordCount() != kNorms)
        st.SkipWithError("wrong shape");
    st.counters["pairs"] = frame->FoundServices().RecordCount() * frame->Norms().RecordCount();
}
BENCHMARK(BM_PriceListNorms50ServicesX10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
BENCHMARK_MAIN();
