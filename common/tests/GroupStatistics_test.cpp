// Services and income by groups and by staff over the real server: a month where other groups have rows
// gives this group's line no point and a month with no rows at all a point 0, the labels "mmmm yyyy",
// the staff ending with " не указан", a line hidden and shown again in the colour last chosen.
#include "common/statistics/GroupStatistics.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using common::testing::ExecutorTest;

class GroupStatisticsTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 900, 600);
        // a root, two groups under it, a service in each
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, ID_SVC_SERVICES_P, NameServices) values "
             "(9000, null, N'Все услуги'), (9100, 9000, N'Хирургия'), (9200, 9000, N'Терапия'), "
             "(9101, 9100, N'Операция'), (9201, 9200, N'Осмотр')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'doc', 42, N'Петров П.П.')");
        // January: surgery only; February: therapy only; March: a document of no doctor with no service group
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, DatDoc, IDDoctor) values "
             "(N'D1', N'EXM', '20240110', 42), (N'D2', N'EXM', '20240215', 42), (N'D3', N'EXM', '20240305', null)");
        Exec("insert into dbo.AA_AA_CLIENT_SERVICE (docum_code, ID_SVC_SERVICES, SERVICE_COUNT, PREAL) values "
             "(N'D1', 9101, 2, 500), (N'D2', 9201, 1, 300), (N'D3', null, 1, 100)");
    }
};

TEST_F(GroupStatisticsTest, GroupLinesHaveNoPointWhereOnlyOthersHaveRows) {
    auto* frame = new common::Tfr_groupus(&panel);
    frame->RemoteServer = &connection;
    frame->LoadServiceGroups();
    ASSERT_EQ(frame->List->Items().Count(), 2);
    EXPECT_EQ(frame->List->Items()[0], "Терапия");
    EXPECT_EQ(frame->Chart->Title(), "Динамика изменения количества групп услуг");
    // therapy: no point in January (surgery's), 1 in February, 0 in March (no group at all)
    const auto* therapy = frame->Chart->Series(0);
    ASSERT_EQ(therapy->Count(), 2);
    EXPECT_EQ(therapy->Point(0).X, rtl::EncodeDate(2024, 2, 1).Value());
    EXPECT_EQ(therapy->Point(0).Y, 1);
    EXPECT_EQ(therapy->Point(1).Y, 0);
    EXPECT_EQ(therapy->Point(0).Label, rtl::FormatDateTime("mmmm yyyy", rtl::EncodeDate(2024, 2, 1)));
    EXPECT_TRUE(therapy->PointerVisible());
    EXPECT_EQ(therapy->LineWidth(), 3);
    frame->btnIncome->Click();
    EXPECT_EQ(frame->Chart->Series(1)->Point(0).Y, 500);

    // hide surgery, choose its colour, show it again
    frame->List->SetItemIndex(1);
    frame->List->SetChecked(1, false);
    frame->CheckChanged();
    EXPECT_FALSE(frame->Chart->Series(1)->Visible());
    vcl::TDialogScript script;
    script.AnswerColor(vcl::clFuchsia);
    frame->ChooseColor(1);
    frame->List->SetChecked(1, true);
    frame->CheckChanged();
    EXPECT_TRUE(frame->Chart->Series(1)->Visible());
    EXPECT_EQ(frame->Chart->Series(1)->SeriesColor(), vcl::clFuchsia);
    EXPECT_EQ(frame->Items[1].ColorName, "clFuchsia");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupStatisticsTest, TheStaffEndsWithTheDocumentsOfNoDoctor) {
    auto* frame = new common::Tfr_groupus(&panel);
    frame->RemoteServer = &connection;
    frame->LoadStaff();
    EXPECT_EQ(frame->gbList->Caption(), "Список Врачей");
    EXPECT_FALSE(frame->btnCounts->Enabled());
    const int n = frame->List->Items().Count();
    ASSERT_GE(n, 2);
    EXPECT_EQ(frame->List->Items()[n - 1], " не указан");
    EXPECT_EQ(frame->Items[static_cast<std::size_t>(n - 1)].Key, "NULL");
    EXPECT_EQ(frame->Chart->Title(), "Динамика изменения дохода от врачей");
    // the doctor: January 500 and February 300; no doctor: March 100
    for (int i = 0; i < n; ++i) {
        const auto* s = frame->Chart->Series(i);
        if (frame->List->Items()[i] == "Петров П.П.") {
            ASSERT_EQ(s->Count(), 2);
            EXPECT_EQ(s->Point(0).Y, 500);
            EXPECT_EQ(s->Point(1).Y, 300);
        }
    }
    const auto* none = frame->Chart->Series(n - 1);
    ASSERT_EQ(none->Count(), 1);
    EXPECT_EQ(none->Point(0).Y, 100);
    // "Доход" redraws the staff's income
    frame->btnIncome->Click();
    EXPECT_EQ(frame->Chart->Title(), "Динамика изменения дохода от врачей");
    EXPECT_EQ(frame->Chart->Series(n - 1)->Count(), 1);
}

} // namespace
