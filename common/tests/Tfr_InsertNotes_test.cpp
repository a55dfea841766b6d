/*
 * Exercises the windows for a doctor's notes of a day against a database: the entry frame that
 * writes a note, the pop-up that lists and deletes notes, and the day grid that opens both. Each
 * window gets its connection, doctor and day first, and only then is told to start a note or load
 * the list. Results are mostly read back from mkrtu_notes by plain SQL, so a window showing the
 * right text without storing it would still fail. Modal dialogs are answered by a TDialogScript,
 * which has to exist before the action that opens them.
 */
#include "common/schedule/NotesOfDay.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using common::testing::ExecutorTest;

// As the global clinic, this id yields the same notes as a local lookup, while a different id
// yields none.
constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

class NotesOfDayTest : public ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // Doctor 5 is the one the tests work with. Doctor 6 carries isDell = 1, so he must be
        // missing from the doctor list, yet he can still own notes that have to be kept apart from
        // those of doctor 5.
        Exec("INSERT INTO mkuser (mklog, IDDoctor, NameDoc, isDell) VALUES ('z', 5, N'Зайцев', 0);\r\n"
             "INSERT INTO mkuser (mklog, IDDoctor, NameDoc, isDell) VALUES ('y', 6, N'Уволенный', 1);");
    }
    // The condition is pasted into the SQL as it stands, and the default 1=1 keeps the statement
    // valid when all notes are wanted. Rows come back by dt, so expected lists must be written in
    // time order.
    std::vector<std::string> Notes(const std::string& where = "1=1") {
        data::TClientDataSet ds;
        work->OpenQuery("select txt from mkrtu_notes where " + where + " order by dt", "clNotesCheck", ds);
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("txt").AsString());
        return out;
    }
    // Goes past the windows and inserts directly. The values are joined into the statement without
    // escaping, so the text must not contain an apostrophe, and each id must be new because idr is
    // the primary key. A date without a time means midnight.
    void AddNote(const std::string& id, int doctor, const std::string& at, const std::string& text) {
        Exec("INSERT INTO mkrtu_notes (idr, dt, IDDoctor, txt) VALUES ('" + id + "', '" + at + "', " +
             std::to_string(doctor) + ", N'" + text + "');");
    }
};

TEST_F(NotesOfDayTest, ANewNoteIsStoredWithItsDayDoctorAndText) {
    vcl::TForm form(nullptr);
    // The form owns the frame and frees it, hence no delete.
    auto* entry = new common::Tfr_InsertNotes(&form);
    EXPECT_EQ(form.Width(), 420 + 20); // the designed width with room for the borders
    entry->RemoteServer = &connection;
    entry->IdDoctor = 5;
    entry->NoteDate = rtl::EncodeDateTime(2026, 12, 16, 14, 15, 0, 0);
    entry->NewNote();
    EXPECT_FALSE(entry->cxDBLookupComboBox1->Enabled());
    EXPECT_EQ(entry->clListDcrs->RecordCount(), 1); // the deleted doctor is not offered
    EXPECT_EQ(entry->cxDBLookupComboBox1->Text(), "Зайцев");
    // Edit state, not insert state: the row already exists in the client dataset, so the text can
    // be set at once.
    EXPECT_EQ(entry->clNVadd->State(), data::TDataSetState::dsEdit);
    EXPECT_TRUE(Notes().empty()); // nothing stored before saving
    entry->clNVadd->FieldByName("txt").SetAsString("Позвонить хозяину");
    entry->btnSave->Click();
    EXPECT_EQ(form.ModalResult(), vcl::mrOk);
    // The condition includes 14:15, so the note has to keep the time of NoteDate and not just its
    // day.
    EXPECT_EQ(Notes("IDDoctor=5 and dt='20261216 14:15:00.000'"), (std::vector<std::string>{"Позвонить хозяину"}));
}

// A failed apply shows the server's message and keeps the window open with the text; cancelling then
// stores nothing, and so does closing the window without saving.
TEST_F(NotesOfDayTest, AFailedSaveKeepsTheWindowOpenWithTheText) {
    vcl::TForm form(nullptr);
    auto* entry = new common::Tfr_InsertNotes(&form);
    entry->RemoteServer = &connection;
    entry->IdDoctor = 5;
    entry->NoteDate = rtl::EncodeDate(2026, 12, 16);
    entry->NewNote();
    // another note took the key meanwhile: the insert breaks the primary key
    const std::string key = entry->clNVadd->FieldByName("idr").AsString();
    // Storing a row under the key that the pending note already holds makes the coming save fail
    // on the server, not in the window.
    AddNote(key, 6, "20261201", "чужая");
    entry->clNVadd->FieldByName("txt").SetAsString("моя заметка");
    vcl::TDialogScript script;
    script.Answer(vcl::mrOk);
    entry->btnSave->Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
    EXPECT_FALSE(script.Texts()[0].empty());
    // mrNone is what keeps a modal form running; any other result would close it and lose the
    // typed text.
    EXPECT_EQ(form.ModalResult(), vcl::mrNone);
    EXPECT_EQ(entry->clNVadd->FieldByName("txt").AsString(), "моя заметка");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"чужая"}));

    entry->btnCancel->Click();
    EXPECT_EQ(form.ModalResult(), vcl::mrCancel);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"чужая"}));
}

// The day runs from 00:00:00.000 to 23:59:56.999: later notes belong to no listed day.
TEST_F(NotesOfDayTest, TheDayWindowEndsThreeSecondsBeforeMidnight) {
    // The rows sit on both edges of the window: one second before it opens, exactly at its start,
    // at its last second and last millisecond, and one millisecond after it ends. The sixth lies
    // at noon but belongs to doctor 6, so only the doctor filter can drop it.
    AddNote("10000000-0000-0000-0000-000000000001", 5, "20261215 23:59:59.000", "вчера");
    AddNote("10000000-0000-0000-0000-000000000002", 5, "20261216 00:00:00.000", "полночь");
    AddNote("10000000-0000-0000-0000-000000000003", 5, "20261216 23:59:56.000", "56");
    AddNote("10000000-0000-0000-0000-000000000004", 5, "20261216 23:59:56.999", "56.999");
    AddNote("10000000-0000-0000-0000-000000000005", 5, "20261216 23:59:57.000", "57");
    AddNote("10000000-0000-0000-0000-000000000006", 6, "20261216 12:00:00.000", "другой врач");
    struct Case {
        bool global;
        std::string clinic;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {false, "", {"полночь", "56", "56.999"}},
        {true, kClinicId, {"полночь", "56", "56.999"}},
        {true, "0D0D0D0D-0000-0000-0000-000000000000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.global ? c.clinic : "local");
        common::Tfrm_SeeInfoAboutNote notes(nullptr);
        notes.RemoteServer = &connection;
        notes.IdDoctor = 5;
        notes.IsGlobal = c.global;
        notes.IdGlobalClinic = c.clinic;
        // The day is given with a time of 15:00 on purpose: if the window started there instead of
        // at midnight, the midnight note would be missing.
        notes.Day = rtl::EncodeDateTime(2026, 12, 16, 15, 0, 0, 0);
        notes.LoadNotes();
        std::vector<std::string> listed;
        auto& ds = *notes.clRecInfoNotes;
        for (ds.First(); !ds.Eof(); ds.Next()) listed.push_back(ds.FieldByName("txt").AsString());
        // Both sides are sorted because the order of the list is not under test here.
        std::sort(listed.begin(), listed.end());
        auto want = c.listed;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(listed, want);
        // Looks at the last command sent, so the upper bound is checked even in the case that
        // lists nothing.
        EXPECT_NE(connection.proxy->commandTexts.back().find("'20261216 23:59:56.999'"), std::string::npos);
    }
}

TEST_F(NotesOfDayTest, DeleteOrBackspaceDeletesTheNoteAtOnceAndReloads) {
    AddNote("20000000-0000-0000-0000-000000000001", 5, "20261216 09:00", "первая");
    AddNote("20000000-0000-0000-0000-000000000002", 5, "20261216 10:00", "вторая");
    AddNote("20000000-0000-0000-0000-000000000003", 5, "20261216 11:00", "третья");
    common::Tfrm_SeeInfoAboutNote notes(nullptr);
    EXPECT_EQ(notes.BorderStyle(), vcl::bsNone);
    notes.RemoteServer = &connection;
    notes.IdDoctor = 5;
    notes.Day = rtl::EncodeDate(2026, 12, 16);
    int reloads = 0;
    // Counting clicks on the reload button shows that a deletion announces itself through that
    // button's handler.
    notes.ReloadButton->OnClick = [&](vcl::TObject*) { ++reloads; };
    notes.LoadNotes();
    vcl::TDialogScript script; // no question may be asked
    // Calls the grid's key handler directly, so neither focus nor a visible window is needed.
    auto press = [&](int key) {
        int k = key;
        notes.DBGridEh1->OnKeyUp(notes.DBGridEh1, k, {});
    };
    // The deletion takes the current row. Choosing the middle one of three shows that it is
    // neither simply the first nor the last that goes.
    ASSERT_TRUE(notes.clRecInfoNotes->Locate("txt", std::string("вторая")));
    press(vcl::VK_BACK);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"первая", "третья"}));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(notes.clRecInfoNotes->RecordCount(), 2);
    press(vcl::VK_RETURN); // any other key deletes nothing
    EXPECT_EQ(Notes().size(), 2u);
    // Only the count is checked, as the test does not fix which row is current after the reload.
    press(vcl::VK_DELETE);
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(script.Shown().empty());
}

// The day grid's "Добавить заметку" and notes zone go through these windows; a note deleted in the
// pop-up disappears from the grid's notes of the day.
TEST_F(NotesOfDayTest, TheDayGridAddsAndDeletesNotesThroughTheseWindows) {
    // Has to come before the grid opens a note window, since the windows are reached through
    // NoteWindows().
    common::InstallNoteWindows();
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 900, 600);
    auto* grid = new common::TmkDayGrid(&form);
    grid->SetRemoteServer(&connection);
    grid->SetGridKind(2);
    const rtl::TDateTime day = rtl::EncodeDate(2026, 12, 16);
    grid->SetCurrentDate(day);
    grid->IdDoctor = 5;
    grid->IdGlobalClinicDoctor = kClinicId;
    grid->SetDayView(1);
    ASSERT_EQ(grid->NoteOfDays().CountForDay(5, day), 0);

    vcl::TDialogScript script;
    // Runs while AddNote has its modal window open, so it must be registered beforehand; the click
    // on save then ends that window. A failed ASSERT inside leaves only this handler, not the
    // test.
    script.OnModal("TForm", [&](vcl::TCustomForm& window) {
        EXPECT_EQ(window.Caption(), "Добавление заметки по врачу");
        EXPECT_EQ(window.Owner(), grid);
        auto* entry = dynamic_cast<common::Tfr_InsertNotes*>(window.Components(0));
        ASSERT_NE(entry, nullptr);
        entry->clNVadd->FieldByName("txt").SetAsString("из сетки");
        entry->btnSave->Click();
    });
    grid->AddNote();
    EXPECT_EQ(Notes("IDDoctor=5 and dt='20261216'"), (std::vector<std::string>{"из сетки"}));
    // The count comes from the notes the grid has loaded, so it is refreshed before counting.
    grid->prsys_RefreshData();
    EXPECT_EQ(grid->NoteOfDays().CountForDay(5, day), 1);

    common::NoteWindows().ShowNotes(*grid, 5, std::string(), false, day);
    // The pop-up is found by name among the grid's own components.
    auto* popup = dynamic_cast<common::Tfrm_SeeInfoAboutNote*>(grid->FindComponent("frm_SeeInfoAboutNote"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(popup->AlphaBlendValue(), 250);
    ASSERT_EQ(popup->clRecInfoNotes->RecordCount(), 1);
    int back = vcl::VK_BACK;
    popup->DBGridEh1->OnKeyUp(popup->DBGridEh1, back, {});
    EXPECT_TRUE(Notes().empty());
    // No refresh is called here, unlike after adding: the deletion itself has to bring the count
    // back to 0.
    EXPECT_EQ(grid->NoteOfDays().CountForDay(5, day), 0); // the grid reloaded its notes
    // a second show reuses the pop-up
    common::NoteWindows().ShowNotes(*grid, 5, std::string(), false, day);
    EXPECT_EQ(grid->FindComponent("frm_SeeInfoAboutNote"), popup);
}

} // namespace
