// The schedule's in-memory items: derived values, colours, look-ups, note days and the debug texts.

#include "common/schedule/TDoctor.h"
#include "common/schedule/TNonBaseClientRecord.h"
#include "common/schedule/TNoteOfDay.h"
#include "common/schedule/TUserTimeWork.h"

#include <gtest/gtest.h>

namespace {

using vcl::RGB;

// Pins the dates to January 2026, where the 7th is a Wednesday and the 11th a Sunday; tests that
// depend on a weekday rely on this.
rtl::TDateTime At(int d, int h, int n, int s = 0, int ms = 0) {
    return rtl::EncodeDateTime(2026, 1, d, h, n, s, ms);
}

TEST(ScheduleItems, RecordColoursAndDerivedValues) {
    common::TNonBaseClientRecords records(nullptr);
    auto* r = records.Add();
    // Codes 0 and 5 expect the same grey, so a code with no colour of its own, such as 5, falls
    // back to it.
    const std::vector<std::pair<int, vcl::TColor>> colours = {
        {1, RGB(249, 149, 147)},  {2, RGB(234, 218, 185)}, {11, RGB(255, 128, 0)}, {31, RGB(154, 253, 149)},
        {32, RGB(233, 233, 233)}, {0, RGB(168, 179, 189)}, {5, RGB(168, 179, 189)}};
    for (const auto& [code, colour] : colours) {
        r->SetCodeStatus(code);
        EXPECT_EQ(r->StatusColor(), colour) << code;
        // The border has to stand out from the fill for each listed code, the fallback included;
        // exact border colours are checked below just for codes 1 and 2.
        EXPECT_NE(r->BorderColor(), r->StatusColor()) << code;
    }
    r->SetCodeStatus(1);
    EXPECT_EQ(r->BorderColor(), RGB(65, 65, 65));
    r->SetCodeStatus(2);
    EXPECT_EQ(r->BorderColor(), RGB(156, 145, 123));
    r->SetDtBeg(At(11, 9, 10));
    r->SetDtEnd(At(11, 9, 40));
    // 11 January 2026 is a Sunday and lands in column 7, so the week runs from Monday. The minutes
    // count from midnight: 9 * 60 + 10 = 550 and 9 * 60 + 40 = 580.
    EXPECT_EQ(r->DayColumn(), 7);
    EXPECT_EQ(r->BeginMinute(), 550);
    EXPECT_EQ(r->EndMinute(), 580);
}

TEST(ScheduleItems, RecordAtIncludesBothEndsAndTheClinicOfGlobalRecords) {
    common::TNonBaseClientRecords records(nullptr);
    auto* r = records.Add();
    r->SetIdRecord("X");
    r->SetIdDoctor(7);
    r->SetIdGlobalClinic("{A}");
    r->SetDtBeg(At(7, 9, 0));
    r->SetDtEnd(At(7, 9, 30));
    struct Case {
        int doctor;
        const char* clinic;
        rtl::TDateTime t;
        bool global;
        std::string id;
    };
    // The interval is closed: 9:30:00 still finds the record and 9:30:01 does not. The doctor must
    // match in both modes, so doctor 8 gets nothing even with clinic {A}. The clinic is compared
    // only for a global record: {B} finds "X" while the flag is off and nothing once it is on.
    for (const auto& c : std::vector<Case>{{7, "{B}", At(7, 9, 0), false, "X"},
                                           {7, "{B}", At(7, 9, 30), false, "X"},
                                           {7, "{B}", At(7, 9, 30, 1), false, ""},
                                           {8, "{A}", At(7, 9, 10), false, ""},
                                           {7, "{B}", At(7, 9, 10), true, ""},
                                           {7, "{A}", At(7, 9, 10), true, "X"}}) {
        r->SetIsGlobal(c.global);
        EXPECT_EQ(r->RecordAt(c.doctor, c.clinic, c.t), c.id);
    }
}

TEST(ScheduleItems, SettersReportOnlyRealChanges) {
    common::TNonBaseClientRecords records(nullptr);
    int changes = 0, repaints = 0;
    // Both handlers are attached before Add, so the expected totals of one cover the insertion and
    // the two setter calls together. Only the first SetClientFIO may notify; the second passes an
    // equal value.
    records.OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem*) { ++changes; };
    records.OnInvalidate = [&] { ++repaints; };
    auto* r = records.Add();
    r->SetClientFIO("Иванов");
    r->SetClientFIO("Иванов");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(repaints, 1);
    common::TNonBaseClientRecords copy(nullptr);
    copy.Assign(records);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Items(0)->ClientFIO(), "Иванов");
}

TEST(ScheduleItems, DoctorLookUpsReturnTheLastMatch) {
    common::TDoctors doctors(nullptr);
    for (const char* clinic : {"{A}", "{B}", "{A}"}) {
        auto* d = doctors.Add();
        // clinic[1] is the letter after the brace, so the ids start as 9, 7, 9 for {A}, {B}, {A}.
        d->SetIdDoctor(clinic[1] == 'B' ? 7 : 9);
        d->SetIdGlobalClinic(clinic);
    }
    // Now the three doctors share id 9, and only the clinic or the position tells them apart. The
    // search by id must give index 2, the last one; adding {B} narrows it to 1, and adding {A}
    // gives 2 rather than 0.
    doctors.Items(1)->SetIdDoctor(9);
    EXPECT_EQ(doctors.IndexOfId(9), 2);
    EXPECT_EQ(doctors.IndexOfIdAndClinic(9, "{B}"), 1);
    EXPECT_EQ(doctors.IndexOfIdAndClinic(9, "{A}"), 2);
    EXPECT_EQ(doctors.IndexOfId(5), -1);
    EXPECT_EQ(doctors.FindById(9), doctors.Items(2));
    EXPECT_EQ(doctors.FindByIdAndClinic(9, "{C}"), nullptr);
    // No clinic name was set on this item, so the getter supplies the dashes as a placeholder.
    EXPECT_EQ(doctors.Items(0)->ClinicName(), "---");
    // Assign has to carry the nested work-day collection too, not just the doctor's plain fields.
    doctors.Items(0)->DoctorWrkDays().Add()->SetWorks(1);
    common::TDoctors copy(nullptr);
    copy.Assign(doctors);
    ASSERT_EQ(copy.Items(0)->DoctorWrkDays().Count(), 1);
    EXPECT_EQ(copy.Items(0)->DoctorWrkDays().Items(0)->Works(), 1);
}

TEST(ScheduleItems, NoteCaptionCutsAtTenCharacters) {
    common::TUserTimeWorkCollection work(nullptr);
    auto* w = work.Add();
    // The limit is counted in characters, not UTF-8 bytes. Nine characters stay as they are, while
    // exactly ten already get the dots although nothing is lost. The eleven-letter word drops its
    // last letter, and the cut falls before the line break, so the second line never reaches the
    // caption.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"девять  9", "девять  9"},
        {"ровно 10ch", "ровно 10ch..."},
        {"одиннадцать\r\nвторая", "одиннадцат..."}};
    for (const auto& [memo, caption] : cases) {
        w->SetNoteText(memo);
        EXPECT_EQ(w->NoteCaption(), caption) << memo;
    }
    w->SetIdRecord("W");
    w->SetDtBeg(At(7, 8, 0));
    w->SetDtEnd(At(7, 12, 0));
    EXPECT_EQ(w->RecordAt(At(7, 12, 0)), "W");
    EXPECT_EQ(w->RecordAt(At(7, 12, 1)), "");
}

TEST(ScheduleItems, NotesCountForTheirDayUntilThreeSecondsBeforeItsEnd) {
    common::TNoteOfDays notes(nullptr);
    const auto add = [&](rtl::TDateTime t, const char* clinic, const char* text) {
        auto* n = notes.Add();
        n->SetIdDoctor(7);
        n->SetIdGlobalClinic(clinic);
        n->SetDt(t);
        n->SetText({text});
    };
    // For 5 January "a" and "b" count: midnight is inside, and so is 23:59:56.999. "c" at 23:59:57
    // is just past the limit, and "d" belongs to the day before.
    add(At(5, 0, 0), "{A}", "a");
    add(At(5, 23, 59, 56, 999), "{B}", "b");
    add(At(5, 23, 59, 57), "{A}", "c");
    add(At(4, 23, 59, 59, 999), "{A}", "d");
    // The time of day in the question does not matter: asking at noon still counts the note made
    // at midnight.
    EXPECT_EQ(notes.CountForDay(7, At(5, 12, 0)), 2);
    EXPECT_EQ(notes.CountForDayAndClinic(7, "{A}", At(5, 0, 0)), 1);
    EXPECT_EQ(notes.CountForDay(8, At(5, 0, 0)), 0);
    // Notes are joined in the order they were added, each one closed by its own line break, the
    // last included.
    EXPECT_EQ(notes.TextForDay(7, At(5, 0, 0)), "a\r\nb\r\n");
}

TEST(ScheduleItems, DebugTextsAreBraceBlocks) {
    common::TNonBaseClientRecords records(nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* r = records.Add();
        r->SetClientFIO("Ф" + std::to_string(i));
        r->SetClientPhone("1");
        r->SetDtBeg(At(7, 9, 5, 7));
        r->SetDtEnd(At(7, 9, 35));
        r->SetIdDoctor(3);
        r->SetIdRecord("ID" + std::to_string(i));
    }
    const std::string block =
        "\"Client_FIO\" : 'Ф0',\r\n \"Client_Phone\" : '1',\r\n \"dtbeg\" : '20260107 09:05:07',\r\n"
        " \"dtend\" : '20260107 09:35:00',\r\n \"IDDoctor\" : '3',\r\n \"IDRecord\" : 'ID0'\r\n";
    const std::string text = records.AsDebugText();
    // The 3 is the length of the opening brace with its line break, and the 4 that of the closing
    // brace, comma and line break. The comma appears because a second record follows.
    EXPECT_EQ(text.substr(0, 3 + block.size() + 4), "{\r\n" + block + "},\r\n");
    // The last block closes without a comma, which is why just three characters are compared.
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
    common::TUserTimeWorkCollection work(nullptr);
    auto* w = work.Add();
    w->SetIdRecord("W1");
    w->SetIdDoctor(3);
    w->SetIdGlobalClinic("{A}");
    EXPECT_EQ(work.AsDebugText(),
              "{\r\n\"idRecord\" : 'W1',\r\n \"idDoctor\" : '3',\r\n \"idglobal_clinic\" : '{A}'\r\n}\r\n");
}

} // namespace
