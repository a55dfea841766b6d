// The copy wizard of working-time ranges, opened from the month editor, against the application server
// in-process on the reference database; the modal window is driven by the dialog script.

#include "common/schedule/Tfr_grafwork.h"
#include "common/schedule/Tfr_master_copy_diapasons.h"
#include "common/tests/WorkingTimeFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using common::Tfr_grafwork;
using common::Tfr_master_copy_diapasons;
using common::testing::WorkingTimeTest;

// The last digit repeats the doctor's IDDoctor. Copies to several targets name the target by this
// key, whereas a copy to the edited doctor names him by the number 5.
constexpr const char* kLogin7 = "D0000000-0000-4000-8000-000000000007";
constexpr const char* kLogin8 = "D0000000-0000-4000-8000-000000000008";
constexpr const char* kLogin9 = "D0000000-0000-4000-8000-000000000009";

// Employees of the clinic by name: Андреев (5, the edited doctor), Борисова (7), Волков (8), Голубев (9).
// Борисова works 09:00 - 15:00 on 1, 19 and 20 January 2026 (the 1st in the day category) and has a night
// 20:00 - 08:00 on 31 January; Андреев works 08:00 - 14:00 on 2 and 27 February.
class CopyWizardTest : public WorkingTimeTest {
protected:
    void SetUp() override {
        WorkingTimeTest::SetUp();
        // ID and IDDoctor differ on purpose of the checks, 105 against 5, so a query that mixed
        // them up would find nobody. Only the range of 1 January carries a category, which gives
        // the preview one cell with a colour of its own, and the night of the 31st ends in the
        // next month.
        OpenEditor(R"(
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values
 ('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1);
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, NameDoc, id_mklog_global) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 105, 5, N'Андреев', 'D0000000-0000-4000-8000-000000000005'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 107, 7, N'Борисова', 'D0000000-0000-4000-8000-000000000007'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 108, 8, N'Волков', 'D0000000-0000-4000-8000-000000000008'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 109, 9, N'Голубев', 'D0000000-0000-4000-8000-000000000009');
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260101 09:00', '20260101 15:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260119 09:00', '20260119 15:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260120 09:00', '20260120 15:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260131 20:00', '20260201 08:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260202 08:00', '20260202 14:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260227 08:00', '20260227 14:00', NULL);
)");
    }
    // Opens the wizard from the editor's menu and hands it to the steps; the window is closed after them.
    std::string RunWizard(vcl::TDialogScript& script, const std::function<void(Tfr_master_copy_diapasons&)>& steps) {
        std::string caption;
        // The handler has to be registered before the click below, which does not return until the
        // modal window is closed.
        script.OnModal("frmMasterCopyDiapasons", [&](vcl::TCustomForm& form) {
            caption = form.Caption();
            auto* wizard = dynamic_cast<Tfr_master_copy_diapasons*>(form.FindComponent("fr_master_copy_diapasons"));
            // An ASSERT here would leave the handler before the modal result is set, and the
            // window would stay open. One that fails inside steps returns only from that lambda,
            // so the window is still closed.
            EXPECT_NE(wizard, nullptr);
            if (wizard) steps(*wizard);
            // Cancelling undoes nothing: the copy is carried out by btnApply while the window is
            // open, and the tests find its rows afterwards.
            form.SetModalResult(vcl::mrCancel);
        });
        // By the time this returns the window has closed and the editor has reloaded, so tests may
        // look at the editor straight after RunWizard.
        editor->miCopyWizard->Click();
        return caption;
    }
    static int IndexOf(const rtl::TStringList& items, const std::string& text) {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i] == text) return i;
        // Callers that go on to select by the index check it with ASSERT_GE first or rely on a
        // seeded name.
        return -1;
    }
    static int ErrorQuestions(const vcl::TDialogScript& script) {
        const auto texts = script.Texts();
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("Ошибка выполнения запроса") != std::string::npos;
        }));
    }
    int CopyBatches(const char* procedure) const {
        // Counts commands that contain the text, one each however often it occurs in them. The
        // search respects case, and the list keeps growing over a test, so a second count needs it
        // cleared first.
        const auto& t = connection.proxy->commandTexts;
        return static_cast<int>(
            std::count_if(t.begin(), t.end(), [&](const std::string& s) { return s.find(procedure) != std::string::npos; }));
    }
};

TEST_F(CopyWizardTest, EachStepShowsTheFrameOfTheModeReadAtThatStep) {
    struct Move {
        bool next;    // else back
        bool targets; // the mode button selected before the move
        int step;
        int stepCount;
        const char* frame;
    };
    // One continuous walk: each row starts at the step where the row before it ended. The first
    // and last steps share their frame between the modes, while steps 2 and 3 have a v2 frame for
    // targets. The last row goes back from step 4 of the target mode with the source button
    // selected and must land on fr_master_win02, not on its v2 twin, so the mode is read at the
    // move and not remembered from the way forward.
    const std::vector<Move> moves = {
        {true, false, 2, 4, "fr_master_win01"},    {true, false, 3, 4, "fr_master_win02"},
        {true, false, 4, 4, "fr_master_win03"},    {true, false, 4, 4, "fr_master_win03"}, // no step 5
        {false, false, 3, 4, "fr_master_win02"},   {false, false, 2, 4, "fr_master_win01"},
        {false, false, 1, 4, "fr_master_win00"},   {false, false, 1, 4, "fr_master_win00"}, // no step 0
        {true, true, 2, 4, "fr_master_win01v2"},   {true, true, 3, 4, "fr_master_win02v2"},
        {true, true, 4, 4, "fr_master_win03"},     {false, false, 3, 4, "fr_master_win02"}, // switched back
    };
    vcl::TDialogScript script;
    const std::string caption = RunWizard(script, [&](Tfr_master_copy_diapasons& w) {
        EXPECT_EQ(w.Step, 1);
        // Three before the first move; the rows of the table expect four from then on.
        EXPECT_EQ(w.StepCount, 3);
        EXPECT_EQ(w.Mode, 1);
        EXPECT_TRUE(w.win00->Visible());
        EXPECT_TRUE(w.win00->rbSource->Checked());
        // Without a selection the preview at step 3 would send an empty key and raise an error
        // question, for which this script holds no answer.
        w.win01->lcUser->SelectItem(IndexOf(w.win01->lcUser->Items(), "Волков")); // the preview has a source
        for (const auto& m : moves) {
            SCOPED_TRACE(std::string(m.frame) + " at step " + std::to_string(m.step));
            (m.targets ? w.win00->rbTargets : w.win00->rbSource)->SetChecked(true);
            (m.next ? w.btnNext : w.btnBack)->Click();
            EXPECT_EQ(w.Step, m.step);
            EXPECT_EQ(w.StepCount, m.stepCount);
            EXPECT_EQ(w.Mode, m.targets ? 2 : 1);
            EXPECT_EQ(w.win03->Mode, w.Mode);
            int visible = 0;
            // The casts give the braced list a single element type, which the loop needs. Counting
            // the visible frames as well as checking the name catches a frame left showing beneath
            // the new one.
            for (auto* f : {static_cast<vcl::TFrame*>(w.win00), static_cast<vcl::TFrame*>(w.win01),
                            static_cast<vcl::TFrame*>(w.win01v2), static_cast<vcl::TFrame*>(w.win02),
                            static_cast<vcl::TFrame*>(w.win02v2), static_cast<vcl::TFrame*>(w.win03)})
                if (f->Visible()) {
                    ++visible;
                    EXPECT_EQ(f->Name(), m.frame);
                }
            EXPECT_EQ(visible, 1);
        }
    });
    EXPECT_EQ(caption, "Мастер копирования диапазонов");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CopyWizardTest, SourceModeShowsThePreviewAndCopiesTheMonthFromTheChosenDate) {
    vcl::TDialogScript script;
    RunWizard(script, [&](Tfr_master_copy_diapasons& w) {
        // the opener's choices: the edited doctor and month
        EXPECT_EQ(w.Choices->FieldByName("tag_id_user").AsString(), "5");
        EXPECT_EQ(w.Choices->FieldByName("tag_idglobal_clinic").AsString(), kClinicId);
        EXPECT_EQ(w.Choices->FieldByName("tag_dt").AsDateTime(), rtl::EncodeDate(2026, 2, 1));
        EXPECT_EQ(w.win03->SourceMonth, rtl::EncodeDate(2026, 2, 1));
        // both branches' employee lists, by name
        EXPECT_EQ(w.win01v2->clbUsers->Items().Count(), 4);
        EXPECT_EQ(w.win01v2->clbUsers->Items()[1], "Борисова");
        w.btnNext->Click();
        auto& users = w.win01->lcUser->Items();
        auto& months = w.win01->lcMonth->Items();
        // Ends the steps if the name is missing, since IndexOf would then hand -1 to SelectItem.
        ASSERT_GE(IndexOf(users, "Борисова"), 0);
        ASSERT_GE(IndexOf(months, "Январь 2026"), 0);
        w.win01->lcUser->SelectItem(IndexOf(users, "Борисова"));
        w.win01->lcMonth->SelectItem(IndexOf(months, "Январь 2026"));
        w.btnNext->Click();

        // the preview: January's columns, Борисова's two ranges painted as the month editor paints
        auto& grid = *w.win02->Grid;
        EXPECT_NE(rtl::UpperCase(grid._CurrentUserID).find(kLogin7), std::string::npos);
        // One frozen column for the range's name and 31 for the days of January, so a column's
        // index is the day of the month.
        ASSERT_EQ(grid.ColumnCount(), 32);
        EXPECT_EQ(grid.Columns(1).TitleCaption(), "1|Чт");
        EXPECT_EQ(grid.FrozenCols(), 1);
        ASSERT_TRUE(grid.clwsderfsaq->Active());
        // A row stands for a range of hours, not for a day: the three days of 09:00 - 15:00 share
        // one row and the night 20:00 - 08:00 is the other.
        EXPECT_EQ(grid.clwsderfsaq->RecordCount(), 2);
        // The handler called below colours cells of the current row, so the row is chosen first.
        ASSERT_TRUE(grid.clwsderfsaq->Locate("diapason_name", "09:00 - 15:00"));
        vcl::TFont font;
        // Fuchsia is none of the expected colours, so a handler that left the background untouched
        // would fail all three checks.
        vcl::TColor set = vcl::clFuchsia, unset = vcl::clFuchsia, weekend = vcl::clFuchsia;
        grid.OnGetCellParams(&grid, &grid.Columns(1), font, set, 0);
        grid.OnGetCellParams(&grid, &grid.Columns(2), font, unset, 0);   // Friday the 2nd
        grid.OnGetCellParams(&grid, &grid.Columns(3), font, weekend, 0); // Saturday the 3rd
        // The 1st takes the colour stored with its category; the 2nd has no range and stays white,
        // and the 3rd is just as empty but takes the weekend colour.
        EXPECT_EQ(set, vcl::clLime);
        EXPECT_EQ(unset, vcl::clWhite);
        EXPECT_EQ(weekend, static_cast<vcl::TColor>(0x00A0A0A0));

        w.btnNext->Click();
        w.win03->deTag->EditValue(rtl::EncodeDate(2026, 2, 10));
        w.win03->btnApply->Click();
        // The button goes grey once the copy has run, so a second click cannot send it again.
        EXPECT_FALSE(w.win03->btnApply->Enabled());
    });
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(CopyBatches("exec dbo.prsys_raspis_CopyDoctorGraficToCurrent @dt_tag,@id_TagDoctor,@idglobal_clinic, "
                          "@source_id_global_login,@source_dt;"),
              1);
    // The target date is the day typed in, the source date the first day of the month chosen. Both
    // are written as yyyymmdd, and the target doctor is a bare number.
    const auto& texts = connection.proxy->commandTexts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& s) {
        return s.find("set @dt_tag='20260210';\r\nset @id_TagDoctor=5;\r\n") != std::string::npos &&
               s.find("set @source_dt='20260101';") != std::string::npos;
    }));
    // January from the 10th of February on: the 1st on the 10th, the 19th on the 28th; the 20th and the
    // night of the 31st fall after February and are dropped
    EXPECT_EQ(Intervals(5), (std::vector<std::string>{"20260202 08:00-20260202 14:00", "20260210 09:00-20260210 15:00",
                                                      "20260227 08:00-20260227 14:00", "20260228 09:00-20260228 15:00"}));
    // The source keeps her four ranges. The shift is 40 days: 1 January becomes 10 February, 19
    // January becomes 28 February, and 20 January would already be 1 March.
    EXPECT_EQ(Intervals(7).size(), 4u);
    // the editor reloaded its month after the window closed
    EXPECT_TRUE(editor->clSetkaRW->Locate("diapason_name", "09:00 - 15:00"));
    // Андреев had no range of these hours before the copy, so finding the row proves the reload;
    // f28 is the 28th, where the range of 19 January landed.
    EXPECT_TRUE(editor->clSetkaRW->FieldByName("f28").AsBoolean());
}

TEST_F(CopyWizardTest, TargetModeRunsOneBatchPerTargetAndAFailingTargetStopsNoOther) {
    vcl::TDialogScript script;
    // One answer for the one failure expected. It has to be queued before the wizard opens, as the
    // question comes up inside the click on btnApply.
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    RunWizard(script, [&](Tfr_master_copy_diapasons& w) {
        w.win00->rbTargets->SetChecked(true);
        w.btnNext->Click();
        auto& list = *w.win01v2->clbUsers;
        list.SetChecked(IndexOf(list.Items(), "Борисова"), true);
        list.SetChecked(IndexOf(list.Items(), "Волков"), true);
        list.SetChecked(IndexOf(list.Items(), "Голубев"), true);
        w.btnNext->Click();
        w.btnNext->Click();
        // The targets are already gathered here, so deleting Волков afterwards does not take him
        // off the list and his batch is still sent.
        EXPECT_EQ(w.win03->TargetLogins.Count(), 3);
        // Волков leaves the clinic while the wizard is open: his copy fails, Голубев's still runs
        Exec("delete from repl_mkuser where IDDoctor=8");
        w.win03->btnApply->Click();
        EXPECT_FALSE(w.win03->btnApply->Enabled());
    });
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(ErrorQuestions(script), 1); // the one failure
    // Three batches although one fails: the failing one counts too, since it reached the server
    // before being refused.
    EXPECT_EQ(CopyBatches("exec [dbo].[prsys_raspis_CopyDoctorGraficFromCurrent] @dt_tag,@id_TagDoctor,"
                          "@idglobal_clinic,@source_id_login,@source_dt;"),
              3);
    const auto& texts = connection.proxy->commandTexts;
    for (const char* login : {kLogin7, kLogin8, kLogin9})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& s) {
            const std::string u = rtl::UpperCase(s); // the key as the dataset gives it, with or without braces
            return u.find("SET @ID_TAGDOCTOR='" + std::string(login) + "';") != std::string::npos ||
                   u.find("SET @ID_TAGDOCTOR='{" + std::string(login) + "}';") != std::string::npos;
        })) << login;
    // The target date is left as the wizard set it, so the source's February arrives on the same
    // days, 2 and 27.
    const std::vector<std::string> february = {"20260202 08:00-20260202 14:00", "20260227 08:00-20260227 14:00"};
    EXPECT_EQ(Intervals(9), february);
    EXPECT_TRUE(Intervals(8).empty());
    auto seven = Intervals(7);
    // Her four ranges of January plus the two copied make six, and the copied one is there once,
    // not doubled.
    EXPECT_EQ(std::count(seven.begin(), seven.end(), february[0]), 1);
    EXPECT_EQ(seven.size(), 6u); // her January kept
    EXPECT_EQ(Intervals(5), february);
}

TEST_F(CopyWizardTest, NothingToCopyRunsNoBatchOrShowsTheDatabasesRefusal) {
    struct Case {
        const char* name;
        bool targets;
        int errors; // error questions shown
        const char* procedure;
        int batches;
    };
    // The batch count covers the copy procedure only. With no source there are therefore two error
    // questions, one from the preview at step 3 and one from the copy at step 4, but a single
    // batch.
    const std::vector<Case> cases = {
        // no employee ticked: no batch at all, the button still goes
        {"no target", true, 0, "prsys_raspis_CopyDoctorGraficFromCurrent", 0},
        // no source chosen: the empty key goes to the database, which refuses it in the preview and the copy
        {"no source", false, 2, "prsys_raspis_CopyDoctorGraficToCurrent", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture, so commands left from the case before must not enter the
        // count.
        connection.proxy->commandTexts.clear();
        vcl::TDialogScript script;
        // As many answers as questions expected; the case without targets queues none.
        for (int i = 0; i < c.errors; ++i) script.Answer("Ошибка выполнения запроса", vcl::mrNo);
        RunWizard(script, [&](Tfr_master_copy_diapasons& w) {
            if (c.targets) w.win00->rbTargets->SetChecked(true);
            // From step 1 to step 4 without ticking or choosing anyone on the way.
            for (int i = 0; i < 3; ++i) w.btnNext->Click();
            w.win03->btnApply->Click();
            EXPECT_FALSE(w.win03->btnApply->Enabled());
        });
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(ErrorQuestions(script), c.errors);
        EXPECT_EQ(CopyBatches(c.procedure), c.batches);
        // In both cases Андреев still has just his own ranges of 2 and 27 February.
        EXPECT_EQ(Intervals(5).size(), 2u);
    }
}

} // namespace
