// The day grid's openings of the record panel and its status changes on the real application server
// in-process: a record made from a cell, marked as come, moved to another doctor whom the grid follows,
// and deleted, the grid reloading after each; a doctor without working time refuses a new record.

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/reception/TOperator.h"
#include "common/schedule/Tfr_ExpressRecClient.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/schedule/Tpanel_AddEditRecord.h"
#include "common/tests/ExecutorFixture.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using common::TmkDayGrid;
using common::Tpanel_AddEditRecord;

// Drives a day grid on a live form against the in-process server, checking both what the grid
// shows and what the tables hold. SetUp seeds two doctors with hours on one day, puts the grid on
// that day for doctor 5 and gives it a client's data. The tests then act through the grid's own
// entry points, find the panel it opens among the form's components and read the database back
// through Scalar. Message boxes go through the dialog script, which TearDown checks for problems.
class DayGridRecords : public common::testing::ExecutorTest {
protected:
    vcl::TDialogScript dialogs;
    std::unique_ptr<vcl::TForm> form;
    // Owned by the form, which is passed to its constructor, so it dies with form.reset() and must
    // not be deleted here.
    TmkDayGrid* grid = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        common::InstallRecordPanelOperations();
        dialogs.SetAcceptPlainMessages(true);
        const std::string clinic = kClinic;
        // The names matter as well as the ids: the transfer step picks its doctor in the look-up
        // by the text "Иванова И.И.".
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, NameDoc) values "
             "(newid(), '" +
             clinic + "', 5, N'Петров П.П.'), (newid(), '" + clinic + "', 6, N'Иванова И.И.')");
        // Both doctors work 09:00 to 18:00 on the day the grid is set to below, so the 12:00 cell
        // used by the tests lies inside working time for either of them.
        Exec("insert into dbo.repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd) values "
             "(newid(), '" +
             clinic + "', 5, '20261216 09:00', '20261216 18:00'), (newid(), '" + clinic +
             "', 6, '20261216 09:00', '20261216 18:00')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        grid = new TmkDayGrid(form.get());
        grid->SetRemoteServer(&connection);
        grid->SetGridKind(2);
        grid->SetShowRecords(true);
        grid->SetShowWorkTime(true);
        grid->SetCurrentDate(rtl::EncodeDate(2026, 12, 16));
        grid->IdDoctor = 5;
        grid->IdGlobalClinicDoctor = kClinic;
        grid->Operator().SetIDDoctor(107);
        // The client fields below feed the new record: the name set here is the one expected back
        // in ClientFIO after the panel is confirmed.
        grid->_isWriteKartData = true;
        grid->_DataFIO = "Кузнецова Анна";
        grid->_DataPhone = "+79123456789";
        grid->_DataPet = "кот Рыжик";
        form->Show();
        grid->LoadDoctorData();
    }
    void TearDown() override {
        // The form goes first, while the connection its grid points to still exists, and before
        // the script is checked, so a dialog raised during destruction is counted too.
        form.reset();
        EXPECT_EQ(dialogs.Problems(), "");
        ExecutorTest::TearDown();
    }
    // Returns the first panel the form owns, or null when none has been created; the refusal test
    // relies on that null.
    Tpanel_AddEditRecord* Panel() const {
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<Tpanel_AddEditRecord*>(form->Components(i))) return p;
        return nullptr;
    }
    // The action point in the middle of the record's first row (30-minute rows, 12:00 is row 25).
    void PointAtRow(int row) {
        // Scrolling has to come before CellRect, because the cell's position depends on the top
        // row. Row 25 gives top row 23, which leaves two rows above the target.
        grid->SetTopRow(row - 2);
        const vcl::TRect r = grid->CellRect(1, row);
        // Twenty pixels in from the cell's left edge falls inside a record's block, which starts
        // 15 pixels in.
        grid->SetActionPoint({r.Left + 20, r.Top + r.Height() / 2});
    }
    // Gives the first field of the first row as text. An inactive, empty or null result comes back
    // as "NULL", so it cannot be mistaken for a count of "0".
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalar", ds);
        return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : "NULL";
    }
};

TEST_F(DayGridRecords, ARecordFromACellThroughItsLife) {
    // new: the selected cell gives the interval, the grid its client data
    grid->SetCol(1);
    // With 30-minute rows and row 1 at midnight, row 25 starts at (25 - 1) * 30 = 720 minutes,
    // which is 12:00.
    grid->SetRow(25);
    grid->AddRecord();
    // The pointer and the frame reference below are kept for the whole test: closing the panel
    // hides it, and later actions show the same one with another caption.
    Tpanel_AddEditRecord* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), "Запись клиента на прием");
    EXPECT_TRUE(panel->Visible());
    EXPECT_FALSE(grid->Enabled()) << "blocked under the panel";
    auto& f = panel->Frame();
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", f.clExpressInsRec->FieldByName("dtbeg").AsDateTime()), "12:00");
    EXPECT_EQ(rtl::FormatDateTime("hh:nn", f.clExpressInsRec->FieldByName("dtend").AsDateTime()), "12:30");
    EXPECT_EQ(f.clExpressInsRec->FieldByName("idoperator").AsInteger(), 107);
    panel->OkClick(nullptr);
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(grid->Enabled());
    ASSERT_EQ(grid->NonBaseClientRecords().Count(), 1) << "the grid reloaded";
    // Kept to prove after the transfer that the same record moved, rather than a new one replacing
    // it.
    const std::string id = grid->NonBaseClientRecords().Items(0)->IdRecord();
    EXPECT_EQ(grid->NonBaseClientRecords().Items(0)->ClientFIO(), "Кузнецова Анна");

    // the client came: asked, marked, reloaded with the new code
    PointAtRow(25);
    // The answer must be scripted before the click, since the question is asked and answered
    // inside that call.
    dialogs.Answer("Установить статус \"Клиент явился\"?", vcl::mrYes);
    grid->ClickOnNonBaseClientRec(8);
    ASSERT_EQ(grid->NonBaseClientRecords().Count(), 1);
    EXPECT_EQ(grid->NonBaseClientRecords().Items(0)->CodeStatus(), 11);

    // a transfer in the day view: the grid follows the doctor chosen in the panel, the row stays one
    PointAtRow(25);
    grid->ClickOnNonBaseClientRec(5);
    EXPECT_EQ(panel->Caption(), "Перенос клиента к другому специалисту");
    EXPECT_TRUE(f.lcbDoctor->Enabled());
    f.lcbDoctor->SelectItem(f.lcbDoctor->Items().IndexOf("Иванова И.И."));
    // The grid has already switched doctor before OK is pressed; the choice in the look-up alone
    // does it.
    EXPECT_EQ(grid->IdDoctor, 6) << "the grid follows the look-up";
    panel->OkClick(nullptr);
    // One row with doctor 6 shows that the transfer changed the stored record and left no copy
    // with doctor 5.
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_mkrtu_record_to_priem"), "1");
    EXPECT_EQ(Scalar("select iddoctor from dbo.repl_mkrtu_record_to_priem"), "6");
    ASSERT_EQ(grid->NonBaseClientRecords().Count(), 1) << "the new doctor's day";
    EXPECT_EQ(grid->NonBaseClientRecords().Items(0)->IdRecord(), id);

    // deleted from the cell menu
    PointAtRow(25);
    grid->ClickOnNonBaseClientRec(3);
    EXPECT_EQ(panel->Caption(), "Удаление записи клиента на прием");
    EXPECT_EQ(panel->Form()->rzBtnSet->Caption(), "Удалить");
    panel->ApplyClick(nullptr);
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_mkrtu_record_to_priem"), "0");
    EXPECT_EQ(grid->NonBaseClientRecords().Count(), 0);
}

TEST_F(DayGridRecords, ADoctorWithoutWorkingTimeTakesNoRecordInTheDoctorsViews) {
    grid->SetDayView(3);
    grid->Doctors().Clear();
    auto* doctor = grid->Doctors().Add();
    doctor->SetIdDoctor(6);
    doctor->SetIdGlobalClinic(kClinic);
    // The refusal hangs on this flag in the grid's doctor list: the table still holds working
    // hours for doctor 6 on this day.
    doctor->SetHasWorkTime(false);
    grid->SetCol(1);
    grid->SetRow(25);
    grid->AddRecord();
    // Comparing the whole list also proves that no other message was shown.
    EXPECT_EQ(dialogs.Texts(),
              std::vector<std::string>{"Врач не работает! Вы не имеете права записывать клиента на прием!"});
    EXPECT_EQ(Panel(), nullptr) << "nothing opened";
}

} // namespace
