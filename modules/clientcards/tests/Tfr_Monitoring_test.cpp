// The monitoring page of a visit document over the real server in-process: the grid of the indicators valid
// at the document's date by the moments read, a value written when its cell edit ends (a comma sent as a
// point), a refused write shown, a moment added and moved, clearing, and the chart with its check list.

#include "CardFixture.h"

#include "modules/clientcards/documents/Tfr_Monitoring.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_Monitoring;

// The fixture stores one document, M-1 of kind MON, opens the page on it inside a shown form, and
// lets the tests act through cells, buttons and the moment window. Grid() returns what the page
// displays and Stored() what the table holds, so a test can tell a change on the screen from a
// write. SetUp must give the page its connection and header record before LoadReadings, and each
// test then starts with two indicator rows, two moment columns and three stored readings.
class MonitoringTest : public clientcards::testing::CardTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 15, 14, 30, 0)};
    std::unique_ptr<os::ScopedClock> scoped;
    data::TClientDataSet header;
    std::unique_ptr<vcl::TForm> form;
    // Owned by the form, so it is a plain pointer that is valid only until form.reset() in
    // TearDown.
    Tfr_Monitoring* page = nullptr;

    void SetUp() override {
        CardTest::SetUp();
        // The fake clock is in place before the form and the page exist and is removed after them,
        // so the page spends its whole life under it.
        scoped = std::make_unique<os::ScopedClock>(clock);
        Exec("insert into dbo.HH_MONITOR_POKAZ (IdPokazat, nPokazat) values (1, N'Температура'), (2, N'Пульс'), "
             "(3, N'Снятый')");
        // "Снятый" ended before the document's date; "Пульс" is valid until the end of the year
        Exec("insert into dbo.HH_MONITOR_DOCSPOKAZ (IDP_DOC, HH_DOC_CODE, idPokaz, idp, dtbeg, dtend) values "
             "(11, N'MON', 1, 1, '20240101', null), (12, N'MON', 2, 2, '20240101', '20241231'), "
             "(13, N'MON', 3, 0, '20230101', '20240201'), (14, N'OTH', 1, 1, '20240101', null)");
        // M-1 has both indicators at 08:00 but only the temperature at 12:00, which leaves one
        // empty cell at column 2, row 2. The reading of M-2 at 10:00 must not appear as a third
        // column.
        Exec("insert into dbo.HH_MONITOR_ALL (DOCUM_CODE, DT, IDP_DOC, VALPAR) values "
             "(N'M-1', '20240315 08:00:00', 11, 38.5), (N'M-1', '20240315 08:00:00', 12, 90), "
             "(N'M-1', '20240315 12:00:00', 11, 37.9), (N'M-2', '20240315 10:00:00', 11, 40)");
        header.FieldDefs().Add("HH_DOC_CODE", data::TFieldType::ftString, 10);
        header.FieldDefs().Add("DatDoc", data::TFieldType::ftDateTime);
        header.FieldDefs().Add("DOCUM_CODE", data::TFieldType::ftString, 50);
        header.CreateDataSet();
        header.Append();
        header.FieldByName("HH_DOC_CODE").SetAsString("MON");
        // The date carries a time of day, 07:30, and falls between the bounds of indicators 11 and
        // 12, while 13 ended on 1 February.
        header.FieldByName("DatDoc").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 15, 7, 30, 0, 0));
        header.FieldByName("DOCUM_CODE").SetAsString("M-1");
        header.Post();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 600);
        page = new Tfr_Monitoring(form.get());
        page->SetRemoteServer(&connection);
        page->dsDocInfo()->SetDataSet(&header);
        form->Show();
        // Loading comes last because it takes the kind, the date and the document code from the
        // header record.
        page->LoadReadings();
    }
    void TearDown() override {
        // The form goes first and takes the page with it, while the header data set and the
        // connection the page points to are still alive.
        form.reset();
        scoped.reset();
        CardTest::TearDown();
    }
    // The result is indexed by row, then column, while Cells takes the column first. The heading
    // row and the name column are included, so data starts at [1][1].
    std::vector<std::vector<std::string>> Grid() const {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < page->SG1->RowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < page->SG1->ColCount(); ++c) rows.back().push_back(page->SG1->Cells(c, r));
        }
        return rows;
    }
    // The readings of the document as "hh:nn:ss indicator value" lines.
    std::vector<std::string> Stored() {
        data::TClientDataSet ds;
        // The order by moment and then by indicator lets tests use front() for the earliest
        // reading and back() for the latest.
        work->OpenQuery("select DT, IDP_DOC, VALPAR from dbo.HH_MONITOR_ALL where DOCUM_CODE=N'M-1' order by DT, IDP_DOC",
                        "clMonitorTest", ds);
        std::vector<std::string> lines;
        for (ds.First(); !ds.Eof(); ds.Next())
            lines.push_back(rtl::FormatDateTime("hh:nn:ss", ds.FieldByName("DT").AsDateTime()) + " " +
                            ds.FieldByName("IDP_DOC").AsString() + " " + ds.FieldByName("VALPAR").AsString());
        return lines;
    }
    // Replaces the cell's text but leaves the edit open; the caller ends it with Enter or DoExit,
    // and only then is a write expected. The keys are sent to the form, so they depend on
    // StartCellEdit having made the editor their receiver.
    void Type(int col, int row, const std::string& text) {
        page->StartCellEdit(col, row);
        page->CellEditor->SetText("");
        vcl::TInput::Type(form.get(), text);
    }
    // The moment window answers with the time given (the date of the document), or is closed.
    void AnswerMoment(vcl::TDialogScript& script, int hour, bool ok = true) {
        // Registered before the click that opens the window, since that click does not return
        // until the window closes. The hour and the flag are captured by value because the handler
        // runs after AnswerMoment has returned.
        script.OnModal("frm_indt", [=](vcl::TCustomForm& window) {
            EXPECT_EQ(window.Caption(), "Дата и время снятия показателей ");
            auto& indt = static_cast<clientcards::Tfrm_indt&>(window);
            if (!ok) return window.SetModalResult(vcl::mrCancel);
            data::TDataSet& ds = *indt.dsDTSe()->DataSet();
            ds.Edit();
            // The time is set through the data set behind the window's own controls, and the OK
            // button is then really clicked, so the window's own handling of OK takes part.
            ds.FieldByName("DatDoc").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 15, hour, 0, 0, 0));
            vcl::TInput::Click(indt.btnOk);
        });
    }
};

TEST_F(MonitoringTest, TheIndicatorsValidAtTheDocumentsDateByItsMoments) {
    // Values stored with a point are shown with a comma, 38.5 as "38,5". Indicator 13 is absent by
    // its end date and 14 because it belongs to kind OTH.
    EXPECT_EQ(Grid(), (std::vector<std::vector<std::string>>{{"", "08:00:00", "12:00:00"},
                                                              {"Температура", "38,5", "37,9"},
                                                              {"Пульс", "90", ""}}));
    // The row keys are IDP_DOC values, not the indicator numbers 1 and 2. Keys have no entry for
    // the headings, so grid row 1 goes with RowKeys[0] and column 1 with ColumnKeys[0].
    EXPECT_EQ(page->RowKeys, (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(page->ColumnKeys, (std::vector<std::string>{"20240315 08:00:00", "20240315 12:00:00"}));
    EXPECT_EQ(page->ColumnMoments.size(), 2u);
    EXPECT_EQ(page->SG1->FixedCols(), 1);
    EXPECT_EQ(page->SG1->ColWidths(0), 80);
    // There is one series for each indicator, in row order, and the check list follows the same
    // order.
    EXPECT_EQ(page->CH1->SeriesCount(), 2);
    EXPECT_EQ(page->CH1->Series(1)->Title(), "Пульс");
    ASSERT_EQ(page->rzCHPoks->Items().Count(), 2);
    EXPECT_TRUE(page->rzCHPoks->Checked(0) && page->rzCHPoks->Checked(1));
    EXPECT_EQ(page->Pages->ActivePage(), page->tsData);
}

TEST_F(MonitoringTest, AValueIsWrittenWhenItsEditEndsWithAPoint) {
    // Column 2, row 2 is the pulse at 12:00, the cell with no reading yet, so this edit has to add
    // a fourth one.
    Type(2, 2, "72,5");
    EXPECT_EQ(Stored().size(), 3u); // nothing written while typing
    int enter = vcl::VK_RETURN;
    page->CellEditor->OnKeyDown(page->CellEditor, enter, 0);
    EXPECT_FALSE(page->CellEditor->Visible());
    EXPECT_EQ(page->SG1->Cells(2, 2), "72,5");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"08:00:00 11 38.5", "08:00:00 12 90", "12:00:00 11 37.9",
                                                  "12:00:00 12 72.5"}));
    bool sentWithPoint = false;
    // The value stands unquoted in the command, so a comma would split 72,5 into two arguments.
    // The recorded command text is compared because the stored value alone does not show how it
    // was sent.
    for (const auto& text : connection.proxy->commandTexts)
        if (text == "EXEC dbo.pr_InsertUpdate_HH_MONITOR_ALL '20240315 12:00:00','12','M-1',72.5") sentWithPoint = true;
    EXPECT_TRUE(sentWithPoint);

    // a replaced value, an emptied cell and a text that is no number
    struct Case {
        const char* typed;
        const char* box;
        const char* stored;
    } cases[] = {{"36,6", nullptr, "08:00:00 11 36.6"}, {"", nullptr, "08:00:00 11 36.6"},
                 {"тридцать", "Неверный формат!", "08:00:00 11 36.6"}};
    // The cases build on each other in one cell, the temperature at 08:00: the first turns 38.5
    // into 36.6, and the other two must leave 36.6 as it is. Reordering them would break the
    // expected values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        vcl::TDialogScript script;
        if (c.box) script.Answer(c.box, vcl::mrOk);
        Type(1, 1, c.typed);
        // Leaving the editor is the second way to end an edit, next to the Enter key used above.
        page->CellEditor->DoExit();
        EXPECT_EQ(Stored().front(), c.stored);
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(MonitoringTest, ARefusedWriteIsShown) {
    vcl::TDialogScript script;
    // No text is given, so any message box is answered; what it said is read from Texts() below
    // and must only be non-empty.
    script.Answer(vcl::mrOk);
    connection.proxy->refused.insert("as_execute");
    Type(1, 2, "88");
    page->CellEditor->DoExit();
    // The refusal is lifted as soon as the edit has ended, so it covers that write and not the
    // check of the table that follows.
    connection.proxy->refused.clear();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(script.Texts().size(), 1u);
    EXPECT_NE(script.Texts()[0], "");
    EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(MonitoringTest, AMomentIsAddedOnlyOnOkAndAMovedOneKeepsItsReadings) {
    {
        vcl::TDialogScript script;
        // A cancelled window must leave the two moments and the name column, three columns in all.
        AnswerMoment(script, 0, false);
        vcl::TInput::Click(page->btnAdd);
        EXPECT_EQ(page->SG1->ColCount(), 3);
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TDialogScript script;
        AnswerMoment(script, 16);
        vcl::TInput::Click(page->btnAdd);
        EXPECT_EQ(script.Problems(), "");
    }
    // Asserted rather than expected, because the next lines read column 3.
    ASSERT_EQ(page->SG1->ColCount(), 4);
    EXPECT_EQ(page->SG1->Cells(3, 0), "16:00:00");
    EXPECT_EQ(page->ColumnKeys.back(), "20240315 16:00:00");
    EXPECT_EQ(Stored().size(), 3u); // nothing written before a value
    // The new column exists only on the page until this value gives it its first reading.
    Type(3, 1, "37");
    page->CellEditor->DoExit();
    EXPECT_EQ(Stored().back(), "16:00:00 11 37");

    // the 08:00 readings moved to 09:00 by a double click on the header
    {
        vcl::TDialogScript script;
        AnswerMoment(script, 9);
        // The heading of the 08:00 column is at column 1, row 0; the click lands five pixels
        // inside its corner.
        const vcl::TRect r = page->SG1->CellRect(1, 0);
        vcl::TInput::DblClickAt(page->SG1, r.Left + 5, r.Top + 5);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(page->SG1->Cells(1, 0), "09:00:00");
    EXPECT_EQ(page->ColumnKeys.front(), "20240315 09:00:00");
    // Writing into the moved column shows that its key moved too: 95 must replace the pulse of 90
    // at 09:00. A stale key would bring back a reading at 08:00, and the list below has none.
    Type(1, 2, "95");
    page->CellEditor->DoExit();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"09:00:00 11 38.5", "09:00:00 12 95", "12:00:00 11 37.9",
                                                  "16:00:00 11 37"}));
}

TEST_F(MonitoringTest, ClearingEmptiesTheTableAndTheGrid) {
    {
        vcl::TDialogScript script;
        script.Answer("Вы хотите очисттить таблицу?", vcl::mrNo);
        vcl::TInput::Click(page->btnClear);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(page->SG1->ColCount(), 3);
    {
        vcl::TDialogScript script;
        script.Answer("Вы хотите очисттить таблицу?", vcl::mrYes);
        vcl::TInput::Click(page->btnClear);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(Stored().empty());
    // The indicator names stay because they come from the document's kind, not from its readings;
    // only the moment columns go.
    EXPECT_EQ(Grid(), (std::vector<std::vector<std::string>>{{""}, {"Температура"}, {"Пульс"}}));
    EXPECT_TRUE(page->ColumnKeys.empty());
    // the other document keeps its readings
    data::TClientDataSet ds;
    work->OpenQuery("select count(*) from dbo.HH_MONITOR_ALL where DOCUM_CODE=N'M-2'", "clMonitorOther", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 1);
}

TEST_F(MonitoringTest, TheChartAndItsCheckList) {
    vcl::TInput::Click(page->btnChart);
    EXPECT_EQ(page->Pages->ActivePage(), page->tsChart);
    chart::TChartSeries* temperature = page->CH1->Series(0);
    chart::TChartSeries* pulse = page->CH1->Series(1);
    ASSERT_EQ(temperature->Count(), 2);
    EXPECT_DOUBLE_EQ(temperature->Point(1).Y, 37.9);
    // X is the moment as a date number and Y the reading, so the points are spaced by real time
    // and not by column.
    EXPECT_DOUBLE_EQ(temperature->Point(0).X, rtl::EncodeDateTime(2024, 3, 15, 8, 0, 0, 0).Value());
    ASSERT_EQ(pulse->Count(), 1); // the empty cell is skipped
    EXPECT_EQ(temperature->LineWidth(), 3);
    EXPECT_TRUE(temperature->PointerVisible());
    vcl::TInput::Click(page->btnLegend);
    EXPECT_TRUE(page->rzCHPoks->Visible());
    // Item 1 of the list governs series 1, so unchecking it hides the pulse and leaves the
    // temperature alone.
    page->rzCHPoks->SetItemIndex(1);
    page->rzCHPoks->ToggleItem(1);
    EXPECT_FALSE(pulse->Visible());
    EXPECT_TRUE(temperature->Visible());
}

TEST(MonitoringNumbers, TheFirstCommaBecomesAPoint) {
    // Only the first comma is changed and nothing is validated: "1,2,3" becomes "1.2,3", and text
    // without a comma passes through as it is.
    struct Case {
        const char* text;
        const char* sql;
    } cases[] = {{"36,6", "36.6"}, {"1,2,3", "1.2,3"}, {"5", "5"}, {"-0,5", "-0.5"}};
    for (const Case& c : cases) EXPECT_EQ(Tfr_Monitoring::ToSqlNumber(c.text), c.sql) << c.text;
}

TEST_F(MonitoringTest, AKindWithoutIndicatorsCannotAddAMoment) {
    // No indicator is stored for kind NON, so reloading leaves just the heading row. The add
    // button must then answer with a message instead of the moment window.
    header.Edit();
    header.FieldByName("HH_DOC_CODE").SetAsString("NON");
    header.Post();
    page->LoadReadings();
    EXPECT_EQ(page->SG1->RowCount(), 1);
    vcl::TDialogScript script;
    script.Answer("Вначале укажите список показателей в настройках документа!", vcl::mrOk);
    vcl::TInput::Click(page->btnAdd);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
