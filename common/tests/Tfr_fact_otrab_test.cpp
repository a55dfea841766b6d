// The actually worked time of a planned interval against the application server in-process on the
// reference database: the planned interval and its row, saving, the refusal, a failed update, clearing,
// and the window the month editor opens on a double click.

#include "common/schedule/Tfr_fact_otrab.h"
#include "common/schedule/Tfr_grafwork.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::Tfr_fact_otrab;

// Must stay equal to the clinic id written out in the fixture's insert; otherwise the frame would
// find no rows.
constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, 0, 0);
}

// Doctor 5 in February 2026: 08:00 - 14:00 on the 2nd (worked 08:00 - 14:00) and on the 3rd (worked
// 09:00 - 14:00), 20:00 - 08:00 on the 7th (nothing entered); doctor 6 has the same range on the 7th.
class ActualTimeTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_fact_otrab* frame = nullptr;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        // The last digits of each row id follow the day of the month, and 17 marks the other
        // doctor's row on the 7th. That row has the same clinic and interval, so it reveals a load
        // or save that ignores the doctor.
        Exec(R"(
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, fact_DTBeg, fact_DTEnd) values
 ('A0000000-0000-4000-8000-000000000002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260202 08:00', '20260202 14:00', '20260202 08:00', '20260202 14:00'),
 ('A0000000-0000-4000-8000-000000000003', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260203 08:00', '20260203 14:00', '20260203 09:00', '20260203 14:00'),
 ('A0000000-0000-4000-8000-000000000007', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260207 20:00', '20260208 08:00', NULL, NULL),
 ('A0000000-0000-4000-8000-000000000017', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 6, '20260207 20:00', '20260208 08:00', NULL, NULL);
)");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_fact_otrab(form.get());
        frame->SetRemoteServer(&connection);
        frame->IdDoctor = 5;
        frame->IdGlobalClinic = kClinicId;
        // Drops anything recorded while the frame was set up, so a test can read an empty list as
        // proof that loading sent nothing.
        connection.proxy->commandTexts.clear();
    }
    // Scripted dialogs are checked first, then the form and its frame go and pending messages are
    // run, all before the base fixture takes down what they use.
    void TearDown() override {
        EXPECT_EQ(dialogs.Problems(), "");
        form.reset();
        os::EventLoop::Main().ProcessMessages();
        ExecutorTest::TearDown();
    }
    // The day, interval and schedule flag must be in place before LoadData, which works from them.
    // The interval is text such as "20:00 - 08:00", and an end earlier than its begin means the
    // next day.
    void Open(rtl::TDateTime day, const std::string& range, bool isSet = true) {
        frame->DayDate = day;
        frame->Interval = range;
        frame->HasSchedule = isSet;
        frame->LoadData();
    }
    // The stored actual times of a row, "hh:nn-hh:nn" ("null" for none).
    std::string Stored(const char* idr) {
        data::TClientDataSet ds;
        // Reads the row with a separate query, so it shows what the database holds and not what is
        // pending in the frame.
        work->OpenQuery(std::string("select fact_DTBeg, fact_DTEnd from repl_AAV_LISTGWORK where idr='") + idr + "'",
                        "clCheckFact", ds);
        const auto text = [&](const char* f) {
            auto& field = ds.FieldByName(f);
            // The day of the month comes before the time, which makes a night visible as such: "07
            // 20:30-08 07:45".
            return field.IsNull() ? std::string("null") : rtl::FormatDateTime("dd hh:nn", field.AsDateTime());
        };
        return text("fact_DTBeg") + "-" + text("fact_DTEnd");
    }
    // Reads the frame's own dataset, so unlike Stored it also shows values that were proposed or
    // typed but not saved.
    std::string Proposed() {
        auto& ds = *frame->clEditMyDataDT;
        return rtl::FormatDateTime("dd hh:nn", ds.FieldByName("fact_DTBeg").AsDateTime()) + "-" +
               rtl::FormatDateTime("dd hh:nn", ds.FieldByName("fact_DTEnd").AsDateTime());
    }
    // Leaves the dataset in edit state without posting, as typing into the fields would; it is up
    // to the button pressed next to write or drop the values.
    void Enter(rtl::TDateTime begin, rtl::TDateTime end) {
        auto& ds = *frame->clEditMyDataDT;
        ds.Edit();
        ds.FieldByName("fact_DTBeg").SetAsDateTime(begin);
        ds.FieldByName("fact_DTEnd").SetAsDateTime(end);
    }
};

TEST_F(ActualTimeTest, LoadsThePlannedIntervalAndItsRow) {
    EXPECT_EQ(form->Caption(), "Фактически отработанное время");
    struct Case {
        const char* name;
        rtl::TDateTime day;
        const char* range;
        const char* planned;
        const char* proposed;
        const char* idr;
    };
    // The second case tells plan and fact apart: the caption keeps the planned 08:00, while the
    // fields show the stored 09:00. The third has nothing stored, so the fields take the plan,
    // with the end on the 8th.
    const std::vector<Case> cases = {
        {"worked as planned", At(2026, 2, 2), "08:00 - 14:00", "c 02.02.2026 08:00 по 02.02.2026 14:00:00",
         "02 08:00-02 14:00", "A0000000-0000-4000-8000-000000000002"},
        {"entered times shown", At(2026, 2, 3), "08:00 - 14:00", "c 03.02.2026 08:00 по 03.02.2026 14:00:00",
         "03 09:00-03 14:00", "A0000000-0000-4000-8000-000000000003"},
        {"night range ends the next day, none entered: the plan proposed", At(2026, 2, 7), "20:00 - 08:00",
         "c 07.02.2026 20:00 по 08.02.2026 08:00:00", "07 20:00-08 08:00", "A0000000-0000-4000-8000-000000000007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection.proxy->commandTexts.clear();
        Open(c.day, c.range);
        EXPECT_EQ(frame->lbPlanned->Caption(), c.planned);
        EXPECT_TRUE(frame->btnSave->Enabled());
        ASSERT_EQ(frame->clEditMyDataDT->RecordCount(), 1);
        // Compared as an upper-case substring, so neither letter case nor braces around the id
        // matter.
        EXPECT_EQ(rtl::UpperCase(frame->clEditMyDataDT->FieldByName("idr").AsString()).find(c.idr) != std::string::npos,
                  true);
        EXPECT_EQ(Proposed(), c.proposed);
    }
    // the last statement, as sent
    ASSERT_FALSE(connection.proxy->commandTexts.empty());
    // Left from the last case, the night of the 7th: the end is already moved to 8 February, and
    // the doctor is part of the condition.
    EXPECT_EQ(connection.proxy->commandTexts.back(),
              "  select top 1 * from repl_AAV_LISTGWORK   where  idglobal_Clinic='" + std::string(kClinicId) +
                  "'  and IDDoctor=5 AND   DTBeg='20260207 20:00:00' AND   DTEnd='20260208 08:00:00'");
    // proposing writes nothing
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000007"), "null-null");
}

TEST_F(ActualTimeTest, ADayWithoutScheduleCannotBeSaved) {
    Open(At(2026, 2, 4), "08:00 - 14:00", false);
    EXPECT_EQ(frame->lbPlanned->Caption(), "Время работы в графике не установлено!");
    EXPECT_FALSE(frame->btnSave->Enabled());
    // Without a schedule there is no interval to look up, so no statement may reach the server.
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(ActualTimeTest, SavingWritesTheRowOrRefuses) {
    Open(At(2026, 2, 7), "20:00 - 08:00");
    // an actual begin equal to the planned end is refused, nothing written, the window stays
    Enter(At(2026, 2, 8, 8), At(2026, 2, 8, 9));
    // The entered begin is 08:00 on the 8th, exactly the planned end; the refusal includes
    // equality, not only a later begin.
    dialogs.Answer("Дата фактического начала работы не может быть больше или равной дате окончания на графике",
                   vcl::mrOk);
    frame->btnSave->Click();
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000007"), "null-null");
    // No modal result means the window would stay open, so the user can correct the time, as the
    // next step does.
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    // a sound time is written through the table's update procedure and closes with OK
    Enter(At(2026, 2, 7, 20, 30), At(2026, 2, 8, 7, 45));
    frame->btnSave->Click();
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000007"), "07 20:30-08 07:45");
    // Doctor 6 has the same planned interval, so an update keyed on clinic and times alone would
    // have changed this row as well.
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000017"), "null-null"); // the other doctor's row
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
}

TEST_F(ActualTimeTest, AFailedUpdateIsShownAndTheWindowStaysOpen) {
    Open(At(2026, 2, 7), "20:00 - 08:00");
    // The row is already loaded, so removing the update procedure makes only the save fail.
    Exec("drop procedure dbo.pr_cl_tab_upd_repl_AAV_LISTGWORK");
    Enter(At(2026, 2, 7, 21), At(2026, 2, 8, 7));
    dialogs.SetAcceptPlainMessages(true);
    // Answering No skips the error text. Other messages may appear as well, which is why the
    // question is searched for among all the texts and not expected at a fixed place.
    dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    frame->btnSave->Click();
    const auto texts = dialogs.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ошибка выполнения запроса. Показать текст ошибки?"), texts.end());
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000007"), "null-null");
    // the entered times are still there
    EXPECT_EQ(Proposed(), "07 21:00-08 07:00");
}

TEST_F(ActualTimeTest, ClearingAndCancelling) {
    Open(At(2026, 2, 3), "08:00 - 14:00");
    dialogs.Answer("Вы действительно хотите очистить фактическое время работы?", vcl::mrNo);
    // Declined, the button must leave both the stored times and the modal result as they were.
    frame->btnClear->Click();
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000003"), "03 09:00-03 14:00");
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    dialogs.Answer("Вы действительно хотите очистить фактическое время работы?", vcl::mrYes);
    frame->btnClear->Click();
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000003"), "null-null");
    // Clearing touches only the loaded row; the same doctor's times on the 2nd remain.
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000002"), "02 08:00-02 14:00");
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    // The form is reused, so the OK from clearing is reset; otherwise it could be taken for the
    // outcome of the next step.
    form->SetModalResult(vcl::mrNone);
    Open(At(2026, 2, 2), "08:00 - 14:00");
    Enter(At(2026, 2, 2, 9), At(2026, 2, 2, 13));
    // Times of 09:00 to 13:00 are pending at this point; Cancel must close without writing them.
    frame->btnCancel->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000002"), "02 08:00-02 14:00");
}

TEST_F(ActualTimeTest, TheMonthEditorOpensItOnADoubleClick) {
    vcl::TForm window(nullptr);
    auto* editor = new common::Tfr_grafwork(&window);
    editor->SetRemoteServer(&connection);
    editor->IdGlobalClinic = kClinicId;
    editor->IdDoctor = "5";
    // Selects the month only. The day of the opened window comes from the grid column, so the 10th
    // here does not show up in it.
    editor->MonthDate = At(2026, 2, 10);
    window.Show();
    editor->RefreshData();
    // The interval comes from the current row and the day from the selected column: this row with
    // column 7 gives the night of 7 February.
    ASSERT_TRUE(editor->clSetkaRW->Locate("diapason_name", "20:00 - 08:00"));
    editor->DBGridEh1->SetSelectedIndex(7);
    // Must be registered before the double click, because the window is modal and the callback is
    // the only chance to act in it while it is open.
    dialogs.OnModal("frmFactOtrab", [&](vcl::TCustomForm& opened) {
        EXPECT_EQ(opened.BorderStyle(), vcl::bsToolWindow);
        EXPECT_EQ(opened.Position(), vcl::poMainFormCenter);
        auto* fact = dynamic_cast<Tfr_fact_otrab*>(opened.FindComponent("fr_fact_otrab"));
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(fact->IdDoctor, 5);
        EXPECT_TRUE(fact->HasSchedule);
        EXPECT_EQ(fact->lbPlanned->Caption(), "c 07.02.2026 20:00 по 08.02.2026 08:00:00");
        auto& ds = *fact->clEditMyDataDT;
        ds.Edit();
        ds.FieldByName("fact_DTBeg").SetAsDateTime(At(2026, 2, 7, 20));
        ds.FieldByName("fact_DTEnd").SetAsDateTime(At(2026, 2, 8, 6));
        // Saving also ends the modal window, which lets GridDblClick return.
        fact->btnSave->Click();
    });
    // Taken before the window opens. The night has no actual times yet, so saving 20:00 to 06:00
    // must raise the sum by exactly 10 hours, provided the editor reloads it on return.
    const double before = editor->clSumF_CHASOV->FieldByName("FFF").AsFloat();
    editor->GridDblClick(editor->DBGridEh1);
    EXPECT_EQ(Stored("A0000000-0000-4000-8000-000000000007"), "07 20:00-08 06:00");
    // the editor reloaded its actual hours
    EXPECT_EQ(editor->clSumF_CHASOV->FieldByName("FFF").AsFloat(), before + 10.0);
}

} // namespace
