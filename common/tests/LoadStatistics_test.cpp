// The clinic's load by hours over the real server: a slot of 9:00-12:00 counting the visits up to 12:59,
// overlapping slots counting a visit twice, a day without visits having no point, a schema without slots
// drawing nothing, the legend's colour given to the slice in every pie, and the schema editor saving a
// slot under the current schema.
#include "common/statistics/LoadStatistics.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using common::testing::ExecutorTest;

// The frame is created with the panel as its owner, so the raw pointer is valid as long as the
// panel and is not deleted here.
class LoadStatisticsTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};
    common::Tfr_chisloVis* frame = nullptr;
    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 900, 600);
        // The insert gives no keys; the slots below and the tests count on 1 for "День" and 2 for
        // "Пустая".
        Exec("insert into dbo.AAS_SCHEMA (Name_SCH) values (N'День'), (N'Пустая')");
        // The slots carry the dummy date 1 January 1900, since only their time of day counts.
        Exec("insert into dbo.AAS_CHART (ID_SCH, NameChart, TimeStart, TimeEnd) values "
             "(1, N'Утро', '19000101 09:00', '19000101 12:00'), (1, N'Полдень', '19000101 12:00', '19000101 13:00')");
        // The visits sit on the edges: one second before the morning, its first moment, the last
        // second of the shared hour, and 13:00, which only noon takes. Q6 has another document
        // code and Q7 falls in April, so neither is counted.
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, DatDoc) values "
             "(N'Q1', N'QV', '20240304 08:59:59'), (N'Q2', N'QV', '20240304 09:00'), (N'Q3', N'QV', '20240304 12:59:59'), "
             "(N'Q4', N'QV', '20240304 13:00'), (N'Q5', N'QV', '20240306 10:00'), (N'Q6', N'EXM', '20240306 10:00'), "
             "(N'Q7', N'QV', '20240401 10:00')");
        frame = new common::Tfr_chisloVis(&panel);
        frame->RemoteServer = &connection;
        frame->deBegin->SetDate(rtl::EncodeDate(2024, 3, 1));
        frame->deEnd->SetDate(rtl::EncodeDate(2024, 3, 31));
        frame->LoadSchemas();
        frame->SchemaId = "1";
    }
};

TEST_F(LoadStatisticsTest, SlotsCountTheirHoursWithBothEndsIncluded) {
    frame->BuildCurves();
    ASSERT_EQ(frame->Chart->SeriesCount(), 2);
    // by name: "Полдень" 12:00-13:00, "Утро" 9:00-12:00
    const auto* noon = frame->Chart->Series(0);
    const auto* morning = frame->Chart->Series(1);
    EXPECT_EQ(morning->Title(), "Утро");
    // 4 March: 9:00 and 12:59 in the morning (12:59 and 13:00 at noon too); 6 March: 10:00; no other day
    ASSERT_EQ(morning->Count(), 2);
    // X is the bare date without a time, so visits at 9:00 and 12:59:59 fall into one point.
    EXPECT_EQ(morning->Point(0).X, rtl::EncodeDate(2024, 3, 4).Value());
    EXPECT_EQ(morning->Point(0).Y, 2);
    EXPECT_EQ(morning->Point(1).Y, 1);
    ASSERT_EQ(noon->Count(), 1);
    EXPECT_EQ(noon->Point(0).Y, 2);

    frame->BuildPie();
    // The pie replaces the two curves instead of joining them.
    ASSERT_EQ(frame->Chart->SeriesCount(), 1);
    const auto* pie = frame->Chart->Series(0);
    ASSERT_EQ(pie->Count(), 2);
    EXPECT_EQ(pie->Point(0).Label, "Полдень");
    EXPECT_EQ(pie->Point(0).Y, 2);
    // The morning adds up its days, 2 + 1 = 3. With noon's 2 the slices make 5 out of four visits,
    // because the one at 12:59:59 is in both slots.
    EXPECT_EQ(pie->Point(1).Y, 3);

    frame->SchemaId = "2";
    frame->BuildCurves();
    EXPECT_EQ(frame->Chart->SeriesCount(), 0);
}

TEST_F(LoadStatisticsTest, TheLegendRecolursTheSliceInEveryPie) {
    frame->BuildPie();
    // A second pie added by hand shows that the new colour reaches beyond the pie the frame built.
    auto* second = frame->Chart->AddSeries(chart::TSeriesKind::Pie);
    second->Add(1, "a");
    second->Add(2, "b");
    vcl::TDialogScript script;
    // The handler stands in for the user while EditLegend shows its window, so it is registered
    // first. It sets the modal result before its assertions, because a failed assertion returns
    // from the handler at once.
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Настройка легенды");
        auto* legend = dynamic_cast<common::Tfr_listkrv*>(form.Controls(0));
        form.SetModalResult(vcl::mrOk);
        ASSERT_TRUE(legend);
        // Two slices in each of two pies give four entries; entry 1 is the second slice of the
        // first pie.
        ASSERT_EQ(legend->Entries.size(), 4u);
        EXPECT_EQ(legend->Entries[1].Text, "Утро");
        script.AnswerColor(vcl::clTeal);
        legend->ChangeColor(1);
        EXPECT_EQ(legend->Entries[1].ColorName, "clTeal");
    });
    frame->EditLegend();
    EXPECT_EQ(frame->Chart->Series(0)->ValueColor(1), vcl::clTeal);
    EXPECT_EQ(frame->Chart->Series(1)->ValueColor(1), vcl::clTeal);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(LoadStatisticsTest, TheSchemaEditorSavesASlotUnderTheCurrentSchema) {
    auto* editor = new common::Tfr_schema(&panel);
    editor->RemoteServer = &connection;
    editor->LoadData();
    // Locate makes "Пустая" the current schema. The new slot is given only a name, so its schema
    // key 2 has to come from this row.
    ASSERT_TRUE(editor->clListSchems->Locate("Name_SCH", rtl::Variant("Пустая")));
    editor->clChema->Append();
    editor->clChema->FieldByName("NameChart").SetAsString("Вечер");
    // Posting is the whole save: the editor gets no further call before the server is asked.
    editor->clChema->Post();
    work->Errors().Clear();
    // A separate dataset reads the row from the server, so the check does not rest on what the
    // editor holds in memory.
    data::TClientDataSet check("clCheck");
    check.SetRemoteServer(&connection);
    check.SetProviderName("dsclExe");
    check.SetCommandText("select ID_SCH from dbo.AAS_CHART where NameChart = N'Вечер'");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.Fields()[0].AsInteger(), 2);
}

} // namespace
