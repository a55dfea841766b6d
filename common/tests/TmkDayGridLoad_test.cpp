// The day grid's loaders and actions against the application server in-process on the reference database:
// the batches as sent, the period bounds, the night split, the prefixes, the listed doctors of two
// clinics, the failed doctor list, the record under the point, the header zones and the card opening
// through the stand-in clientcards library.

#include "common/schedule/TmkDayGrid.h"

#include "ExecutorFixture.h"

#include "common/reception/TOperator.h"
#include "common/schedule/Tpanel_ProgressBar.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using common::TmkDayGrid;

// The ids are written without braces, as they stand in the batches. Values that come back from the
// server are searched for them instead of compared, which works with or without braces.
constexpr const char* kClinicA = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60"; // the database's own
constexpr const char* kClinicB = "B0000000-0000-4000-8000-0000000000B2";

// Dates are days of January 2026: 5 is a Monday, 7 the Wednesday most tests show, 11 the Sunday
// that ends its week.
rtl::TDateTime At(int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return rtl::EncodeDateTime(2026, 1, d, h, n, s, ms);
}

class DayGridLoad : public common::testing::ExecutorTest {
protected:
    // The form owns the grid, so the grid is a plain pointer and is freed by resetting the form.
    std::unique_ptr<vcl::TForm> form;
    TmkDayGrid* grid = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Doctor 7 works in two clinics under one id. In clinic A he has a night from Monday to
        // Tuesday, Wednesday morning and Friday, the last without a category. Two of his Wednesday
        // records overlap, 09:00-09:30 and 09:15-09:45. Clinic B has a record at the same 09:00,
        // which shows up wherever a load forgets the clinic. The three notes lie around the end of
        // Wednesday.
        Exec(R"(
insert into repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('B0000000-0000-4000-8000-0000000000B2', 2, N'Филиал Б');
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, 7, 'petrov', N'Петров'),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 1, 7, 'petrov', N'Петров Б'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 2, 8, 'smirnova', N'Смирнова');
insert into mkuser (mklog, IDDoctor, NameDoc) values ('petrov', 7, N'Петров');
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP) values
 ('C0000000-0000-4000-8000-000000000001', N'приём', 'clLime');
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema, Prim) values
 ('A0000000-0000-4000-8000-000000000001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260107 08:00', '20260107 14:00', 'C0000000-0000-4000-8000-000000000001', 1, N'утро'),
 ('A0000000-0000-4000-8000-000000000002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260105 20:00', '20260106 02:00', 'C0000000-0000-4000-8000-000000000001', NULL, NULL),
 ('A0000000-0000-4000-8000-000000000003', 'B0000000-0000-4000-8000-0000000000B2', 7, '20260107 15:00', '20260107 18:00', NULL, NULL, NULL),
 ('A0000000-0000-4000-8000-000000000004', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260109 08:00', '20260109 12:00', NULL, NULL, NULL);
insert into repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, idoperator, id_operator_global_clinic, isRealKart, id_recordstatus, client_fio, client_phone, pet_info) values
 ('E0000000-0000-4000-8000-000000000001', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260107 09:00', '20260107 09:30', '20260101 10:00', 8, '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, NULL, N'Иванов', '555', N'кот'),
 ('E0000000-0000-4000-8000-000000000002', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260107 09:15', '20260107 09:45', '20260101 10:00', 8, '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 0, 'DFD94AB6-7019-4880-BCE0-61BBC8CC4CDE', N'Сидоров', '556', N'пёс'),
 ('E0000000-0000-4000-8000-000000000003', 'B0000000-0000-4000-8000-0000000000B2', 7, '20260107 09:00', '20260107 09:30', '20260101 10:00', NULL, NULL, 0, NULL, N'Козлов', '557', N'хомяк'),
 ('E0000000-0000-4000-8000-000000000004', '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260105 10:00', '20260105 10:30', '20260101 10:00', NULL, NULL, 0, NULL, N'Понедельников', '558', N'рыбка');
update repl_mkrtu_record_to_priem set codestatus = 31 where client_fio = N'Козлов';
insert into mkrtu_notes (idr, IDDoctor, dt, txt) values
 (newid(), 7, '20260107 23:59:56.000', N'до конца'),
 (newid(), 7, '20260107 23:59:57.000', N'после'),
 (newid(), 7, '20260108 00:00:00.000', N'завтра');
)");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1400, 700);
        grid = new TmkDayGrid(form.get());
        grid->SetRemoteServer(&connection);
        grid->SetGridKind(2);
        grid->SetShowRecords(true);
        grid->SetShowWorkTime(true);
        grid->SetCurrentDate(At(7));
        grid->IdDoctor = 7;
        grid->IdGlobalClinicDoctor = kClinicA;
        // Cleared after the grid is set up, so that Sent does not find a batch caused by the
        // setters above.
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // These hooks are shared outside the fixture and hold lambdas that refer to locals of the
        // finished test. Left in place, they would be called by a later test with dangling
        // references.
        common::RecordOperations() = {};
        common::NoteWindows() = {};
        // The grid was given the fixture's connection, so it is destroyed before the base class
        // takes its part down.
        form.reset();
        ExecutorTest::TearDown();
    }
    // Looks for the part within a single text among those logged since the last clear; a part that
    // spans two batches is not found.
    bool Sent(const std::string& part) const {
        const auto& t = connection.proxy->commandTexts;
        return std::any_of(t.begin(), t.end(),
                           [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }
    // Call it before LoadDoctorsDay, which takes its doctors from DoctorsSQL. The query returns
    // doctor 7 twice, once for each clinic, and Смирнова; the call rule is filled for doctor 7 of
    // clinic A and null for the others.
    void ListBothClinics() {
        grid->GlobalMode = true;
        grid->DoctorsSQL = {
            "select IDDoctor, NameDoc, idglobal_clinic, N'Клиника' as ClinicName, ",
            " case when IDDoctor=7 and idglobal_clinic='" + std::string(kClinicA) +
                "' then N'только по телефону' end as txtAlgorRecByCall from repl_mkuser order by NameDoc"};
    }
    // The centre of a cell in client coordinates.
    vcl::TPoint Centre(int col, int row) const {
        const auto r = grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
};

TEST_F(DayGridLoad, TheWeekLoadsItsDoctorSplitsNightIntervalsAndPrefixesRecords) {
    grid->SetDayView(0); // loads the week of the doctor
    // SetDayView has already loaded the week once. Clearing here makes the texts below come from
    // the refresh alone.
    connection.proxy->commandTexts.clear();
    grid->prsys_RefreshData();
    // Wednesday the 7th widens to Monday the 5th up to Sunday the 11th. The working time ends at
    // 23:59:59.997, the last value a datetime column can hold in a day, as it counts in steps of
    // about 3 ms.
    EXPECT_TRUE(Sent("SELECT A1.*, A2.ColorCategorRSP FROM dbo.repl_VAV_LISTGWORK A1 \r\n"
                     "left join [dbo].[cfg_CategorRSP] A2 ON A2.idCategorRSP=A1.idCategorRSP \r\nwhere \r\n"
                     "A1.idglobal_clinic='" +
                     std::string(kClinicA) +
                     "' AND \r\n A1.IDDoctor=7 AND \r\n"
                     " (A1.DTBEG>='20260105' AND A1.DTEND<='20260111 23:59:59.997') ORDER BY A1.DTBEG \r\n"));
    EXPECT_TRUE(
        Sent("set @dtbeg='20260105';\r\nset @dtend='20260111 23:59:59.997';\r\nset @idglobal_Clinic='" +
             std::string(kClinicA) + "';"));
    // Records and notes end earlier than the working time, at 23:59:57.999. The two bounds are not
    // interchangeable: an entry at 23:59:59 belongs to the working time's period but not to this
    // one.
    EXPECT_TRUE(Sent("set @dtbeg='20260105 00:00:00.000';\r\nset @dtend='20260111 23:59:57.999';"));
    EXPECT_TRUE(Sent(" where A1.dt between '20260105 00:00:00.000' and '20260111 23:59:57.999'"));
    EXPECT_TRUE(grid->PaintingEnabled());

    auto& work = grid->UserTimeWorks();
    // Clinic A has three intervals in the week, and the night from 20:00 to 02:00 is cut at
    // midnight, which makes four. The interval of clinic B stays out.
    ASSERT_EQ(work.Count(), 4); // the night interval as two
    EXPECT_EQ(work[0].DtBeg(), At(5, 20, 0));
    // The first part stops at 23:59:56.999, short of midnight, so that it stays within Monday; the
    // second starts at Tuesday 00:00 exactly.
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", work[0].DtEnd()), "20260105 23:59:56.999");
    EXPECT_EQ(work[1].DtBeg(), At(6));
    EXPECT_EQ(work[1].DtEnd(), At(6, 2, 0));
    EXPECT_EQ(work[0].Color(), vcl::clLime);
    EXPECT_EQ(work[2].NoteCaption(), "утро");
    EXPECT_EQ(work[2].KindPriema(), 1);
    ASSERT_EQ(grid->Doctors().Count(), 1);
    EXPECT_EQ(grid->Doctors()[0].NameDoc(), "Петров");

    // the week's records come through the week load with "@@@ "
    auto& records = grid->NonBaseClientRecords();
    ASSERT_EQ(records.Count(), 3);
    EXPECT_EQ(records[0].ClientFIO(), "@@@ Понедельников");
    EXPECT_EQ(records[1].ClientFIO(), "@@@ Иванов");
    // The seed gives neither record a codestatus. The row without id_recordstatus comes back as 1
    // and the one with it as 2.
    EXPECT_EQ(records[1].CodeStatus(), 1);
    EXPECT_EQ(records[2].CodeStatus(), 2);
    EXPECT_TRUE(records[1].IsRealKart());
    EXPECT_EQ(records[1].IdGlobalClinic(), grid->IdGlobalClinic);

    // both notes of Wednesday's end are loaded; the one at 23:59:57 counts for no day
    EXPECT_EQ(grid->NoteOfDays().Count(), 3);
    // Of the three notes, 23:59:56 counts for the 7th and 00:00 for the 8th. The one at 23:59:57
    // lies inside the loaded period but past the end used for counting, so Count is larger than
    // the sum over the days.
    EXPECT_EQ(grid->NoteOfDays().CountForDay(7, At(7)), 1);
    EXPECT_EQ(grid->NoteOfDays().CountForDay(7, At(8)), 1);

    // drawn: the night interval as two blocks, Monday's evening and Tuesday's night
    grid->SetTopRow(1);
    const auto ops = grid->PaintToOps();
    std::vector<vcl::TRect> lime;
    for (const auto& o : ops)
        if (o.Kind == vcl::TDrawKind::Rectangle && o.BrushColor == vcl::clLime) lime.push_back(o.Rect);
    ASSERT_EQ(lime.size(), 2u); // Monday evening lies below the view: class 6; scroll to see it
    grid->SetTopRow(40);
    int evening = 0;
    // The time column is 50 wide and the block is set in by 30, so a left edge of 80 picks
    // Monday's column and no other.
    for (const auto& o : grid->PaintToOps())
        if (o.Kind == vcl::TDrawKind::Rectangle && o.BrushColor == vcl::clLime && o.Rect.Left == 50 + 30)
            ++evening;
    EXPECT_EQ(evening, 1);
}

TEST_F(DayGridLoad, TheDayViewLoadsOnlyTheDayAndAWeekStepReloadsIt) {
    grid->LoadDoctorData();
    // The view is left as it was after set-up. Of the week's intervals, the one from 08:00 to
    // 14:00 on Wednesday remains.
    EXPECT_EQ(grid->UserTimeWorks().Count(), 1);
    ASSERT_EQ(grid->NonBaseClientRecords().Count(), 2);
    EXPECT_EQ(grid->NonBaseClientRecords()[0].ClientFIO(), "Иванов"); // no prefix in view 1
    EXPECT_EQ(grid->NonBaseClientRecords()[0].OperatorName(), "");
    // The clinic is not sent as a literal here: the server fills it in with getClinicID, the id of
    // its own database. Only the doctor and the period come from the grid.
    EXPECT_TRUE(Sent(
        "set @dtbeg='20260107 00:00:00.000';\r\nset @dtend='20260107 23:59:57.999';\r\n"
        "set @idglobal_Clinic=dbo.getClinicID();\r\nset @idDoctor=7;\r\n"
        "exec dbo.prsys_raspis_get_list_mkrtu_record_to_priem @dtbeg,@dtEnd,@idglobal_Clinic,@idDoctor;"));
    // a week back: Wednesday 31.12.2025 has nothing; the grid reloads instead of keeping the old day
    auto* items = grid->TimeMenu().Items();
    // The item is found by its tag, so the test does not depend on its place in the menu. Tag 102
    // steps a week back.
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag() == 102) items->Items(i)->Click();
    EXPECT_EQ(grid->CurrentDate(), At(7) - 7);
    EXPECT_EQ(grid->UserTimeWorks().Count(), 0);
    EXPECT_EQ(grid->NonBaseClientRecords().Count(), 0);
}

TEST_F(DayGridLoad, TheDoctorsDataLoadsTheReceptionJournalOfThePeriod) {
    // J1 is the ordinary entry. The others try one condition apiece: J2 starts at 23:59:59, after
    // the day's end of 23:59:57.999, J3 has no end, J4 belongs to doctor 8 and J5 to the next day.
    Exec(R"(
insert into mkj_priem (idrecz, idclient, IDKART, iddoc, idoper, DTREC, DT, DTE, PRICH) values
 ('J1', '100', '200', 7, 8, '20260101 10:00', '20260107 10:00', '20260107 10:40', N'осмотр'),
 ('J2', '100', '200', 7, 8, '20260101 10:00', '20260107 23:59:59', NULL, N'поздно'),
 ('J3', '100', '200', 7, 8, '20260101 10:00', '20260107 11:00', NULL, N'без конца'),
 ('J4', '100', '200', 8, 8, '20260101 10:00', '20260107 12:00', NULL, N'другой врач'),
 ('J5', '100', '200', 7, 8, '20260101 10:00', '20260108 09:00', NULL, N'завтра');
)");
    grid->LoadDoctorData();
    auto& journal = grid->ClientRecords();
    ASSERT_EQ(journal.Count(), 2); // after the day's fine end, another doctor's and another day's entries stay out
    EXPECT_EQ(journal.Item(0).IdRecord(), "J1");
    EXPECT_EQ(journal.Item(0).Reason(), "осмотр");
    EXPECT_EQ(journal.Item(0).IdDoctor(), 7);
    EXPECT_EQ(journal.Item(1).IdRecord(), "J3");
    EXPECT_EQ(journal.Item(1).DtEnd(), At(7, 11, 10)); // no end: ten minutes
    EXPECT_EQ(journal.GetItemByRecordCode("J3"), &journal.Item(1));
    // J3 starts at 11:00 and gets 11:10 as its end, so 11:05 falls inside it. Without the
    // substituted end the entry would cover no time and could not be hit.
    EXPECT_EQ(journal.Item(1).RecordAt(7, At(7, 11, 5)), "J3");
    EXPECT_TRUE(Sent(" where dt between '20260107 00:00:00.000' and '20260107 23:59:57.999'\r\n AND iddoc=7\r\n"
                     " ORDER BY DT"));
    // a reload starts from an empty journal
    Exec("delete from mkj_priem where idrecz = 'J1'");
    grid->LoadDoctorData();
    EXPECT_EQ(journal.Count(), 1);
}

TEST_F(DayGridLoad, ListedDoctorsOfTwoClinicsFormTwoColumnsWithTheirOwnData) {
    ListBothClinics();
    grid->SetDayView(3);
    vcl::TDialogScript script;
    grid->LoadDoctorsDay();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(grid->PaintingEnabled());
    EXPECT_TRUE(grid->Enabled());
    ASSERT_NE(grid->ProgressPanel(), nullptr);
    // The panel is known by this exact name, spelling included. It is kept after the load and only
    // hidden, which is why the pointer is still valid here.
    EXPECT_EQ(grid->ProgressPanel()->Name(), "_panelProgerssBar1");
    EXPECT_FALSE(grid->ProgressPanel()->Visible());
    // Смирнова works no hour that day and is hidden
    auto& doctors = grid->Doctors();
    ASSERT_EQ(doctors.Count(), 2);
    // The time column comes first, so two doctors make three columns and doctor i stands in column
    // i + 1.
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->ColWidths(1), 300);
    EXPECT_EQ(doctors[0].NameDoc(), "Петров");
    EXPECT_NE(rtl::UpperCase(doctors[0].IdGlobalClinic()).find(kClinicA), std::string::npos);
    EXPECT_NE(rtl::UpperCase(doctors[1].IdGlobalClinic()).find(kClinicB), std::string::npos);
    EXPECT_EQ(doctors[0].RecordByCallText(), "только по телефону");
    EXPECT_EQ(doctors[0].ClinicName(), "Клиника");
    // Both columns carry id 7, so the id alone would give the first one. The clinic has to be part
    // of the look-up.
    EXPECT_EQ(doctors.IndexOfIdAndClinic(7, doctors[1].IdGlobalClinic()), 1);
    // each doctor keeps his own interval and records
    ASSERT_EQ(grid->UserTimeWorks().Count(), 2);
    EXPECT_EQ(grid->UserTimeWorks()[0].IdGlobalClinic(), doctors[0].IdGlobalClinic());
    EXPECT_TRUE(grid->UserTimeWorks()[0].IsGlobal());
    auto& records = grid->NonBaseClientRecords();
    ASSERT_EQ(records.Count(), 3);
    EXPECT_EQ(records[0].ClientFIO(), "Иванов");
    // This view shows the operator in brackets: operator 8 of clinic A is Смирнова. Козлов's
    // record has no operator and gets an empty text, not empty brackets.
    EXPECT_EQ(records[0].OperatorName(), "(Смирнова)");
    EXPECT_EQ(records[2].ClientFIO(), "Козлов");
    EXPECT_EQ(records[2].OperatorName(), "");
    EXPECT_EQ(records[2].CodeStatus(), 31);
    EXPECT_EQ(records[2].IdGlobalClinic(), doctors[1].IdGlobalClinic());
    // the week strip starts at the shown Wednesday; Friday is a working day
    const auto& days = doctors[0].DoctorWrkDays();
    // The strip covers seven days from the shown date, not from Monday. Index 0 is the 7th, 1 the
    // 8th without work, 2 the 9th with the interval from 08:00 to 12:00.
    ASSERT_EQ(days.Count(), 7);
    EXPECT_EQ(days[0].Date(), At(7));
    EXPECT_EQ(days[0].Works(), 1);
    EXPECT_EQ(days[1].Works(), 0);
    EXPECT_EQ(days[2].Works(), 1);
    // the notes of the day come with their clinic, from the global objects
    EXPECT_TRUE(Sent(" from repl_mkrtu_notes A1 "));
    EXPECT_EQ(grid->NoteOfDays().CountForDayAndClinic(7, doctors[0].IdGlobalClinic(), At(7)), 1);

    // drawn: the records of one doctor id in two columns
    std::vector<int> lefts;
    // The first doctor column starts at 50 and the second at 350, and a record is set in by 15,
    // giving 65 and 365. A record drawn in both columns because of the shared doctor id would add
    // an entry to the list.
    for (const auto& o : grid->PaintToOps())
        if (o.Kind == vcl::TDrawKind::Rectangle &&
            (o.BrushColor == vcl::RGB(249, 149, 147) || o.BrushColor == vcl::RGB(154, 253, 149)))
            lefts.push_back(o.Rect.Left);
    EXPECT_EQ(lefts, (std::vector<int>{50 + 15, 50 + 15 + 300}));

    // without any working doctor no column is left
    Exec("delete from repl_AAV_LISTGWORK");
    grid->LoadDoctorsDay();
    EXPECT_EQ(grid->Doctors().Count(), 0);
    // ColCount stays at 2 with no doctor listed, the same as with one doctor. A column number is
    // therefore no proof that a doctor exists for it.
    EXPECT_EQ(grid->ColCount(), 2);
}

TEST_F(DayGridLoad, AFailedDoctorListAsksAndSavesTheBatchAndLeavesTheGridUsable) {
    grid->SetDayView(3);
    grid->DoctorsSQL = {"select nothing from no_such_table"};
    const std::string file = "C:\\WORK\\doctors.sql";
    // The folder has to exist before the grid is asked to save the batch there.
    ASSERT_TRUE(os::ForceDirectories("C:\\WORK"));
    {
        vcl::TDialogScript script;
        // The answers follow the order of the dialogs: first the question whether to save, then
        // the file dialog with its name.
        script.Answer("Сохранить запрос в файл?", vcl::mrYes).AnswerFiles({file});
        grid->LoadDoctorsDay();
        EXPECT_EQ(script.Problems(), "");
        ASSERT_FALSE(script.Texts().empty());
        EXPECT_EQ(script.Texts()[0].rfind("Ошибка ", 0), 0u);
    }
    // The load switches painting and input off while it runs. Both must be on again after a
    // failure too, or the grid would stay frozen.
    EXPECT_TRUE(grid->PaintingEnabled());
    EXPECT_TRUE(grid->Enabled());
    std::ifstream in(os::MapPath(file), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The saved text is the lines of DoctorsSQL, ended by CR LF. The file is read in binary mode
    // so that the line ends arrive unchanged.
    EXPECT_EQ(text.str(), "select nothing from no_such_table\r\n");
    {
        vcl::TDialogScript script;
        // After a No there is no file dialog, so the script is given no file name.
        script.Answer("Сохранить запрос в файл?", vcl::mrNo);
        grid->LoadDoctorsDay();
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(DayGridLoad, ActionsTakeTheLastRecordUnderThePointAndAskBeforeAStatusChange) {
    grid->LoadDoctorData();
    std::vector<std::string> calls;
    auto& ops = common::RecordOperations();
    ops.EditRecord = [&](TmkDayGrid& g) { calls.push_back("edit " + g.SelectedRecordCode()); };
    ops.ConfirmRecord = [&](TmkDayGrid&, const std::string& id) { calls.push_back("confirm " + id); };
    // The rows around 09:00 have to be scrolled into view before CellRect is asked for a usable
    // place. Row 19 is (19 - 1) half hours after midnight, 09:00.
    grid->SetTopRow(15);
    // 09:20 lies in both records: the later one in load order is taken
    const auto r = grid->CellRect(1, 19); // 09:00 - 09:30
    const vcl::TPoint p{r.Left + 20, r.Top + 17};
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", grid->ActionTime(p)), "09:20");
    // A double click carries no coordinates; the grid acts on the point of the last mouse move, so
    // the move has to come first.
    grid->MouseMove(0, p.X, p.Y);
    grid->DblClick();
    // an empty cell opens nothing
    const vcl::TPoint empty = Centre(1, 25);
    grid->MouseMove(0, empty.X, empty.Y);
    grid->DblClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"edit {E0000000-0000-4000-8000-000000000002}"}));
    EXPECT_EQ(grid->CellMenu().Items()->Items(3)->Enabled(), false);
    EXPECT_EQ(&grid->CellMenu(), grid->PopupMenu());

    // the confirmation asks; No changes nothing, Yes runs it and reloads
    grid->SetActionPoint(p);
    connection.proxy->commandTexts.clear();
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrNo);
        grid->ClickOnNonBaseClientRec(6);
        EXPECT_EQ(script.Texts(),
                  std::vector<std::string>{"Установить статус \"Запись подтверждена клиентом\"?"});
    }
    // The log was cleared just before, so an empty one shows that a No neither changes the record
    // nor causes a reload.
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrYes);
        grid->ClickOnNonBaseClientRec(6);
    }
    EXPECT_EQ(calls.back(), "confirm {E0000000-0000-4000-8000-000000000002}");
    EXPECT_FALSE(connection.proxy->commandTexts.empty()); // reloaded
    EXPECT_TRUE(grid->Enabled());
}

TEST_F(DayGridLoad, HeaderZonesOfTheListedDoctorsViewLeadToNotesRuleOrTheDoctorsWeek) {
    ListBothClinics();
    grid->SetDayView(3);
    grid->LoadDoctorsDay();
    std::vector<std::string> shown;
    common::NoteWindows().ShowNotes = [&](TmkDayGrid&, int id, const std::string& clinic, bool global,
                                          rtl::TDateTime) {
        shown.push_back(std::to_string(id) + " " + clinic + (global ? " global" : ""));
    };
    int headerClicks = 0;
    // A sender other than the grid adds 100, so the final count of 1 proves both a single call and
    // the right sender.
    grid->OnDoctorHeaderClick = [&](vcl::TObject* s) { headerClicks += s == grid ? 1 : 100; };
    const auto r = grid->CellRect(1, 0);
    const auto click = [&](int x) {
        grid->MouseMove(0, x, 10);
        grid->DblClick();
    };
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // The zones are told apart by the distance from the column's edges: 10 from the left is the
    // rule, 5 from the right the notes, 100 from the left the doctor himself. The y of 10 lies in
    // the header row.
    click(r.Left + 10);  // rule zone
    click(r.Right - 5);  // notes zone
    click(r.Left + 100); // middle
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"только по телефону"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "7 " + grid->Doctors()[0].IdGlobalClinic() + " global");
    EXPECT_EQ(headerClicks, 1);
    // The popup menu follows the mouse: the last move was over a header, so the header's menu has
    // replaced the one for cells.
    EXPECT_EQ(&grid->HeaderMenu(), grid->PopupMenu());
}

TEST_F(DayGridLoad, TheClinicViewListsItsWorkingDoctorsWithPrefixedRecords) {
    grid->IdGlobalClinic = kClinicA;
    grid->IdGlobalSpecial = "D0000000-0000-4000-8000-000000000001";
    // The speciality is given to every user, so the filter lets Смирнова through and it is the
    // missing working time that removes her.
    Exec("update repl_mkuser set iddoctorspecial='D0000000-0000-4000-8000-000000000001'");
    vcl::TDialogScript script;
    grid->SetDayView(2);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(Sent(
        "declare \t@idglobal_clinic uniqueidentifier;\r\ndeclare   @idglobal_special uniqueidentifier;\r\n"));
    EXPECT_TRUE(Sent(
        "set @dtbeg='20260107';\r\nset @dtend='20260107 23:59:59.997';\r\n"
        "exec dbo.prsys_rsp_LoadData_of_All_DoctorsInDay @idglobal_clinic,@idglobal_special,@dtbeg,@dtend;"));
    ASSERT_EQ(grid->Doctors().Count(), 1); // Смирнова has no working time that day
    EXPECT_TRUE(grid->Doctors()[0].HasWorkTime());
    EXPECT_EQ(grid->ColCount(), 2);
    // A single doctor still gets one seventh of the width left after the time column of 50 and a
    // margin of 5; the column is not stretched over the free space.
    EXPECT_EQ(grid->ColWidths(1), (grid->ClientWidth() - 50 - 5) / 7);
    ASSERT_EQ(grid->NonBaseClientRecords().Count(), 2);
    EXPECT_EQ(grid->NonBaseClientRecords()[0].ClientFIO(), "@#@@ Иванов");
    // Doctor 7 has a note on this day, but this view keeps none, unlike the week and the listed
    // doctors.
    EXPECT_EQ(grid->NoteOfDays().Count(), 0);
}

TEST_F(DayGridLoad, TheClinicViewListsTheDoctorsOfTheChosenSpeciality) {
    grid->IdGlobalClinic = kClinicA;
    Exec("insert into sp_doctorspecial (iddoctorspecial, namespecial) values "
         "('D0000000-0000-4000-8000-000000000001', N'Терапевт'), ('D0000000-0000-4000-8000-000000000002', N'Хирург')");
    // Петров becomes a surgeon and Смирнова keeps no speciality. With no filter she would be
    // listed too, but she does not work that day, so the last case gives 1 and not 2.
    Exec("update repl_mkuser set iddoctorspecial='D0000000-0000-4000-8000-000000000002' where IDDoctor=7");
    vcl::TDialogScript script;
    struct Case {
        const char* speciality;
        int doctors;
    };
    const std::vector<Case> cases = {
        {"D0000000-0000-4000-8000-000000000001", 0}, // Петров is a surgeon
        {"D0000000-0000-4000-8000-000000000002", 1},
        {"", 1}, // none chosen: every speciality
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speciality);
        grid->IdGlobalSpecial = c.speciality;
        grid->SetDayView(2);
        // From the second case on the view is already 2, so the load is called outright to apply
        // the new speciality.
        grid->LoadAllDoctorsInDay();
        EXPECT_EQ(grid->Doctors().Count(), c.doctors);
    }
    EXPECT_EQ(script.Problems(), "");
    // the list the speciality filter offers, by name
    data::TClientDataSet list;
    work->OpenQuery("exec dbo.prsys_ras_listSpecials;", "dscfvdzx1d", list);
    // The filter list comes from the specialities themselves, not from the doctors: Терапевт is in
    // it although no doctor has that speciality.
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldByName("namespecial").AsString(), "Терапевт");
    EXPECT_EQ(rtl::UpperCase(list.FieldByName("iddoctorspecial").AsString()).find("D0000000-0000-4000-8000-000000000001") !=
                  std::string::npos,
              true);
}

// A load that breaks off half-way (a row the grid cannot read) shows the grid again, as a whole load does.
TEST_F(DayGridLoad, ALoadThatBreaksOffHalfWayLeavesTheGridShown) {
    // The replacements keep the parameters, so the batches still run. It is the answer that fails:
    // the first returns text where a status and a date are expected, the second lacks the expected
    // columns.
    Exec("drop procedure dbo.prsys_raspis_get_list_mkrtu_record_to_priem");
    Exec("create procedure dbo.prsys_raspis_get_list_mkrtu_record_to_priem @dtbeg datetime, @dtend datetime, "
         "@idglobal_Clinic uniqueidentifier, @idDoctor int as select N'x' as codestatus, N'не дата' as DTBEG");
    Exec("drop procedure dbo.prsys_rsp_LoadData_of_All_DoctorsInDay");
    Exec("create procedure dbo.prsys_rsp_LoadData_of_All_DoctorsInDay @idglobal_clinic uniqueidentifier, "
         "@idglobal_special uniqueidentifier, @dtbeg datetime, @dtend datetime as select 1 as nothing");
    vcl::TDialogScript script;
    grid->SetDayView(1);
    // This load must come back without an exception, or the test would end here. The two loads
    // below pass theirs on to the caller.
    grid->LoadDoctorData(); // the doctor of the grid; its records break off
    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"LoadRecords", [&] { grid->LoadRecords(); }}, {"LoadAllDoctorsInDay", [&] { grid->LoadAllDoctorsInDay(); }}};
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        // Set again for both loads, so that a grid left hidden by the first cannot decide the
        // result of the second.
        grid->SetVisible(true);
        EXPECT_ANY_THROW(load());
        EXPECT_TRUE(grid->Visible());
    }
}

TEST_F(DayGridLoad, AfterADateChangeTheWeekViewReloadsItsOwnDoctorsWeek) {
    grid->SetDayView(0);
    grid->prsys_RefreshData();
    EXPECT_EQ(grid->NonBaseClientRecords().Count(), 3);
    // The 14th is the Wednesday one week later. Columns count from Monday as 1, which gives 3.
    grid->SetCurrentDate(At(14));
    EXPECT_EQ(grid->Col(), 3); // the Wednesday of the new week
    grid->RelayoutForDate();
    // The doctor stays listed although his week is empty. Dropping doctors without working time
    // belongs to the views that list several.
    ASSERT_EQ(grid->Doctors().Count(), 1);
    EXPECT_EQ(grid->Doctors()[0].IdDoctor(), 7);
    EXPECT_EQ(grid->NonBaseClientRecords().Count(), 0);
    EXPECT_EQ(grid->UserTimeWorks().Count(), 0);
}

TEST_F(DayGridLoad, TheDebugItemAndTheInsertKey) {
    grid->LoadDoctorData();
    int added = 0;
    common::RecordOperations().AddRecord = [&](TmkDayGrid&) { ++added; };
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto* items = grid->CellMenu().Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag() == 77 || items->Items(i)->Tag() == 55) items->Items(i)->Click();
    // 45 is the virtual key code of Insert. It does the same as the menu item with tag 55, so the
    // two together add two records.
    int key = 45;
    grid->KeyUp(key, 0);
    EXPECT_EQ(added, 2);
    const auto texts = script.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Служебная информация для отладки");
    EXPECT_EQ(texts[1].rfind("{\r\n\"idRecord\" : '", 0), 0u);
    EXPECT_NE(texts[2].find("\"Client_FIO\" : 'Иванов',"), std::string::npos);
}

TEST_F(DayGridLoad, ThePrintListOfTheDayHoldsItsRecords) {
    // The markup in the pet's text has to reach the page as text. Unescaped, the b tag would be
    // taken as formatting and the ampersand would be invalid.
    Exec(
        "update repl_mkrtu_record_to_priem set pet_info = N'<b>пёс</b> & кот' where client_fio = N'Сидоров'");
    data::TClientDataSet ds;
    work->OpenQuery("select dbo.repl_fn_HTML_PRINT_NonBaseClientRecords('" + std::string(kClinicA) +
                        "','20260107')",
                    "clPrintRaspDoctrs", ds);
    // A failed query leaves its message in the error text, so this is checked before the first
    // field is read.
    ASSERT_EQ(work->GetErrorText(), "");
    const std::string html = ds.Fields()[0].AsString();
    EXPECT_NE(
        html.find("<tr><td>Петров</td><td>09:00-09:30</td><td>Иванов</td><td>555</td><td>кот</td></tr>"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<td>&lt;b&gt;пёс&lt;/b&gt; &amp; кот</td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("Понедельников"), std::string::npos);
}

TEST_F(DayGridLoad, OpeningTheCardOfARecordFillsTheCardReferenceAndPressesTheHostsButton) {
    // A card is named by its number and its clinic, so both are filled in. The number is text, and
    // its leading zeros must survive until the check of Karta below.
    Exec("update repl_mkrtu_record_to_priem set idKart = '0000000000042', idglobal_clinic_Kart = "
         "idglobal_clinic "
         "where client_fio = N'Иванов'");
    grid->LoadDoctorData();
    vcl::TButton button(form.get());
    int pressed = 0;
    button.OnClick = [&](vcl::TObject*) { ++pressed; };
    grid->OpenCardButton = &button;
    grid->SetTopRow(15);
    const auto r = grid->CellRect(1, 19);
    // Three pixels down is 09:02, before Сидоров's record starts at 09:15. Further down, at 09:20,
    // the later record would be taken instead.
    grid->SetActionPoint({r.Left + 20, r.Top + 3}); // 09:02: Иванов only
    vcl::TDialogScript script;
    auto* items = grid->CellMenu().Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag() == 57) items->Items(i)->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(grid->SelectedRecordCode(), "{E0000000-0000-4000-8000-000000000001}");
    EXPECT_EQ(grid->Karta().IdKart(), "0000000000042");
}

TEST_F(DayGridLoad, ADoctorLookUpChangeLoadsThatDoctorAndShowsHisName) {
    vcl::TLabel label(form.get());
    grid->DoctorNameLabel = &label;
    data::TClientDataSet lookup;
    // A one-row result with the field iddoctor stands for the look-up's current row. The handler
    // takes the doctor from it, loads his data and writes his name to the label.
    work->OpenQuery("select 8 as iddoctor", "clLookupDoc", lookup);
    ASSERT_TRUE(lookup.Active());
    grid->DoctorLookupChange(&lookup);
    EXPECT_EQ(grid->IdDoctor, 8);
    EXPECT_EQ(label.Caption(), "Смирнова");
    EXPECT_EQ(grid->UserTimeWorks().Count(), 0); // Смирнова has no working time
}

TEST_F(DayGridLoad, TheCardOpensThroughTheClientCardsLibrary) {
    const auto modules = root / "modules";
    std::filesystem::create_directories(modules);
    os::SetModuleFolder(modules);
    std::filesystem::copy_file(FAKECLIENTCARDS_FILE, modules / os::LibraryFileName("clientcards"));
    // This handle keeps the library loaded, and with it the journal in its memory, even if the
    // grid releases its own handle after a call.
    auto held = os::TLibrary::Load("clientcards");
    grid->Operator().Login = "petrov";
    grid->Operator().Password = "x";
    vcl::TDialogScript script;
    grid->LoadForm_From_dll_mktp(3, "0000000000123");
    grid->LoadForm_From_dll_mktp(5, "0000000000123");
    EXPECT_EQ(script.Problems(), "");
    const std::string journal = held->Function<const char* (*)()>("FakeClientCardsJournal")();
    // The first argument decides the part after the card number: 3 gives R003 and 5 leaves it
    // empty. Login and password are those of the grid's operator.
    EXPECT_NE(journal.find("|petrov|x|0000000000123|R003|"), std::string::npos) << journal;
    EXPECT_NE(journal.find("|petrov|x|0000000000123||"), std::string::npos) << journal;
    // The journal was copied into a string above, because the returned pointer leads into the
    // library's memory and is dead once the handle is released. The module folder is a setting
    // outside the fixture and is put back for later tests.
    held.reset();
    os::SetModuleFolder({});
}

} // namespace
