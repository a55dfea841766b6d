// The waiting list and the status dialog of a record, over the real server in-process on the reference
// database, dialogs and modal forms scripted, the card module the recording stand-in.

#include "modules/frontdesk/lists/Tfr_ChangeStatusRecord.h"
#include "modules/frontdesk/lists/Tmk_new_WaitSheet.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tmkrt_ResultOfSearch.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

namespace {

using frontdesk::Tfr_ChangeStatusRecord;
using frontdesk::Tmk_new_WaitSheet;

constexpr const char* kR1 = "{AAAAAAAA-0000-4000-8000-000000000001}"; // a caller without a card
constexpr const char* kR2 = "{AAAAAAAA-0000-4000-8000-000000000002}"; // a record with a real card, came

class WaitSheetTest : public frontdesk::testing::FrontdeskTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    // Created with form as its owner and freed with it; the last test replaces both together.
    Tmk_new_WaitSheet* list = nullptr;
    // A hook adds its entry as its last step, so the vector also proves that the hook ran to its
    // end: an assertion that fails inside leaves only the hook.
    std::vector<std::string> modals; // what the modal forms did

    void SetUp() override {
        FrontdeskTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
        // The surname here and the visit's code below contain a quote, doubled for SQL, so the
        // list's code has to cope with one in its data.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL) values (" + c + ", 'C1', N'О''Нил')");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + c +
             ", 'K1', 'C1', N'Барсик')");
        // a visit put on the waiting list
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, TDOC, DatDoc, "
             "N_US_KINDVIS, rsp_isSet) values (" + c + ", N'D''1', 'K1', 2, '" + today + " 08:00', N'Прививка', 1)");
        // The first record has no card and its phone is written with blanks and a dash; the second
        // has the card K7 and the status 11 already.
        Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, isRealKart, idKart, "
             "idglobal_clinic_Kart, client_fio, client_phone, pet_info, codestatus) values "
             "('" + std::string(kR1) + "', " + c + ", 42, '" + today + " 09:00', 0, NULL, NULL, N'Звонивший', "
             "N'8 916 000-00-01', N'Кеша', NULL), "
             "('" + std::string(kR2) + "', " + c + ", 42, '" + today + " 10:00', 1, 'K7', " + c +
             ", N'Петров', N'89160000002', N'Рекс', 11)");
        // the phone search reads the local cards
        Exec("insert into dbo.Clients (ID_Client, FAMIL, tel_sot) values ('C9', N'Сидоров', N'89160000001')");
        // The card K9 is the one the phone search should find: its owner's number has the same
        // digits as the first record's, written without separators.
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K9', 'C9', N'Кеша')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 600);
        list = new Tmk_new_WaitSheet(form.get());
        list->RemoteServer = &connection;
        // The list's query helper is given the connection separately from the list itself; both
        // are set before LoadData.
        list->SQLWork->SetRemoteServer(&connection);
        list->UserInfo->Login = "reg";
        list->UserInfo->Password = "pw";
        list->LoadData();
        // The result is dropped on purpose: the call is made for its effect on the log, before a
        // test starts to look at it.
        CardCalls();
    }
    void TearDown() override {
        form.reset();
        FrontdeskTest::TearDown();
    }
    // Moves to the row of a pet.
    void Row(const std::string& pet) {
        auto& ds = *list->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("ShortName").AsString() == pet) return;
        FAIL() << pet;
    }
    // Gives status, real card flag and card as one text, with NULL as an empty part: "/False/" is
    // the first record untouched, "11/True/K9" the same record linked and marked as come.
    std::string Status(const char* record) {
        data::TClientDataSet ds;
        work->OpenQuery(std::string("select codestatus, isRealKart, idKart from dbo.repl_mkrtu_record_to_priem where idrrr='") +
                            record + "'",
                        "dsWaitCheck", ds);
        return ds.FieldByName("codestatus").AsString() + "/" + ds.FieldByName("isRealKart").AsString() + "/" +
               ds.FieldByName("idKart").AsString();
    }
};

TEST_F(WaitSheetTest, RowsColourByRecordAndTheirColumns) {
    auto& ds = *list->clLoadData;
    // One visit and two call records.
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(list->DBGridEh1->ColumnCount(), 10);
    EXPECT_EQ(list->DBGridEh1->Columns(2).TitleCaption(), "По записи| ");
    EXPECT_FALSE(list->DBGridEh1->Columns(0).TitleButton());
    EXPECT_TRUE(list->DBGridEh1->Columns(4).TitleButton());
    EXPECT_FALSE(list->RzToolButton1->Visible());
    // The visit keeps the window colour in its name cell and is marked only in the isRec column,
    // while a call record is coloured in the name cell too.
    struct Case {
        const char* pet;
        const char* column;
        vcl::TColor colour;
    } cases[] = {
        {"Барсик", "ShortName", vcl::clWindow},
        {"Барсик", "isRec", Tmk_new_WaitSheet::kCardInRecordColumn},
        {"Кеша", "ShortName", Tmk_new_WaitSheet::kCallRecord},
        {"Кеша", "isRec", Tmk_new_WaitSheet::kCallRecord},
        {"Рекс", "ShortName", Tmk_new_WaitSheet::kCallRecord}, // came, but a record: yellow wins
    };
    for (const Case& c : cases) {
        Row(c.pet);
        // Starts from the window colour for each case, so a handler that leaves the background
        // alone gives clWindow and no colour carries over from the case before.
        vcl::TColor bg = vcl::clWindow;
        vcl::TFont font;
        // The handler is called directly and takes the row from the dataset's current record,
        // which Row has just set.
        list->GridGetCellParams(nullptr, list->DBGridEh1->FindColumn(c.column), font, bg, 0);
        EXPECT_EQ(bg, c.colour) << c.pet << " " << c.column;
    }
}

TEST_F(WaitSheetTest, ACardIsTakenOffOnYesAndOpensEitherWayAFailureIsOffered) {
    vcl::TDialogScript dialogs;
    Row("Барсик");
    dialogs.Answer("Убрать карту из листа ожидания?", vcl::mrNo);
    list->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("KartaSee_Global|"), std::string::npos) << "No still opens the card";
    // After No the visit is still on the list, so the same row can serve the next round.
    EXPECT_EQ(list->clLoadData->RecordCount(), 3);
    Row("Барсик");
    dialogs.Answer("Убрать карту из листа ожидания?", vcl::mrYes);
    list->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("|K1|R003|" + std::string(kClinic) + "||"), std::string::npos);
    EXPECT_EQ(list->clLoadData->RecordCount(), 2) << "taken off and refreshed";
    // a removal the database refuses is offered, and the card still opens
    Exec("update dbo.repl_hh_history_documents set rsp_isSet = 1");
    // The update above sets the mark again, and this refresh brings the visit that was taken off
    // back for a third round.
    list->RefreshData();
    Row("Барсик");
    // Dropped only now, since the successful removal above needed the procedure.
    Exec("drop procedure dbo.pr_MoveDocumentFromWaitSheet");
    dialogs.Answer("Убрать карту из листа ожидания?", vcl::mrYes);
    // The second box comes from the failed removal. Answers are queued in the order the boxes
    // appear.
    dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    list->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("|K1|R003|"), std::string::npos);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(WaitSheetTest, ARecordWithoutACardIsLinkedByPhoneThenCameAndTheCardOpens) {
    vcl::TDialogScript dialogs;
    // Stands in for the modal run of the status form, whose first control is the dialog itself.
    list->RunModalForm = [&](vcl::TForm& status) {
        auto* dialog = dynamic_cast<Tfr_ChangeStatusRecord*>(status.Controls(0));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(status.Caption(), "Смена статуса записи");
        EXPECT_EQ(dialog->rzStatusRec->Caption(), "Нет реальной карты");
        EXPECT_TRUE(dialog->rzBtnLinkKart->Visible());
        EXPECT_EQ(dialog->Phone(), "8 916 000-00-01");
        EXPECT_EQ(dialog->RzLabel1->Caption(), "Кеша");
        // The inner hook has to be set before the link button is clicked, as that click opens the
        // search form.
        dialog->RunModalForm = [&](vcl::TForm& search) {
            auto* found = dynamic_cast<common::Tmkrt_ResultOfSearch*>(search.Controls(0));
            ASSERT_NE(found, nullptr);
            // "8 916 000-00-01" has found the card stored with "89160000001", so the search does
            // not compare the numbers as they are written.
            ASSERT_EQ(found->clLoadData->RecordCount(), 1);
            search.SetModalResult(vcl::mrOk);
        };
        dialog->rzBtnLinkKart->Click();
        EXPECT_EQ(dialog->rzStatusRec->Caption(), "Есть реальная карта") << "read again after the refresh";
        EXPECT_FALSE(dialog->rzBtnLinkKart->Visible());
        // The button for a client who came: it closes the form with OK and, as the status checked
        // below shows, sets 11.
        dialog->RzButton1->Click();
        EXPECT_EQ(status.ModalResult(), vcl::mrOk);
        modals.push_back("came");
    };
    Row("Кеша");
    list->DBGridEh1->DblClick();
    EXPECT_EQ(modals, std::vector<std::string>{"came"});
    EXPECT_EQ(Status(kR1), "11/True/K9");
    // The card opened is K9, which the row did not have when it was double-clicked; the list must
    // use the card linked meanwhile.
    EXPECT_NE(CardCalls().find("|K9|R003|"), std::string::npos);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(WaitSheetTest, NotComeClosesEvenAfterAnErrorAndARecordWithoutItsKeyDoesNothing) {
    vcl::TDialogScript dialogs;
    list->RunModalForm = [&](vcl::TForm& status) {
        auto* dialog = dynamic_cast<Tfr_ChangeStatusRecord*>(status.Controls(0));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->rzStatusRec->Caption(), "Есть реальная карта");
        EXPECT_FALSE(dialog->rzBtnLinkKart->Visible());
        // the procedure fails: the error is offered, the dialog closes with OK all the same
        Exec("drop procedure dbo.prsys_waitSheet_ClientNonCome");
        // The answer is queued inside the hook, just before the click whose call fails because the
        // procedure has been dropped.
        dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
        dialog->RzButton2->Click();
        EXPECT_EQ(status.ModalResult(), vcl::mrOk);
        modals.push_back("not come");
    };
    Row("Рекс");
    list->DBGridEh1->DblClick();
    EXPECT_EQ(modals, std::vector<std::string>{"not come"});
    // The failed call does not stop the list from opening the card.
    EXPECT_NE(CardCalls().find("|K7|R003|"), std::string::npos) << "the record has a real card";
    // a record row without its key
    Row("Кеша");
    list->clLoadData->Edit();
    // Empties the key in the list's own row, which stays a call record in every other respect.
    list->clLoadData->FieldByName("idrrr_CallRecord").Clear();
    list->clLoadData->Post();
    list->DBGridEh1->DblClick();
    // The hook is still set and would have added a second entry, so the dialog was not opened at
    // all.
    EXPECT_EQ(modals.size(), 1u);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(WaitSheetTest, CancellingThePhoneSearchChangesNothing) {
    list->RunModalForm = [&](vcl::TForm& status) {
        auto* dialog = dynamic_cast<Tfr_ChangeStatusRecord*>(status.Controls(0));
        ASSERT_NE(dialog, nullptr);
        // The search is cancelled although a matching card exists, so the unchanged record is due
        // to the cancel and not to an empty result.
        dialog->RunModalForm = [](vcl::TForm& search) { search.SetModalResult(vcl::mrCancel); };
        dialog->rzBtnLinkKart->Click();
        EXPECT_EQ(dialog->rzStatusRec->Caption(), "Нет реальной карты");
        // The status form is cancelled too, so neither a status nor a card may come of the double
        // click.
        status.SetModalResult(vcl::mrCancel);
    };
    Row("Кеша");
    list->DBGridEh1->DblClick();
    EXPECT_EQ(Status(kR1), "/False/");
    EXPECT_EQ(CardCalls(), "");
}

// Under the real fonts the list and the status dialog show their captions whole.
TEST_F(WaitSheetTest, TheListAndTheStatusDialogShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    // The list made in SetUp was laid out before the real fonts were in force, so it is thrown
    // away and built again under them.
    form.reset();
    form = std::make_unique<vcl::TForm>(nullptr);
    list = new Tmk_new_WaitSheet(form.get());
    form->SetBounds(0, 0, 1280, 700); // as wide as the catalogue's tab on that screen
    list->RemoteServer = &connection;
    list->SQLWork->SetRemoteServer(&connection);
    list->LoadData();
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
    vcl::TForm status(nullptr);
    // Owned by the status form on the stack and destroyed with it.
    auto* dialog = new Tfr_ChangeStatusRecord(&status);
    dialog->SetShortName("Кеша");
    status.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(status).cut), "");
}

} // namespace
