// The month editor of a doctor's working time and its add-time frame against the application server
// in-process on the reference database.

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/reception/TOperator.h"
#include "common/schedule/Tfr_grafwork.h"
#include "common/schedule/Tfr_insTimeNewGW.h"
#include "common/tests/WorkingTimeFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "os/TLibrary.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using common::Tfr_grafwork;

// Both keys are written in upper case, so a key read back from the editor or a dataset goes
// through UpperCase before it is searched for one of them.
constexpr const char* kCatDay = "C0000000-0000-4000-8000-000000000001";   // "Дневная", default, clLime
constexpr const char* kCatNight = "C0000000-0000-4000-8000-000000000002"; // "Ночная", clBlue

// Doctor 5 in February 2026 (1 February is a Sunday): 08:00 - 14:00 on the 2nd (day category, worked as
// planned) and the 3rd (no category, actual time shorter), 20:00 - 08:00 on the 7th (a Saturday; night
// category, nothing entered); one interval of another doctor.
class MonthEditorTest : public common::testing::WorkingTimeTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // Doctor 5's planned time adds up to 6 + 6 + 12 = 24 hours and his actual time to 6 + 5 =
        // 11, the figures the sum checks expect. His three intervals have two distinct hour
        // ranges, so the grid gets two rows. A change to these rows shifts the counts, sums and
        // list positions expected in the tests below.
        Exec(std::string(R"(
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values
 ('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1),
 ('C0000000-0000-4000-8000-000000000002', N'Ночная', 'clBlue', 0);
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd, idCategorRSP) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260202 08:00', '20260202 14:00', '20260202 08:00', '20260202 14:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260203 08:00', '20260203 14:00', '20260203 09:00', '20260203 14:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260207 20:00', '20260208 08:00', NULL, NULL, 'C0000000-0000-4000-8000-000000000002'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 6, '20260202 08:00', '20260202 14:00', NULL, NULL, NULL);
)"));
        window = std::make_unique<vcl::TForm>(nullptr);
        editor = new Tfr_grafwork(window.get());
        editor->SetRemoteServer(&connection);
        editor->Operator->SetRemoteServer(&connection);
        editor->IdGlobalClinic = kClinicId;
        editor->IdDoctor = "5";
        // A mid-month date with a time of day: the editor has to derive the month's first and last
        // day from it, while the parity batch sends it on unchanged as '20260210 12:00'.
        editor->MonthDate = rtl::EncodeDateTime(2026, 2, 10, 12, 0, 0, 0);
        window->Show();
    }
    // Puts the cursor on the range's row and the day's column.
    void Focus(const std::string& range, int day) {
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on with
        // the cursor where it was.
        ASSERT_TRUE(editor->clSetkaRW->Locate("diapason_name", range));
        // Column 0 holds the range name, so the column index equals the day of the month; day 0
        // therefore selects the range column.
        editor->DBGridEh1->SetSelectedIndex(day);
    }
    // Calls the grid's key handler directly, so no window focus or message loop is involved. The
    // handler gets a local variable, and the caller's key value stays as it was.
    void Key(int key, vcl::TShiftState shift = {}) {
        int k = key;
        editor->DBGridEh1->OnKeyUp(editor->DBGridEh1, k, shift);
    }
    // Asks the editor's own colour handler for one cell, which moves the dataset's cursor to that
    // range. The background starts as fuchsia, a colour no check expects, so a handler that sets
    // nothing shows up as a mismatch. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    vcl::TColor CellColour(const std::string& range, int column, vcl::TColor* font = nullptr) {
        EXPECT_TRUE(editor->clSetkaRW->Locate("diapason_name", range));
        vcl::TColor bg = vcl::clFuchsia;
        vcl::TFont f;
        editor->GridGetCellParams(editor->DBGridEh1, &editor->DBGridEh1->Columns(column), f, bg, 0);
        if (font) *font = f.Color();
        return bg;
    }
    // Looks for a fragment in the statements recorded so far. Earlier ones stay in the list, so a
    // test clears commandTexts first when the text must come from its next action.
    bool SentText(const std::string& part) const {
        const auto& t = connection.proxy->commandTexts;
        return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }
};

TEST_F(MonthEditorTest, ColumnsFollowTheMonth) {
    struct Case {
        rtl::TDateTime month;
        int days;
        const char* label;
        const char* firstTitle;
    };
    // The dates fall inside, at the end and at the start of their months, since the day given must
    // not matter. The four lengths 28, 29 (leap year), 30 and 31 are all covered, and the first
    // title proves the weekday of the 1st.
    const std::vector<Case> cases = {
        {rtl::EncodeDate(2026, 2, 14), 28, "Февраль 2026", "1|Вс"},
        {rtl::EncodeDate(2028, 2, 29), 29, "Февраль 2028", "1|Вт"},
        {rtl::EncodeDate(2026, 4, 30), 30, "Апрель 2026", "1|Ср"},
        {rtl::EncodeDate(2026, 12, 1), 31, "Декабрь 2026", "1|Вт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same editor goes through all the months without any data loaded, so BuildColumns has
        // to replace the previous columns: leftovers from a 28-day month would break the next
        // count.
        editor->MonthDate = c.month;
        editor->BuildColumns();
        auto& grid = *editor->DBGridEh1;
        // One column more than there are days, because of the range column in front. That keeps
        // column d, field "f" + d and day d in step, on which Focus and CellColour depend.
        ASSERT_EQ(grid.ColumnCount(), c.days + 1);
        EXPECT_EQ(grid.Columns(0).FieldName(), "diapason_name");
        EXPECT_EQ(grid.Columns(0).TitleCaption(), "Время работы");
        EXPECT_EQ(grid.Columns(0).Width(), 150);
        EXPECT_EQ(grid.Columns(1).TitleCaption(), c.firstTitle);
        EXPECT_EQ(grid.Columns(c.days).FieldName(), "f" + std::to_string(c.days));
        EXPECT_EQ(grid.Columns(c.days).Width(), 27);
        EXPECT_EQ(grid.FrozenCols(), 1);
        EXPECT_EQ(editor->lbMonth->Caption(), c.label);
    }
}

TEST_F(MonthEditorTest, RefreshReadsTheMonthTheSumsAndOneSetOfCategories) {
    editor->RefreshData();
    ASSERT_TRUE(editor->clSetkaRW->Active());
    EXPECT_EQ(editor->clSetkaRW->RecordCount(), 2);
    // 6 + 6 hours by day and 12 across midnight from the 7th to the 8th; doctor 6's 6 hours stay
    // out.
    EXPECT_EQ(editor->clSumCHASOV->FieldByName("FFF").AsFloat(), 24.0);
    // 6 hours on the 2nd and 5 on the 3rd; the night with no actual time entered adds nothing.
    EXPECT_EQ(editor->clSumF_CHASOV->FieldByName("FFF").AsFloat(), 11.0);
    // The bounds are the first and last day of the month of MonthDate, 10 February, and the
    // doctor's id goes in as a bare number.
    EXPECT_TRUE(SentText("SELECT dbo.repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth('" + std::string(kClinicId) +
                         "',5,'20260201 00:00:00.000','20260228 23:59:56.999') as FFF"));
    editor->RefreshData(); // the buttons of the first refresh go
    ASSERT_EQ(editor->Categories.Count(), 2);
    // The panel's controls are counted separately from the Categories list: a button left over
    // from the first refresh would still sit on the panel though the list no longer knew it.
    int buttons = 0;
    for (int i = 0; i < editor->pnCategories->ControlCount(); ++i)
        if (dynamic_cast<vcl::TRadioButton*>(editor->pnCategories->Controls(i))) ++buttons;
    EXPECT_EQ(buttons, 2);
    auto* day = editor->Categories.Item(0).RadioButton;
    auto* night = editor->Categories.Item(1).RadioButton;
    EXPECT_EQ(day->Caption(), "Дневная");
    EXPECT_EQ(day->Top(), 20);
    // Buttons are stacked: each starts 7 pixels below the end of the one before, from a top margin
    // of 20.
    EXPECT_EQ(night->Top(), day->Height() + 7 + 20);
    EXPECT_EQ(night->Tag(), 2);
    EXPECT_EQ(night->Color(), vcl::clBlue);
    // No button has been clicked yet, so this is the preselected category, the one with isDef = 1.
    // Its key has a single hex letter, C, so the two spellings cover either case it may come back
    // in.
    EXPECT_EQ(editor->Categories.GetSelectedID().find("C0000000-0000-4000-8000-000000000001") != std::string::npos ||
                  editor->Categories.GetSelectedID().find("c0000000-0000-4000-8000-000000000001") != std::string::npos,
              true);
    night->SetChecked(true);
    EXPECT_NE(rtl::UpperCase(editor->Categories.GetSelectedID()).find(kCatNight), std::string::npos);
    // Checking the night button must already have unchecked the day button, otherwise the day key
    // would come back here instead of an empty string.
    night->SetChecked(false);
    EXPECT_EQ(editor->Categories.GetSelectedID(), "");
}

TEST_F(MonthEditorTest, CellsShowCategoryWeekendAndActualTimeStatus) {
    editor->RefreshData();
    vcl::TColor font = vcl::clBlack;
    // A set day takes its category's colour, and that wins over the weekend grey: Saturday the 7th
    // is grey in the day row but blue in the night row.
    EXPECT_EQ(CellColour("08:00 - 14:00", 2), vcl::clLime);                            // set, day category
    EXPECT_EQ(CellColour("08:00 - 14:00", 3), static_cast<vcl::TColor>(0x00EA777A)); // set, no category
    EXPECT_EQ(CellColour("08:00 - 14:00", 4), vcl::clWhite);                           // Wednesday, unset
    EXPECT_EQ(CellColour("08:00 - 14:00", 7), static_cast<vcl::TColor>(0x00A0A0A0)); // Saturday, unset
    EXPECT_EQ(CellColour("08:00 - 14:00", 1), static_cast<vcl::TColor>(0x00A0A0A0)); // Sunday, unset
    EXPECT_EQ(CellColour("20:00 - 08:00", 7), vcl::clBlue);                            // set Saturday
    EXPECT_EQ(CellColour("20:00 - 08:00", 0, &font), vcl::clTeal);
    EXPECT_EQ(font, vcl::clWhite);

    // the status strip along the top of each set day: 1 worked as planned, 2 fewer hours, 0 not entered
    editor->DBGridEh1->SetBounds(0, 30, 1200, 300);
    // The grid is wide enough to paint the whole month: 150 for the range column plus 28 * 27 =
    // 906 of 1200 pixels. Strips are recognised by size alone, 5 high and 25 wide, which is the
    // 27-pixel day column less 2.
    std::vector<std::pair<vcl::TColor, int>> strips;
    for (const auto& op : editor->DBGridEh1->PaintToOps())
        if (op.Kind == vcl::TDrawKind::FillRect && op.Rect.Bottom - op.Rect.Top == 5 && op.Rect.Right - op.Rect.Left == 25)
            strips.emplace_back(op.BrushColor, op.Rect.Left);
    ASSERT_EQ(strips.size(), 3u);
    // Sorting by the left edge gives day order 2, 3, 7 whatever row a strip is in, so the statuses
    // can be compared by position.
    std::sort(strips.begin(), strips.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(strips[0].first, common::WorkStatusColor(1));
    EXPECT_EQ(strips[1].first, common::WorkStatusColor(2));
    EXPECT_EQ(strips[2].first, common::WorkStatusColor(0));
}

TEST_F(MonthEditorTest, KeysToggleDaysThroughTheDatabase) {
    editor->RefreshData();
    Focus("08:00 - 14:00", 4); // Wednesday the 4th, not set
    Key(vcl::VK_SPACE, vcl::ssCtrl); // only a set day
    EXPECT_EQ(Intervals().size(), 3u);
    connection.proxy->commandTexts.clear();
    Key(vcl::VK_SPACE);
    // The date is built from the edited month and the cursor's column: column 4 of February 2026
    // gives '20260204'. The range goes in as its displayed text, so the database has to take the
    // hours from that label.
    EXPECT_TRUE(SentText("EXEC dbo.repl_pr_mkrtu_changeDataGRW @idglobal_clinic,5,'08:00 - 14:00','20260204',"
                         "@idCategorRSP;"));
    // The intervals come sorted by start: the new one on the 4th falls between the 3rd and the
    // 7th, at index 2.
    EXPECT_EQ(Intervals()[2], "20260204 08:00-20260204 14:00");
    EXPECT_TRUE(editor->clSetkaRW->FieldByName("f4").AsBoolean()); // reloaded, still on the row
    Key(vcl::VK_SPACE, vcl::ssCtrl); // now set: cleared
    EXPECT_EQ(Intervals().size(), 3u);
    // Three intervals are left at this point, as the 4th was set and cleared again. Enter sets a
    // day just as Space does and makes it four, the count that must hold to the end of the test.
    Focus("20:00 - 08:00", 14);
    Key(vcl::VK_RETURN);
    EXPECT_EQ(Intervals().back(), "20260214 20:00-20260215 08:00"); // the night range ends the next day
    // without a category the database refuses the empty key: the error is offered, nothing changes
    for (int i = 0; i < editor->Categories.Count(); ++i) editor->Categories.Item(i).RadioButton->SetChecked(false);
    vcl::TDialogScript script;
    script.Answer(vcl::mrNo);
    Focus("08:00 - 14:00", 10);
    Key(vcl::VK_SPACE);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Texts()[0].find("Ошибка выполнения запроса"), std::string::npos);
    EXPECT_TRUE(SentText("set @idCategorRSP='';"));
    EXPECT_EQ(Intervals().size(), 4u);
    // the range column takes no toggle
    Focus("08:00 - 14:00", 0);
    Key(vcl::VK_SPACE);
    EXPECT_EQ(Intervals().size(), 4u);
}

TEST_F(MonthEditorTest, ClearingARangeOrTheMonthAsksFirst) {
    editor->RefreshData();
    // The day column does not limit the deletion: with the cursor on the 2nd, the whole 08:00 -
    // 14:00 row goes, including the 3rd.
    Focus("08:00 - 14:00", 2);
    {
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить указанный диапазон?", vcl::mrNo);
        editor->miClearRange->Click();
        EXPECT_EQ(Intervals().size(), 3u);
    }
    {
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить указанный диапазон?", vcl::mrYes);
        editor->miClearRange->Click();
        EXPECT_EQ(Intervals(), (std::vector<std::string>{"20260207 20:00-20260208 08:00"}));
        EXPECT_EQ(editor->clSetkaRW->RecordCount(), 1);
    }
    {
        vcl::TDialogScript script;
        script.Answer("Вы действительно хотите удалить все диапазоны?", vcl::mrYes);
        editor->miClearAll->Click();
        EXPECT_TRUE(Intervals().empty());
        // Doctor 6's interval has the same hours and day as one in the range deleted above, so
        // this proves for both deletions that they are bound to the doctor.
        EXPECT_EQ(Intervals(6).size(), 1u); // another doctor keeps his time
        EXPECT_EQ(editor->clSumCHASOV->FieldByName("FFF").AsFloat(), 0.0);
    }
}

// The add-time panel: created once, a new frame per opening, released after the panel closed.
class AddTimeTest : public MonthEditorTest {
protected:
    // Reloads the month and opens the panel with the Insert key, as a user would. The frame
    // belongs to the editor and is gone after a successful save, so a test must call Open again
    // for a new one.
    common::Tfr_insTimeNewGW* Open() {
        editor->RefreshData();
        Key(vcl::VK_INSERT);
        auto* frame = editor->AddTimeFrame();
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    static void Times(common::Tfr_insTimeNewGW& f, int h1, int m1, int h2, int m2) {
        // 30 December 1899 is day zero of TDateTime, so the value is a pure time of day; the date
        // comes from the frame's other fields.
        f.teBegin->SetTime(rtl::EncodeDateTime(1899, 12, 30, h1, m1, 0, 0));
        f.teEnd->SetTime(rtl::EncodeDateTime(1899, 12, 30, h2, m2, 0, 0));
    }
};

TEST_F(AddTimeTest, OneDateWithTheNextDayQuestion) {
    auto* frame = Open();
    auto* panel = editor->AddTimePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panelEditTime1");
    EXPECT_EQ(panel->Caption(), "Добавить время работы");
    EXPECT_TRUE(panel->Visible());
    // While the panel is open the editor is disabled, and it must be enabled again on closing.
    EXPECT_FALSE(editor->Enabled());
    EXPECT_TRUE(frame->rbWeekDays->Checked());
    EXPECT_FALSE(frame->deDate->Enabled());
    EXPECT_NE(rtl::UpperCase(frame->clEditSet->FieldByName("idCategorRsp").AsString()).find(kCatDay), std::string::npos);
    EXPECT_EQ(frame->clCategories->RecordCount(), 2);
    frame->rbDate->Click();
    EXPECT_TRUE(frame->deDate->Enabled());
    EXPECT_FALSE(frame->gbWeekDays->Enabled());
    frame->deDate->SetDate(rtl::EncodeDate(2026, 2, 20));
    // Equal times are the edge case: they do not mean an empty interval but one ending at the same
    // hour on the next day, which is why the question appears.
    Times(*frame, 10, 0, 10, 0);
    {
        vcl::TDialogScript script;
        script.Answer("Внимание! Время окончание переходит на следующие сутки!!! Продолжить?", vcl::mrNo);
        frame->btnSave->Click();
        EXPECT_EQ(Intervals().size(), 3u);
        EXPECT_EQ(editor->AddTimeFrame(), frame); // still open
    }
    vcl::TDialogScript script;
    script.Answer("Внимание! Время окончание переходит на следующие сутки!!! Продолжить?", vcl::mrYes);
    connection.proxy->commandTexts.clear();
    frame->btnSave->Click();
    EXPECT_TRUE(SentText("set @DTBeg='20260220 10:00:00.000';\r\nset @DTEnd='20260221 10:00:00.000';"));
    EXPECT_TRUE(SentText("exec dbo.repl_pr_ins_NewDayInGRafikWork @idglobal_Clinic,@IDDoctor, @DTBeg,@DTEnd,"
                         "@KindPriema,@id_kategors, @id_CategorRSP;"));
    EXPECT_EQ(Intervals().back(), "20260220 10:00-20260221 10:00"); // 24 hours
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(editor->Enabled());
    // The editor drops its pointer as soon as the save is done, but the object itself lives until
    // the messages are processed, because its own button handler is still running.
    EXPECT_EQ(editor->AddTimeFrame(), nullptr);
    EXPECT_EQ(editor->clSetkaRW->RecordCount(), 3); // reloaded with the new range
    os::EventLoop::Main().ProcessMessages(); // the frame is released after the closing handler
    EXPECT_EQ(panel->Form()->FindComponent("fr_insTimeNewGW"), nullptr);

    auto* second = Open(); // the same panel, a new frame
    EXPECT_EQ(editor->AddTimePanel(), panel);
    EXPECT_NE(second, nullptr);
}

TEST_F(AddTimeTest, ParityAndWeekdayBatchesAndAMissingCategory) {
    auto* frame = Open();
    // With no category the save stops before the database: the field turns red, nothing is added
    // and the frame stays open with the times entered, which the next save uses.
    frame->SetCategory("");
    Times(*frame, 9, 0, 13, 0);
    frame->btnSave->Click();
    EXPECT_EQ(frame->lcCategory->Color(), vcl::clRed);
    EXPECT_EQ(Intervals().size(), 3u);
    EXPECT_EQ(editor->AddTimeFrame(), frame);

    frame->SetCategory(kCatNight);
    frame->rbOdd->Click();
    frame->btnSave->Click();
    EXPECT_TRUE(SentText("set @MESDATA='20260210 12:00';\r\nset @CHETNOST=1;\r\n"));
    auto all = Intervals();
    // The leading space and trailing dash match start times only. The 3rd counts too, although
    // 09:00 - 13:00 lies within its existing 08:00 - 14:00: overlapping intervals are accepted.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto& s) { return s.find(" 09:00-") != std::string::npos; }),
              14); // 1, 3, .. 27
    EXPECT_EQ(all[0], "20260201 09:00-20260201 13:00");

    frame = Open();
    // A new frame starts in weekday mode, so the day boxes work without choosing a mode first.
    Times(*frame, 15, 0, 18, 30);
    frame->cbDays[0]->SetChecked(true); // Mondays
    frame->cbDays[6]->SetChecked(true); // Sundays
    connection.proxy->commandTexts.clear();
    frame->btnSave->Click();
    EXPECT_TRUE(SentText("set @is_D1=1;\r\nset @is_D2=0;\r\nset @is_D3=0;\r\nset @is_D4=0;\r\nset @is_D5=0;\r\n"
                         "set @is_D6=0;\r\nset @is_D7=1;\r\n"));
    all = Intervals();
    // Four Mondays (2, 9, 16, 23) and four Sundays (1, 8, 15, 22) in February 2026.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto& s) { return s.find(" 15:00-") != std::string::npos; }),
              8);
}

TEST_F(AddTimeTest, F3OpensTheCategoryBookOfTheOutsideLibrary) {
    auto lib = os::TLibrary::Load("refbooks");
    auto clear = lib->Function<void (*)()>("RefbooksClear");
    auto calls = lib->Function<const char* (*)()>("RefbooksCalls");
    clear();
    // The 42 expected in the recorded call comes from this row, found through the login "admin"
    // that the operator is given below.
    Exec("insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, avlog, NameDoc) values (newid(), '" +
         std::string(kClinicId) + "', 42, 'admin', N'Админ');");
    editor->Operator->Login = "admin";
    auto* frame = Open();
    vcl::TDialogScript script;
    std::string caption;
    // Runs while the book's form is shown modally; setting the modal result ends that loop,
    // without which the key handler would not return.
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        form.SetModalResult(vcl::mrCancel);
    });
    int f3 = vcl::VK_F3;
    frame->lcCategory->OnKeyUp(frame->lcCategory, f3, {});
    // Each call is recorded as one line, so comparing the whole text also proves that the book was
    // opened exactly once.
    EXPECT_EQ(std::string(calls()), "LoadSpravN_User|cfg_CategorRSP|0|42|1\n");
    EXPECT_EQ(caption, "cfg_CategorRSP"); // the stand-in's editor of the book's table
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
