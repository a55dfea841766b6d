// The statistics of visits over the real server: the omissions' lists and their drill-down levels as a
// table of modes (a NULL login, doctor and reason reached through "IS NULL", the lists that drill down no
// further), a visit whose only child is a visit counted as without follow-up, the directions' chart with
// its one blue series, the visits by month with their first-of-month dates, and the documents without a
// diagnosis drilled down from a point of the chart.
#include "common/statistics/DiagnosisStatistics.h"
#include "common/statistics/VisitStatistics.h"
#include "common/tests/DataSetRows.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using common::Tfr_listnonvisits;
using common::testing::ExecutorTest;

using common::testing::Rows;

// Each test seeds a few cards and documents, points a statistics frame at the server connection,
// loads it and compares its rows or chart points with hand-counted results. SetUp inserts the
// shared rows, and a test adds what it alone needs before loading. Where a drill-down opens a
// modal form, a handler registered beforehand with TDialogScript checks the form's first control
// and sets the modal result. The tests count the same seed, so changing one of its rows can alter
// several expectations.
class VisitStatisticsTest : public ExecutorTest {
protected:
    // Owner of the frames the tests create. Only the omissions test deletes its frames itself; the
    // others leave them to the panel.
    vcl::TPanel panel{nullptr};
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 800, 600);
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'reg', 42, N'Петров П.П.')");
        // cards made in March: K1 (visited), K2 by reg, K3 by nobody; K4 in April by reg
        Exec("insert into dbo.Pacients (IDKART, SHORTNAME, NewPole, WhoDo) values "
             "('K1', N'Мурка', '20240302', N'reg'), ('K2', N'Рекс', '20240305', N'reg'), "
             "('K3', N'Пушок', '20240306', null), ('K4', N'Тузик', '20240402', N'reg')");
        // The codes are deleted first so that rows already there cannot clash with the insert.
        // With H_USLUG 1 for EXM and 0 for QV, E1 is listed among the documents without services,
        // while V3 and V4, which have none either, are not.
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'QV', N'EXM'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, H_USLUG) values (N'QV', N'Визит', 0), "
             "(N'EXM', N'Осмотр', 1)");
        // V1 has an examination; V2 only a visit under it; V3 of no doctor, alone
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKart_P, DatDoc, IDDoctor) "
             "values (N'V1', null, N'QV', 'K1', '20240310 10:00', 42), (N'E1', N'V1', N'EXM', 'K1', '20240310 10:30', 42), "
             "(N'V2', null, N'QV', 'K1', '20240331 23:59:59', 42), (N'V4', N'V2', N'QV', 'K1', '20240401 00:00', 42), "
             "(N'V3', null, N'QV', 'K1', '20240315 09:00', null)");
        Exec("insert into dbo.SP_US_KINDVIS (ID_US_KINDVIS, N_US_KINDVIS) values (1, N'Плановый')");
        // V4 gets no row here, so the reasons add up to three visits, not four: two for reason 1
        // and V3 for NULL.
        Exec("insert into dbo.HH_ZV_VISIT (DOCUM_CODE, IdKindVis) values (N'V1', 1), (N'V2', 1), (N'V3', null)");
        // V1 alone is unbilled and gives 2 services with a sum of 300, so PREAL is not multiplied
        // by SERVICE_COUNT. V2 has bill 7 and drops out.
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, SERVICE_COUNT, PREAL, IDBILL) values "
             "(N'V1', 2, 300, null), (N'V2', 1, 100, 7)");
    }
};

TEST_F(VisitStatisticsTest, TheOmissionsDrillDownByTheirMode) {
    struct Level {
        const char* name;
        std::function<void(Tfr_listnonvisits&)> load;
        int mode;
        std::vector<std::string> fields;
        std::vector<std::string> rows;
        // what the next level shows of the drilled row (the first one; of no value where the level has one):
        // its fields and rows, none when the level drills down no further
        std::vector<std::string> nextFields;
        std::vector<std::string> next;
    };
    // V1 is followed up by E1. March keeps V2, whose child V4 is itself a visit, and V3, which has
    // no child; V4 makes the 1 of April. Among the cards, K2 and K3 make the 2 of March and K4 the
    // 1 of April. The NULL rows lead on to K3, and to V3 for both doctor and reason.
    const Level levels[] = {
        {"cards without a visit", [](auto& f) { f.LoadCardsWithoutVisits(); }, 1, {"Per", "CountC"},
         {"2024-03|2", "2024-04|1"}, {"NameDoc", "whodo", "CountC"}, {"Петров П.П.|reg|1", "||1"}},
        {"operators of a month", [](auto& f) { f.LoadOperatorsOfMonth("2024-03"); }, 2, {"NameDoc", "CountC"},
         {"Петров П.П.|1", "|1"}, {"IDKart"}, {"K3"}},
        {"visits without follow-up", [](auto& f) { f.LoadVisitsWithoutFollowUp(); }, 11, {"PER", "CountC"},
         {"2024-03|2", "2024-04|1"}, {"FIO", "IDDoctor", "CountC"}, {"Петров П.П.|42|1", "||1"}},
        {"doctors of a month", [](auto& f) { f.LoadDoctorsOfMonth("2024-03"); }, 12, {"FIO", "CountC"},
         {"Петров П.П.|1", "|1"}, {"DOCUM_CODE"}, {"V3"}},
        {"visits by reason", [](auto& f) { f.LoadVisitsByKind(); }, 31, {"N_US_KINDVIS", "CCOUNT"},
         {"|1", "Плановый|2"}, {"PER", "CCOUNT"}, {"2024-03|1"}},
        {"unbilled services", [](auto& f) { f.LoadUnbilledServices(); }, 41, {"PER", "US_COUNT", "US_SUM"},
         {"2024-03|2|300"}, {}, {}},
        {"documents without services", [](auto& f) { f.LoadDocumentsWithoutServices(); }, 0, {"HH_DOC_CODE"},
         {"EXM"}, {}, {}},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.name);
        auto* frame = new Tfr_listnonvisits(&panel);
        frame->RemoteServer = &connection;
        level.load(*frame);
        EXPECT_EQ(frame->Mode, level.mode);
        auto rows = Rows(*frame->clLLlistKart, level.fields);
        // Sorting both sides frees the comparison from the order of the server's rows. The
        // drill-down below still depends on it: the monthly lists must have 2024-03 as their first
        // row.
        std::sort(rows.begin(), rows.end());
        auto expected = level.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);

        vcl::TDialogScript script;
        std::vector<std::string> next;
        bool opened = false;
        // A level that ends here gets no handler, so opened stays false and next stays empty; a
        // window opened by mistake could show up only through script.Problems().
        if (!level.next.empty()) script.OnModal("TForm", [&](vcl::TCustomForm& form) {
            opened = true;
            auto* down = dynamic_cast<Tfr_listnonvisits*>(form.Controls(0));
            ASSERT_TRUE(down);
            if (frame->Mode == 31) {
                EXPECT_EQ(form.Caption(), "Динамика количества визитов по причине: ");
                EXPECT_TRUE(down->btnChart->Visible());
            }
            next = Rows(*down->clLLlistKart, level.nextFields);
            std::sort(next.begin(), next.end());
            form.SetModalResult(vcl::mrOk);
        });
        // the drilled row: the first one, or for the NULL levels the row of no value
        frame->clLLlistKart->First();
        // Fields()[0] is the dataset's own first column, not the first name in level.fields, so a
        // query with its columns reordered could stop on another row.
        if (level.mode == 2 || level.mode == 12 || level.mode == 31)
            while (!frame->clLLlistKart->Eof() && !frame->clLLlistKart->Fields()[0].IsNull()) frame->clLLlistKart->Next();
        frame->DrillDown();
        auto expect = level.next;
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(opened, !expect.empty());
        EXPECT_EQ(next, expect);
        EXPECT_EQ(script.Problems(), "");
        delete frame;
    }
}

TEST_F(VisitStatisticsTest, TheDirectionsChartHasOneBlueSeriesAndNoLegend) {
    Exec("insert into dbo.SP_REG_KINDDO (ID_REG_KINDDO, NAME_REG_KINDDO) values (5, N'Анализы')");
    // V1 and V4 go to kind 5 in different months, which gives that row a count of 2 and its chart
    // two points. V3 has no kind and makes the NULL row.
    Exec("insert into dbo.HH_USER_PRIEM (DOCUM_CODE, ID_DO, DT) values (N'V1', 5, '20240310'), (N'V4', 5, '20240401'), "
         "(N'V3', null, '20240315')");
    auto* frame = new common::Tfr_listkindov(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    auto rows = Rows(*frame->clExe, {"NAMEDO", "COUNTC"});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"|1", "Анализы|2"}));
    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "График изменения показателя во времени");
        auto* graf = dynamic_cast<common::Tfr_graf*>(form.Controls(0));
        ASSERT_TRUE(graf);
        ASSERT_EQ(graf->Chart->SeriesCount(), 1);
        EXPECT_EQ(graf->Chart->Series(0)->Title(), "Основной");
        EXPECT_EQ(graf->Chart->Series(0)->SeriesColor(), vcl::clBlue);
        EXPECT_FALSE(graf->Chart->LegendVisible());
        EXPECT_EQ(graf->Chart->Series(0)->Count(), 2);
        form.SetModalResult(vcl::mrOk);
    });
    // The chart is drawn for the current row, which need not be kind 5 once Rows has read the
    // dataset, so the row is located by its ID first.
    ASSERT_TRUE(frame->clExe->Locate("ID_DO", rtl::Variant(5)));
    frame->ShowChart();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(VisitStatisticsTest, VisitsByMonthStandOnTheFirstDaysOfTheMonths) {
    Exec("insert into dbo.AA_PL_LIST (plandt) values ('20240320'), ('20240321')");
    auto* frame = new common::Tfr_dinamvisits(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    EXPECT_EQ(frame->Chart->Title(), "Динамика изменения количества первичных и вторичных визитов");
    // March: V1 first, V2 and V3 repeat; April: V4 repeat
    const auto* first = frame->Chart->Series(0);
    // A repeat visit is one with an earlier visit of the same card, whatever its parent: V2 and V3
    // have no parent document, yet only V1, the earliest of K1, counts as first.
    const auto* repeat = frame->Chart->Series(1);
    const auto* all = frame->Chart->Series(2);
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(first->Point(0).X, rtl::EncodeDate(2024, 3, 1).Value());
    EXPECT_EQ(first->Point(0).Y, 1);
    EXPECT_EQ(repeat->Point(0).Y, 2);
    // V2 at 23:59:59 on 31 March and V4 at midnight on 1 April lie on either side of the month's
    // end, so a slip in the boundary would change the 2 and 1 expected here.
    EXPECT_EQ(repeat->Point(1).Y, 1);
    EXPECT_EQ(all->Point(0).Y, 3);
    ASSERT_EQ(frame->Chart->Series(3)->Count(), 1);
    EXPECT_EQ(frame->Chart->Series(3)->Point(0).Y, 2);
    EXPECT_EQ(frame->Chart->Series(5)->PointerStyle(), chart::spTriangle);
}

TEST_F(VisitStatisticsTest, APointOfTheForgottenDiagnosesOpensItsDoctors) {
    // Sets the diagnosis flag on EXM only, so E1 is the one document counted: a single point for
    // 2024-03 that opens one row for doctor 42.
    Exec("update dbo.cfg_HH_DOC_CODES set H_DIAGNOS = 1 where HH_DOC_CODE = N'EXM'");
    auto* frame = new common::Tfr_contruser(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    auto* s = frame->Chart->Series(0);
    ASSERT_EQ(s->Count(), 1);
    EXPECT_EQ(s->Point(0).Label, "2024-03");
    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Список документов с \"забытыми\" диагнозами за период 2024-03");
        auto* list = dynamic_cast<common::Tfr_liskar*>(form.Controls(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(Rows(*list->clLLlistKart, {"DOCTOR", "CDOCUMS"}), (std::vector<std::string>{"Петров П.П.|1"}));
        form.SetModalResult(vcl::mrOk);
    });
    // The order matters: the bounds fix the chart's size, painting lays out the points for it, and
    // only then is the rectangle read whose centre is clicked.
    frame->Chart->SetBounds(0, 0, 600, 400);
    frame->Chart->PaintToOps();
    const auto r = s->PointRect(0);
    frame->Chart->MouseDown(vcl::mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
