/*
 * Checks three record lists: their column layout, the periods they load, and the step from a row
 * of the change list to the full history of its record. The fixture seeds users, records and
 * history by SQL, with times placed right at the edges of one day. A list reads them through the
 * fixture's connection, so RemoteServer is assigned before LoadData. A fake clock is in force
 * during each test because the change list falls back on today when no period is set.
 */
#include "common/schedule/RecordLists.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <set>
#include <string>
#include <vector>

namespace {

using common::testing::ExecutorTest;

// Kept in upper case because the history test searches for it in an upper-cased IdRecord.
constexpr const char* kRecA = "A0000000-0000-0000-0000-00000000000A";
constexpr const char* kRecB = "B0000000-0000-0000-0000-00000000000B";
// Users, records and history rows are all stored under this one clinic id.
constexpr const char* kRecordListsClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

// Two records of this clinic on 16.12.2026 (an operator 7 and a doctor 5 in repl_mkuser) and their
// history rows around that day, on a fake clock standing at 16.12.2026 10:30.
class RecordListsTest : public ExecutorTest {
protected:
    // Declared before scopedClock and so destroyed after it, even when TearDown has not reset the
    // latter.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    // Held by pointer so that the fake clock can be installed after the base SetUp and removed
    // before the base TearDown.
    std::unique_ptr<os::ScopedClock> scopedClock;
    // Owner for the lists that tests create with new; resetting it frees them, which is why no
    // test deletes a list.
    std::unique_ptr<vcl::TForm> window;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        window = std::make_unique<vcl::TForm>(nullptr);
        const std::string c = kRecordListsClinicId;
        // Operator and doctor are matched through different columns. Records carry idoperator 7,
        // which is the ID of Орлова, and iddoctor 5, which is the IDDoctor of Зайцев and not his
        // ID, 8.
        Exec("INSERT INTO repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, NameDoc) VALUES (NEWID(), '" + c +
             "', 7, NULL, N'Оператор Орлова');\r\n"
             "INSERT INTO repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, NameDoc) VALUES (NEWID(), '" + c +
             "', 8, 5, N'Врач Зайцев');");
        // The first record begins exactly at midnight and the second 30 seconds before the next
        // one. A period that starts late or drops its last minute loses one of them.
        AddRecord(kRecA, "20261216 00:00", "20261216 00:30", N("Первый"));
        AddRecord(kRecB, "20261216 23:59:30", "20261217 00:30", N("Второй"));
        // a record of the next day, outside a one-day period
        AddRecord("C0000000-0000-0000-0000-00000000000C", "20261217 00:00", "20261217 00:30", N("Третий"));
        // The stamps sit on both sides of each midnight. For 16 December exactly three rows
        // qualify: Изменение at 00:00:00, Статус at 23:59:59, and the Создание of kRecB at noon.
        History(kRecA, "20261215 23:59:59", "Создание", "Записан");
        History(kRecA, "20261216 00:00:00", "Изменение", "Записан");
        History(kRecA, "20261216 23:59:59", "Статус", "Пришел");
        History(kRecB, "20261216 12:00:00", "Создание", "Записан");
        History(kRecB, "20261217 00:00:00", "Удаление", "Удален");
    }
    // Undone in reverse order: the lists go first, as they were given the address of the fixture's
    // connection, then the clock, then the base fixture.
    void TearDown() override {
        window.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // Adds the quotes but does not double apostrophes inside the text, so it suits only texts
    // without them.
    static std::string N(const std::string& text) { return "N'" + text + "'"; }
    // The name must arrive as a finished SQL literal, as N() builds it, because it is inserted
    // without quotes; the id and the times get theirs here. Doctor 5 and operator 7 are the same
    // for every record.
    void AddRecord(const std::string& id, const std::string& beg, const std::string& end, const std::string& fio) {
        Exec(std::string("INSERT INTO repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, "
                         "idoperator, id_operator_global_clinic, client_fio) VALUES ('") +
             id + "', '" + kRecordListsClinicId + "', 5, '" + beg + "', '" + end + "', 7, '" + kRecordListsClinicId + "', " + fio + ");");
    }
    // A history row through the writer, then stamped at the given time.
    void History(const std::string& id, const std::string& at, const std::string& what, const std::string& status) {
        // The update finds its row by record and NameSost, so a given change name can be used only
        // once per record. A second Создание for kRecA would move the first one to the new time as
        // well.
        Exec(std::string("exec dbo.prsys_rasp_AddHistoryOfRecord '") + id + "', '" + kRecordListsClinicId + "', " + N(what) +
             ", " + N(status) + ";\r\nupdate repl_mkrtu_record_history set dtChangeSost='" + at +
             "' where idrrr='" + id + "' and NameSost=" + N(what) + ";");
    }
    // Leaves the dataset at its end, so a caller that reads fields afterwards has to position it
    // again.
    static std::vector<std::string> Column(data::TDataSet& ds, const std::string& field) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        return out;
    }
};

// The columns of each list as the grid shows them: field, caption, sortable title, fixed width.
TEST_F(RecordListsTest, EachListShowsItsColumnsAndOnlyTheMarkedTitlesSort) {
    // Unsortable and fixed name the exceptions; a column in neither set is expected to have a
    // clickable title and an automatically fitted width. The list member is only a label for
    // failure messages.
    struct Expected {
        const char* list;
        std::vector<std::string> fields;
        std::set<std::string> unsortable, fixed;
    };
    // Each list gets its own form as owner, and the forms free the lists when the test ends.
    vcl::TForm w1(nullptr), w2(nullptr), w3(nullptr);
    auto& history = *new common::Tmkrt_RecordHistory(&w1);
    auto& all = *new common::TMkrt_SeeAllRecordsToPriem(&w2);
    auto& changes = *new common::Tmkrt_SeeHistoryOfRecords(&w3);
    const std::vector<std::pair<common::Tfr_listSystemModuls*, Expected>> cases = {
        {&history,
         {"history",
          {"NameSost", "Operator", "client_fio", "client_phone", "pet_info", "Doctor", "dtbeg", "dtend",
           "dtChangeSost", "name_recordstatus"},
          {"client_fio", "client_phone", "pet_info", "dtbeg", "dtend"},
          {}}},
        {&all,
         {"all",
          {"Operator", "client_fio", "client_phone", "pet_info", "Doctor", "dtbeg", "dtend", "dtCreate", "dtrec",
           "name_recordstatus"},
          {},
          {"Operator", "Doctor"}}},
        {&changes,
         {"changes",
          {"NameSost", "Operator", "client_fio", "client_phone", "pet_info", "Doctor", "dtbeg", "dtend",
           "dtChangeSost", "name_recordstatus"},
          {},
          {}}},
    };
    for (const auto& [list, want] : cases) {
        SCOPED_TRACE(want.list);
        auto& grid = *list->DBGridEh1;
        // Must stop the test on a mismatch, since the loop uses the grid's column index on
        // want.fields.
        ASSERT_EQ(grid.ColumnCount(), static_cast<int>(want.fields.size()));
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            const auto& col = grid.Columns(i);
            EXPECT_EQ(col.FieldName(), want.fields[static_cast<std::size_t>(i)]);
            EXPECT_EQ(col.TitleButton(), !want.unsortable.count(col.FieldName())) << col.FieldName();
            EXPECT_EQ(col.AutoFitColWidth(), !want.fixed.count(col.FieldName())) << col.FieldName();
            // "c" of the begin time is the Latin letter
            if (col.FieldName() == "dtbeg") {
                EXPECT_EQ(col.TitleCaption(), "Время записи|c");
            }
        }
        EXPECT_FALSE(list->RzToolButton1->Visible());
        EXPECT_FALSE(list->RzToolButton2->Visible());
        EXPECT_FALSE(list->RzToolButton3->Visible());
    }
    EXPECT_TRUE(all.ShowPeriod());
    EXPECT_TRUE(all.ShowExportButton());
    EXPECT_TRUE(changes.ShowPeriod());
    EXPECT_EQ(history.DBGridEh1->Columns(0).Width(), 60);
    EXPECT_EQ(all.DBGridEh1->Columns(0).Width(), 150);
    EXPECT_EQ(changes.DBGridEh1->PopupMenu()->Items()->Count(), 1);
    EXPECT_EQ(changes.DBGridEh1->PopupMenu()->Items()->Items(0)->Caption(), "История по данной записи");
}

// A period of one day lists the whole day; the operators' history opens on today's changes and keeps
// the end day's last second after a period chosen without time.
TEST_F(RecordListsTest, PeriodListsCoverTheWholeEndDay) {
    vcl::TForm other(nullptr);
    auto& all = *new common::TMkrt_SeeAllRecordsToPriem(&other);
    all.RemoteServer = &connection;
    // Both ends are the same midnight, so without the widening done in LoadData the period would
    // be a single instant.
    all.DateBegin = all.DateEnd = rtl::EncodeDate(2026, 12, 16);
    all.LoadData();
    // SQL Server's datetime stores steps of about 3 milliseconds: .996 becomes .997, the last
    // value of the day, whereas .999 would round up to the next midnight and let in Третий.
    EXPECT_EQ(all.LoadSQL.Text(), "declare @dtBeg datetime;\r\ndeclare @dtEnd datetime;\r\nset @dtBeg='20261216';\r\n"
                                  "set @dtEnd='20261216 23:59:59.996';\r\n"
                                  "exec [dbo].[prsys_rasp_SeeAllRecordsByDT] @dtBeg , @dtEnd;\r\n");
    EXPECT_EQ(Column(*all.clLoadData, "client_fio"), (std::vector<std::string>{"Первый", "Второй"}));
    // Column has run the cursor past the last row; the checks below are about the first record.
    all.clLoadData->First();
    EXPECT_EQ(all.clLoadData->FieldByName("Operator").AsString(), "Оператор Орлова");
    EXPECT_EQ(all.clLoadData->FieldByName("Doctor").AsString(), "Врач Зайцев");
    EXPECT_EQ(all.clLoadData->FieldByName("name_recordstatus").AsString(), "Пришел"); // the latest change

    auto& changes = *new common::Tmkrt_SeeHistoryOfRecords(window.get());
    changes.RemoteServer = &connection;
    // The clock stands at 10:30, yet the bound is the end of the day, so the Статус row stamped
    // 23:59:59 is listed as well.
    changes.LoadData(); // today, no period chosen
    EXPECT_NE(changes.LoadSQL.Text().find("set @dtEnd='20261216 23:59:59.996';"), std::string::npos);
    const auto today = Column(*changes.clLoadData, "NameSost");
    // Multisets ignore the row order but still count duplicates. The Создание here is that of
    // kRecB, as kRecA's is dated the day before.
    EXPECT_EQ(std::multiset<std::string>(today.begin(), today.end()),
              (std::multiset<std::string>{"Изменение", "Статус", "Создание"}));
    // a period of dates without time, as the period panel stores it
    changes.DateBegin = rtl::EncodeDate(2026, 12, 15);
    changes.DateEnd = rtl::EncodeDate(2026, 12, 15);
    changes.LoadData();
    // The only change on the 15th is stamped 23:59:59, so an end date taken as midnight would give
    // an empty list.
    EXPECT_EQ(Column(*changes.clLoadData, "NameSost"), (std::vector<std::string>{"Создание"}));
}

TEST_F(RecordListsTest, RecordHistoryOpensForTheCurrentRowOnly) {
    auto& changes = *new common::Tmkrt_SeeHistoryOfRecords(window.get());
    changes.RemoteServer = &connection;
    vcl::TDialogScript script;
    int opened = 0;
    std::vector<std::string> shown;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        ++opened;
        EXPECT_EQ(form.Caption(), "История записи на прием");
        auto* history = dynamic_cast<common::Tmkrt_RecordHistory*>(form.Components(0));
        ASSERT_NE(history, nullptr);
        // Searching for the id instead of comparing the whole string allows for characters around
        // it, and the upper-casing for either letter case.
        EXPECT_NE(rtl::UpperCase(history->IdRecord).find(kRecA), std::string::npos) << history->IdRecord;
        shown = Column(*history->clLoadData, "NameSost");
        form.SetModalResult(vcl::mrCancel);
    });
    // an empty list opens nothing
    changes.DateBegin = changes.DateEnd = rtl::EncodeDate(2025, 1, 1);
    // No seeded row falls on this date, so there is no current record for the menu item to open.
    changes.LoadData();
    ASSERT_TRUE(changes.clLoadData->IsEmpty());
    changes.miRecordHistory->Click();
    EXPECT_EQ(opened, 0);

    changes.DateBegin = rtl::EncodeDate(2026, 12, 16);
    changes.DateEnd = rtl::EncodeDate(2026, 12, 16);
    changes.LoadData();
    // Only kRecA has a Статус change, so this row settles which record the history must belong to.
    ASSERT_TRUE(changes.clLoadData->Locate("NameSost", std::string("Статус")));
    changes.miRecordHistory->Click();
    EXPECT_EQ(opened, 1);
    // every change of that record, oldest first, whatever the period of the list
    EXPECT_EQ(shown, (std::vector<std::string>{"Создание", "Изменение", "Статус"}));
}

} // namespace
