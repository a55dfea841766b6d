// The statistics screens' designed layouts under the real fonts: no caption, tool button or grid title
// of any of them is cut.
#include "common/statistics/CardStatistics.h"
#include "common/statistics/ChartStatistics.h"
#include "common/statistics/DiagnosisStatistics.h"
#include "common/statistics/GridStatistics.h"
#include "common/statistics/GroupStatistics.h"
#include "common/statistics/LoadStatistics.h"
#include "common/statistics/UniversalStatistics.h"
#include "common/statistics/VisitStatistics.h"

#include "textfit/TextFit.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(StatisticsScreens, ShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    const std::pair<const char*, std::function<vcl::TControl*(vcl::TForm&)>> screens[] = {
        {"Tfr_statvids", [](vcl::TForm& f) { return new common::Tfr_statvids(&f); }},
        {"Tfr_listcarts", [](vcl::TForm& f) { return new common::Tfr_listcarts(&f); }},
        {"Tfr_vosrastgr", [](vcl::TForm& f) { return new common::Tfr_vosrastgr(&f); }},
        {"Tfr_listspt", [](vcl::TForm& f) { return new common::Tfr_listspt(&f); }},
        {"Tfr_statdiag", [](vcl::TForm& f) { return new common::Tfr_statdiag(&f); }},
        {"Tfr_listdiag", [](vcl::TForm& f) { return new common::Tfr_listdiag(&f); }},
        {"Tfr_graf", [](vcl::TForm& f) { return new common::Tfr_graf(&f); }},
        {"Tfr_liskar", [](vcl::TForm& f) { return new common::Tfr_liskar(&f); }},
        {"Tfr_dinamvisits", [](vcl::TForm& f) { return new common::Tfr_dinamvisits(&f); }},
        {"Tfr_contruser", [](vcl::TForm& f) { return new common::Tfr_contruser(&f); }},
        {"Tfr_listkindov", [](vcl::TForm& f) { return new common::Tfr_listkindov(&f); }},
        {"Tfr_listnonvisits", [](vcl::TForm& f) { return new common::Tfr_listnonvisits(&f); }},
        {"Tfr_groupus", [](vcl::TForm& f) { return new common::Tfr_groupus(&f); }},
        {"Tfr_graficssee", [](vcl::TForm& f) { return new common::Tfr_graficssee(&f); }},
        {"Tfr_grdiagramm", [](vcl::TForm& f) { return new common::Tfr_grdiagramm(&f); }},
        {"Tfr_chargraf", [](vcl::TForm& f) { return new common::Tfr_chargraf(&f); }},
        {"Tfr_chisloVis", [](vcl::TForm& f) { return new common::Tfr_chisloVis(&f); }},
        {"Tfr_schema", [](vcl::TForm& f) { return new common::Tfr_schema(&f); }},
        {"Tfr_listkrv", [](vcl::TForm& f) { return new common::Tfr_listkrv(&f); }},
        {"Tfr_globalddd", [](vcl::TForm& f) { return new common::Tfr_globalddd(&f); }},
        {"Tfr_actions", [](vcl::TForm& f) { return new common::Tfr_actions(&f); }},
        {"Tfr_ambul", [](vcl::TForm& f) { return new common::Tfr_ambul(&f); }},
        {"Tfr_jurnalMaterialov", [](vcl::TForm& f) { return new common::Tfr_jurnalMaterialov(&f); }},
        {"Tfr_diagonvids", [](vcl::TForm& f) { return new common::Tfr_diagonvids(&f); }},
        {"Tfr_dinnaprav", [](vcl::TForm& f) { return new common::Tfr_dinnaprav(&f); }},
        {"Tfr_uchCalls", [](vcl::TForm& f) { return new common::Tfr_uchCalls(&f); }},
        {"Tfr_universalsql", [](vcl::TForm& f) { return new common::Tfr_universalsql(&f); }},
    };
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        auto form = std::make_unique<vcl::TForm>(nullptr);
        make(*form);
        form->Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    }
}

} // namespace
