// The bills tab of a visit document over the real server in-process and the emulated register: every
// deletion path (summary bill, daily report not sent and sent, invoices, the refund of a bill paid through
// the register cancelled and done), the date and number of a bill, the marks and quick-payment code states
// of the grid, the rights of the commands, the quick code, the mark for deletion, the bill's print on the
// clinic web service stand-in, the stock invoices, and the journal's use.
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_MoneyBack.h"
#include "modules/clientcards/money/Tfr_billsSee.h"

#include "MoneyTestSupport.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Tfr_EditData.h"
#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"
#include "outside/clinicweb/ClinicWebService.h"
#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using clientcards::testing::AnswerDialogs;

using clientcards::Tfr_billsSee;

// The document that ties the fixture together: the header dataset carries it, AddBill writes it
// into the bill's DOCUM_CODE and into the invoice's OSNOVANIE, so both rows turn up when the tab
// loads this document.
constexpr const char* kDoc = "DOC-BS1";
// Written by AddBill into the bill's idSvodReport and into a matching AA_SVOD_REPORT row. The two
// must agree, or the bill would point at a report that does not exist.
constexpr const char* kReport = "{E1000000-0000-4000-8000-000000000001}";
// A bill counts as part of a summary bill once its idLink holds this. AddBill sets it on the bill
// alone; the test that carries the refund through plants the payment link rows itself.
constexpr const char* kLink = "{D1000000-0000-4000-8000-000000000001}";


// Builds the tab as its host would: a form owns the frame, a one-row dataset stands for the
// document header and a button for the host's services refresh. Tests plant rows with AddBill,
// call Load, declare an AnswerDialogs to script the questions, run a command, and then read the
// result back from the database rather than from the frame.
class BillsSeeTest : public common::testing::KassaTest {
protected:
    // Owns the frame and the button, which are plain pointers below. Resetting it ends their life
    // too.
    std::unique_ptr<vcl::TForm> form;
    Tfr_billsSee* frame = nullptr;
    data::TClientDataSet header;
    vcl::TButton* servicesRefresh = nullptr;
    // Clicks the frame made on the host's services button. Tests use it to tell which deletion
    // paths reach the refresh.
    int servicesRefreshed = 0;

    void SetUp() override {
        // Refund windows an earlier test left on the application-wide screen list are freed first.
        // The walk goes from the end because deleting a form takes it off the list and shifts the
        // indexes after it.
        for (int i = vcl::Screen->FormCount() - 1; i >= 0; --i)
            if (vcl::Screen->Forms(i)->Name() == "frmMoneyBack") delete vcl::Screen->Forms(i);
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-000000000003");
        // A failed ASSERT inside a helper returns from that helper only, so the failure has to be
        // looked up here to stop the setup.
        if (HasFatalFailure()) return;
        // ID 5 and IDDoctor 7 differ on purpose of the checks: the rebuilt report must name 7, the
        // doctor, and not 5. The mklog value has to match the frame's Login below.
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values (newid(), '" +
             std::string(kClinic) + "', 5, 7, N'admin', N'Иванова А. П.')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email, tel_sot) values ('BC1', N'Счетов С.С.', "
             "'bc1@example.com', '+79005550101')");
        // The header needs no table: a select of constants gives one row with the two fields, the
        // document code and the clinic.
        work->OpenQuery(std::string("select '") + kDoc + "' as DOCUM_CODE, '" + kClinic + "' as idglobal_clinic",
                        "clHeader", header);
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_billsSee(form.get());
        frame->SetRemoteServer(&connection);
        // The header source and the identity fields are set before a test calls Load, since the
        // bills are looked up by the header's document and the commands by the user's group.
        frame->HeaderSource->SetDataSet(&header);
        frame->IdGlobalClinic = kClinic;
        frame->Login = "admin";
        // The group the rights rows refer to: GrantAll and the rights test insert idcl 3, so a
        // change here must be made there as well.
        frame->UserGroup = 3;
        servicesRefresh = new vcl::TButton(form.get());
        servicesRefresh->OnClick = [this](vcl::TObject*) { ++servicesRefreshed; };
        frame->ServicesRefreshButton = servicesRefresh;
    }
    void TearDown() override {
        // The frame goes first because its HeaderSource still points at header. Left to the member
        // order, header would be destroyed before the form.
        form.reset();
        header.Close();
        KassaTest::TearDown();
    }
    // Gives the first value as text, so counts and flags are compared with strings such as "1",
    // and sums pass through std::stod.
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // A null pointer becomes the SQL word NULL without quotes, other text a quoted literal.
    // Apostrophes are not doubled, so it suits constants like the ids above.
    static std::string Q(const char* v) { return v ? std::string("'") + v + "'" : "NULL"; }
    // A bill of 200 with its payment (through the register when `cash`), and one stock invoice of the document.
    int AddBill(bool cash, const char* report = nullptr, bool reportSent = false, const char* link = nullptr) {
        // The report and link ids decide which deletion path the bill takes; with both null it is
        // a plain bill.
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, DOCUM_CODE, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, "
             "idglobal_clinic, isDell, idSvodReport, idLink) values ('BC1', '" + std::string(kDoc) +
             "', N'С-1', '20240305 10:00:00', 200, NEWID(), '" + kClinic + "', 0, " + Q(report) + ", " + Q(link) + ")");
        // Reads back the id of the bill just inserted. It relies on ids growing, so that the
        // greatest is the newest.
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
             "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) values (" + bill + ", 1, N'Осмотр', 200, 200, 0, 1, 0, 200)");
        // What makes a payment a register payment is a filled idcheck; amount and TYPEPAY are the
        // same in both cases. With NULL the bill can be deleted without a refund.
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL, idcheck) values ('BC1', 200, 1, " + bill + ", " +
             (cash ? "NEWID()" : "NULL") + ")");
        // The report row exists only along with a report id. Its flag is the reverse of the
        // parameter: reportSent true writes isDontSendReport 0, false writes 1.
        if (report)
            Exec("insert into dbo.AA_SVOD_REPORT (idglobal_clinic, dtReport, idSvodReport, isDontSendReport, SUMMA) values ('" +
                 std::string(kClinic) + "', '20240305', " + Q(report) + ", " + (reportSent ? "0" : "1") + ", 200)");
        // The invoice code is built from the bill id, for example NK-12 for bill 12, which lets
        // Invoices find the invoice of one bill even after other bills were added.
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, DT, NB, OSNOVANIE) values ('NK-" + bill +
             "', '20240305 10:05:00', N'Н-1', '" + kDoc + "')");
        return std::stoi(bill);
    }
    // Rights and rows planted in the database show in the frame after this call, so tests do their
    // inserts first. The ASSERT leaves this helper only and marks the test failed.
    void Load() {
        frame->LoadData();
        ASSERT_TRUE(frame->clListBillInDoc->Active());
    }
    // Deletion is a flag on a row that stays, so the answer is "1" or "0"; a NULL flag reads as
    // "0".
    std::string Deleted(int bill) {
        return Scalar("select cast(isnull(isDell,0) as int) from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill));
    }
    // The group of the frame's user granted every right of the tab.
    void GrantAll() {
        // One enabled row per right, for group 3. Rights are picked up on loading, so this goes
        // before Load.
        for (const char* right :
             {clientcards::kRightDeleteBill, clientcards::kRightPrintBill, clientcards::kRightEditBill,
              clientcards::kRightDeleteInvoice, clientcards::kRightRedateInvoice})
            Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") + right +
                 "', 3, 1)");
    }
    std::string Invoices(int bill) {
        // Counts by the code AddBill gave the invoice, so the answer is "1" while it exists and
        // "0" once it is gone.
        return Scalar("select count(*) from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE='NK-" + std::to_string(bill) + "'");
    }
    // The chooser picks the first register; the refund frame presses "ОК" when `refund`, else it is cancelled.
    void ScriptRefund(AnswerDialogs& dialogs, bool refund) {
        // Handlers are keyed by form name and run when a modal form of that name opens, which lets
        // a blocking dialog be driven from inside the command that shows it.
        dialogs.byName["frmChooseKKM"] = [](vcl::TCustomForm& f) {
            auto* chooser = dynamic_cast<clientcards::Tfr_ListKKMKvos*>(f.FindComponent("fr_ListKKMKvos"));
            ASSERT_NE(chooser, nullptr);
            chooser->cbKKM->SetItemIndex(0);
            // Presses the chooser's own button handler, so the choice passes through the same code
            // as a user's click.
            chooser->RzButton1Click(nullptr);
        };
        // The flag is captured by value, because the handler runs long after this helper has
        // returned.
        dialogs.byName["frmMoneyBack"] = [refund](vcl::TCustomForm& f) {
            auto* back = dynamic_cast<clientcards::Tfr_MoneyBack*>(f.FindComponent("fr_MoneyBack"));
            ASSERT_NE(back, nullptr);
            if (refund) back->RzButton1Click(nullptr);
        };
    }
};

// The texts serve twice: as the expected questions in their order, and as keys in dialogs.no to
// answer one of them No. They must match the frame's wording to the letter.
const char* const kAsk1 = "Внимание! Удалить счет?";
const char* const kAsk2 = "Вы уверены? Восстановление невозможно! При удалении счета удаляются все накладные!";

TEST_F(BillsSeeTest, APlainBillGoesWithItsInvoicesAfterBothQuestions) {
    const int bill = AddBill(false);
    Load();
    // With nothing in dialogs.no, questions are answered Yes, so both pass and the deletion goes
    // through.
    AnswerDialogs dialogs;
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kAsk1, kAsk2}));
    EXPECT_EQ(Deleted(bill), "1");
    EXPECT_EQ(Invoices(bill), "0");
    EXPECT_EQ(servicesRefreshed, 1);
    // An empty invoice list in the frame shows that it was reloaded after the database rows went.
    EXPECT_TRUE(frame->clListNNN->IsEmpty());
}

TEST_F(BillsSeeTest, AnsweringNoToEitherQuestionDeletesNothingButRefreshesTheListsAndTheServices) {
    for (const char* no : {kAsk1, kAsk2}) {
        SCOPED_TRACE(no);
        const int bill = AddBill(false);
        Load();
        AnswerDialogs dialogs;
        // The first pass refuses the first question; the second pass accepts it and refuses the
        // next, so the stop is tried at both places.
        dialogs.no = {no};
        frame->DeleteBill();
        EXPECT_EQ(Deleted(bill), "0");
        EXPECT_EQ(Invoices(bill), "1");
        // Clears the pass's rows so that the next Load shows a single bill. Otherwise DeleteBill
        // might act on the bill left from the first pass.
        Exec("delete from dbo.AA_B_BILL");
        Exec("delete from dbo.AA_D_STOCKDOCUMS");
    }
    // One refresh for each of the two passes: the counter runs on, as both share one fixture.
    EXPECT_EQ(servicesRefreshed, 2);
}

TEST_F(BillsSeeTest, ABillOfASummaryBillIsRefusedAndOffersTheRefundOfTheWholeSummaryBill) {
    const int bill = AddBill(false, nullptr, false, kLink);
    Load();
    AnswerDialogs dialogs;
    // The refusal itself is a message; only the offer of the refund is answered No here.
    dialogs.no = {"Сделать возврат по всему сводному счету?"};
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Счет вошел в сводный счет, удаление из документа запрещено!",
                                                       "Сделать возврат по всему сводному счету?"}));
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(Invoices(bill), "1");
    // on Yes the register chooser opens (cancelled here: nothing printed)
    AnswerDialogs yes;
    // The same bill again, this time with the offer accepted. The newer AnswerDialogs receives the
    // dialogs while the older one is still in scope.
    frame->DeleteBill();
    EXPECT_EQ(yes.modals, std::vector<std::string>{"frmChooseKKM"});
    EXPECT_EQ(Deleted(bill), "0");
    // Neither the declined offer nor the cancelled chooser touches the services list, unlike a
    // plain deletion answered No.
    EXPECT_EQ(servicesRefreshed, 0);
}

TEST_F(BillsSeeTest, TheRefundOfTheWholeSummaryBillPrintsItsReturnAndCancelsItsBills) {
    const int bill = AddBill(false, nullptr, false, kLink);
    const std::string id = std::to_string(bill), link = kLink;
    // The refund works on the summary bill as a whole, so the payment needs the link too, along
    // with a paid link row, its position and its payment of 200.
    Exec("update dbo.AA_B_PAYS set idLink='" + link + "' where ID_BILL=" + id);
    Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, AmbCard) "
         "values ('" +
         link + "', dbo.getClinicID(), 'BC1', " + id + ", 1, 'BC1')");
    Exec("insert into dbo.AA_PAY_LINK_POSITIONS values ('" + link + "', 1, N'Осмотр', 200, 1, 200, 0)");
    Exec("insert into dbo.AA_PAY_LINK_PAYS values ('" + link +
         "', 1, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', 200, 0)");
    // The register operation of the sale, kind 10, for the same link and sum. The refund is
    // expected to add one of kind 11 beside it.
    Exec("insert into dbo.AA_MKASSA (idcheck, idkindoper, idclient, idlink, sumsale) values (NEWID(), 10, "
         "'BC1', '" +
         link + "', 200)");
    Load();
    AnswerDialogs dialogs;
    // The flag has no effect on this path: the refund frame does not open, and the chooser is the
    // sole modal form.
    ScriptRefund(dialogs, false); // the chooser takes the first register
    // Taken before the command, so the check below compares the difference and does not depend on
    // receipts printed earlier.
    const auto returns = Reg()->State().totals.receiptsCount[2];
    frame->DeleteBill();
    // Stops the test before index 2 is read from a shorter list. The first two texts are the
    // refusal and the offer.
    ASSERT_GE(dialogs.texts.size(), 3u) << ::testing::PrintToString(dialogs.texts);
    EXPECT_EQ(dialogs.texts[2], "Печать чека ВОЗВРАТА по сводному счету " + link);
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{"frmChooseKKM"});
    EXPECT_EQ(Reg()->State().totals.receiptsCount[2], returns + 1) << "the return receipt on the register";
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_MKASSA where idkindoper=11 and idlink='" + link + "'"),
              "1");
    EXPECT_EQ(Deleted(bill), "1");
    // The sum over the client's payments is checked, not a row count: the 200 that was paid has to
    // be balanced to nothing.
    EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 0)
        << "the payment given back";
}

TEST_F(BillsSeeTest, ABillOfADailyReportNotSentIsTakenOutOfTheReportOnly) {
    const int bill = AddBill(false, kReport, false);
    Load();
    AnswerDialogs dialogs;
    frame->DeleteBill();
    // A single question, answered Yes, which leads to detaching and not to deletion; the two usual
    // deletion questions are not asked.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Счет вошел в сводный суточный отчет! Отвязать его от отчета?"});
    // The cleared report id reads as empty text. A second deletion attempt would then find an
    // ordinary bill.
    EXPECT_EQ(Scalar("select idSvodReport from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill)), "");
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(Invoices(bill), "1");
}

TEST_F(BillsSeeTest, ABillOfASentReportIsDeletedByTheDatabaseWhichRebuildsTheReportWithTheUsersDoctor) {
    const int bill = AddBill(false, kReport, true);
    Load();
    AnswerDialogs dialogs;
    frame->DeleteBill();
    // This one question replaces the two of a plain bill.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{
                                 "Счет вошел в отправленный сводный суточный отчет! Удалить счет и переформировать отчет?"});
    EXPECT_EQ(Deleted(bill), "1");
    // The tail shared by both queries on the report row, so they are sure to read the same report.
    const std::string where = std::string(" from dbo.AA_SVOD_REPORT where idSvodReport='") + kReport + "'";
    // 7 is the IDDoctor of the user row planted in SetUp, so the login was resolved to its doctor.
    EXPECT_EQ(Scalar("select idWhoDo" + where), "7");
    // The report began at 200 with this bill as its only one, so after the rebuild nothing is left
    // to sum.
    EXPECT_EQ(std::stod(Scalar("select SUMMA" + where)), 0);
}

TEST_F(BillsSeeTest, ACashPaidBillIsRefundedFirstAndLosesItsInvoicesOnlyWithTheRefund) {
    // cancelled in the refund frame: bill, payment and invoices intact
    const int bill = AddBill(true);
    Load();
    {
        AnswerDialogs dialogs;
        ScriptRefund(dialogs, false);
        frame->DeleteBill();
        // The order matters: the register is chosen before the refund frame opens.
        EXPECT_EQ(dialogs.modals, (std::vector<std::string>{"frmChooseKKM", "frmMoneyBack"}));
        EXPECT_EQ(Deleted(bill), "0");
        EXPECT_EQ(Invoices(bill), "1");
        EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 200);
        // A cancelled refund hands over no log, so the text found in the next block can come only
        // from the refund done there.
        EXPECT_EQ(frame->RefundLog, "");
    }
    // the refund done: the return receipt, the bill cancelled with its payment given back, the invoices gone
    {
        AnswerDialogs dialogs;
        ScriptRefund(dialogs, true);
        const auto returns = Reg()->State().totals.receiptsCount[2];
        frame->DeleteBill();
        // The dialogs' texts are printed on failure, since a refund that stops usually says why in
        // a message.
        EXPECT_EQ(Reg()->State().totals.receiptsCount[2], returns + 1) << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(Deleted(bill), "1");
        EXPECT_EQ(Invoices(bill), "0");
        EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 0);
        // the refund frame's log handed over on its OK
        EXPECT_NE(frame->RefundLog.find("Закрыли чек возврата"), std::string::npos) << frame->RefundLog;
    }
}

// A refund the register breaks off at its closing leaves the refund frame open; closed without a refund,
// the bill keeps its payment and its invoices.
TEST_F(BillsSeeTest, ARefundTheRegisterBreaksOffKeepsTheBillAndItsInvoices) {
    const int bill = AddBill(true);
    Load();
    AnswerDialogs dialogs;
    // The refund is confirmed this time, so the failure comes from the register and not from the
    // user.
    ScriptRefund(dialogs, true);
    {
        // The fault lives for this block only: the register is broken during DeleteBill and
        // restored before the checks.
        clientcards::testing::BreakEachReceipt broken(rec10, "closereceipt",
                                                      fiscal::Fault::CommunicationLost);
        frame->DeleteBill();
    }
    EXPECT_EQ(dialogs.modals, (std::vector<std::string>{"frmChooseKKM", "frmMoneyBack"}));
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(Invoices(bill), "1");
    EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 200);
    // No operation is recorded for the client, so a return that did not close leaves no trace in
    // the register's journal table.
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_MKASSA where idclient='BC1'"), "0");
}

TEST_F(BillsSeeTest, TheDatabaseRefusesToDeleteACashPaidBillWithoutARefund) {
    const int bill = AddBill(true);
    // Earlier errors are dropped so that a text found afterwards belongs to the call below.
    work->Errors().Clear();
    // Calls the procedure directly, past the frame, to show that the rule is also kept by the
    // database itself. The error is collected on the connection and read on the next line.
    work->ExecSQL("exec dbo.ZQ_DELETE_BILL " + std::to_string(bill) + ",0,NULL, NULL, NULL, NULL, NULL, NULL");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(Deleted(bill), "0");
}

TEST_F(BillsSeeTest, AnEmptyBillListDeletesAndClicksNothing) {
    Load();
    AnswerDialogs dialogs;
    // The list is open but has no row. Both commands must leave before asking anything, and the
    // services button stays unpressed.
    frame->DeleteBill();
    frame->EditBillDateAndNumber();
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{});
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{});
    EXPECT_EQ(servicesRefreshed, 0);
}

TEST_F(BillsSeeTest, DateAndNumberAreWrittenBackWithMillisecondsAfterAColon) {
    const int bill = AddBill(false);
    Exec("insert into dbo.repl_AA_B_BILL (gl_id_bill, idglobal_clinic, ID_BILL, NOMBER_BILL, DATE_BILL) select gl_id_bill, "
         "idglobal_clinic, ID_BILL, NOMBER_BILL, DATE_BILL from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill));
    Load();
    AnswerDialogs dialogs;
    dialogs.byName["frmDatNomBill"] = [](vcl::TCustomForm& f) {
        // The dialog edits the frame's own bill row through its data source. A cast to a reference
        // throws when the form is of another type, so no null check is needed.
        auto& row = *dynamic_cast<clientcards::Tfrm_datnombill&>(f).edNomber->DataSource()->DataSet();
        EXPECT_EQ(row.State(), data::TDataSetState::dsEdit);
        // The apostrophe tests the quoting: С-2'1 has to be sent as 'С-2''1' and stored with a
        // single one again.
        row.FieldByName("NOMBER_BILL").SetAsString("С-2'1");
        // The 250 milliseconds are there to be seen in the command: 11:12:13 and 250 give
        // 11:12:13:250, with a colon and not a point.
        row.FieldByName("DATE_BILL").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 6, 11, 12, 13, 250));
        f.SetModalResult(vcl::mrOk);
    };
    // Drops the commands of the loading, so the search below sees those of the edit alone.
    connection.proxy->commandTexts.clear();
    frame->EditBillDateAndNumber();
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{"frmDatNomBill"});
    // Compares whole command texts, the leading space included, so any change in how the statement
    // is put together fails here.
    EXPECT_NE(std::find(connection.proxy->commandTexts.begin(), connection.proxy->commandTexts.end(),
                        " EXECUTE pr_ZQ_EDIT_NDT_BILL " + std::to_string(bill) + ",'20240306 11:12:13:250','С-2''1'"),
              connection.proxy->commandTexts.end());
    EXPECT_EQ(Scalar("select NOMBER_BILL from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill)), "С-2'1");
    // The database and the frame's list are both checked: the edit must be stored and also be
    // visible.
    EXPECT_EQ(frame->clListBillInDoc->FieldByName("NOMBER_BILL").AsString(), "С-2'1");
}

TEST_F(BillsSeeTest, ABillOfADailyReportKeepsItsDateAndNumber) {
    // The report is one not sent yet, which is already enough to lock the bill.
    AddBill(false, kReport, false);
    Load();
    AnswerDialogs dialogs;
    frame->EditBillDateAndNumber();
    frame->MarkForDeletion();
    // The same message twice, one from each command, and no edit dialog after it.
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Счет вошел в сводный суточный отчет!",
                                                       "Счет вошел в сводный суточный отчет!"}));
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{});
}

// ---- the journal's use

TEST_F(BillsSeeTest, TheJournalGetsTheFirstBillAndItsActWithAndWithoutManyClinics) {
    const int bill = AddBill(false);
    const std::string gl = Scalar("select gl_id_bill from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill));
    // Both settings run on the same bill, so any difference in the act comes from MultiClinic.
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        // The journal names the document directly and calls LoadBillsOfDocument in place of
        // LoadData.
        frame->DocumCode = kDoc;
        frame->MultiClinic = multi;
        connection.proxy->commandTexts.clear();
        frame->LoadBillsOfDocument();
        EXPECT_EQ(frame->GetGlobalBillId(), gl);
        const std::string act = frame->GetBillActHtml();
        EXPECT_NE(act.find("Счет С-1"), std::string::npos) << act;
        // The word for the clinic must be present exactly when multi is true, so one comparison
        // covers both directions.
        EXPECT_EQ(act.find("Клиника") != std::string::npos, multi);
        // With many clinics another function is asked, which takes the clinic as an extra argument
        // between the bill and the NULL.
        const std::string query = multi ? "select dbo.repl_fn_HTML_ACT_BILL('" + std::to_string(bill) + "','" + kClinic +
                                              "', NULL)"
                                        : "select dbo.fn_HTML_ACT_BILL('" + std::to_string(bill) + "', NULL)";
        EXPECT_EQ(connection.proxy->commandTexts.back(), query);
    }
}

TEST_F(BillsSeeTest, WithoutABillTheActIsEmptyAndNoActIsAskedFor) {
    frame->DocumCode = "NO-SUCH-DOC";
    frame->LoadBillsOfDocument();
    // Cleared after the loading, so that an empty list afterwards proves the act itself sent no
    // command.
    connection.proxy->commandTexts.clear();
    EXPECT_EQ(frame->GetBillActHtml(), "");
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(BillsSeeTest, AnActThatCannotBeReadIsEmptyAndItsErrorIsOffered) {
    AddBill(false);
    // Removing the function makes the act's query fail while the bill list still loads.
    Exec("drop function dbo.fn_HTML_ACT_BILL");
    frame->DocumCode = kDoc;
    frame->LoadBillsOfDocument();
    AnswerDialogs dialogs;
    // Answered No, so the error text is not shown and the offer remains the only dialog.
    dialogs.no = {"Ошибка выполнения запроса. Показать текст ошибки?"};
    EXPECT_EQ(frame->GetBillActHtml(), "");
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Ошибка выполнения запроса. Показать текст ошибки?"});
}

// ---- the grid's marks, the rights and the other commands

TEST_F(BillsSeeTest, EachBillShowsItsMarksItsQuickCodeStateAndItsLinkColour) {
    // One row of the table: how the bill is prepared and what the grid must then show for it. A
    // new state needs only a new row here.
    struct Case {
        const char* name;
        std::string update; // of the bill's row, after AddBill
        bool cash;
        const char* report;
        bool reportSent;
        // Columns left out are expected to show no picture, which MarkImageOf reports as -1; an
        // empty map means a bill with no marks.
        std::map<std::string, int> marks; // the mark columns that show one
        bool linkMark;
        const char* codeText;
        // The text starts at 19 when a picture stands before it and at 1 when there is none, in
        // which case the image is -1.
        int codeImage, codeLeft;
        // Follows the summary bill link alone, whereas linkMark needs the link together with
        // id_sost_SBP=1. The last two cases differ in just that state and tell the two apart.
        bool yellow;
    } cases[] = {
        {"plain", "", false, nullptr, false, {}, false, "Отсутствует", -1, 1, false},
        {"deleted, paid through the register, with loyalty",
         "isDell=1, isUDS=1, id_sostCode=1",
         true,
         nullptr,
         false,
         {{"SGS", clientcards::kMarkDeleted},
          {"SGS2", clientcards::kMarkCash},
          {"SGS3", clientcards::kMarkLoyalty}},
         false,
         "Доступен",
         clientcards::kMarkCodeAvailable,
         19,
         false},
        {"in a report not sent, code expired",
         "id_sostCode=2",
         false,
         kReport,
         false,
         {{"xSGS", clientcards::kMarkReportOpen}},
         false,
         "Просрочен",
         clientcards::kMarkCodeExpired,
         19,
         false},
        {"in a sent report, code activated",
         "id_sostCode=3",
         false,
         kReport,
         true,
         {{"xSGS", clientcards::kMarkReportSent}},
         false,
         "Активирован",
         clientcards::kMarkCodeActivated,
         19,
         false},
        {"fast payment without a link, code without one",
         "id_sost_SBP=1, id_sostCode=4",
         false,
         nullptr,
         false,
         {{"SGSsbp", clientcards::kMarkFastPayment}},
         false,
         "нет связки",
         clientcards::kMarkCodeNoLink,
         19,
         false},
        {"fast payment in a summary bill, unknown code state",
         std::string("id_sost_SBP=1, id_sostCode=7, idLink='") + kLink + "'",
         false,
         nullptr,
         false,
         {{"SGSsbp", clientcards::kMarkFastPayment}},
         true,
         "",
         -1,
         1,
         true},
        {"another fast-payment state in a summary bill",
         std::string("id_sost_SBP=2, idLink='") + kLink + "'",
         false,
         nullptr,
         false,
         {},
         false,
         "Отсутствует",
         -1,
         1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from dbo.AA_B_BILL");
        // The cases share one report id, so the earlier report row has to go before AddBill
        // inserts it again.
        Exec("delete from dbo.AA_SVOD_REPORT");
        const int bill = AddBill(c.cash, c.report, c.reportSent);
        if (!c.update.empty())
            Exec("update dbo.AA_B_BILL set " + c.update + " where ID_BILL=" + std::to_string(bill));
        Load();
        // The marks are read from the current row, so exactly one bill must be loaded for the
        // checks to concern this case.
        ASSERT_EQ(frame->clListBillInDoc->RecordCount(), 1);
        for (const char* field : {"xSGS", "SGS", "SGS2", "SGS3", "SGSsbp"}) {
            const auto it = c.marks.find(field);
            EXPECT_EQ(frame->MarkImageOf(field), it == c.marks.end() ? -1 : it->second) << field;
        }
        EXPECT_EQ(frame->LinkMarkShown(), c.linkMark);
        const auto code = frame->QuickCodeOf();
        EXPECT_EQ(code.Text, c.codeText);
        EXPECT_EQ(code.Image, c.codeImage);
        EXPECT_EQ(code.TextLeft, c.codeLeft);
        for (const char* field : {"SGSsbp", "SUMMA_BILL", "NOMBER_BILL"}) {
            // Colour goes to the fast-payment and sum columns; the number column keeps the default
            // it was given even for a summary bill.
            const bool yellow = c.yellow && std::string(field) != "NOMBER_BILL";
            // A TColor holds blue, green, red from the high byte down: 0xC4FFFF is blue C4 with
            // full green and red, a pale yellow.
            EXPECT_EQ(frame->BillCellColour(field, vcl::clWindow),
                      yellow ? vcl::TColor(0xC4FFFF) : vcl::clWindow)
                << field;
        }
    }
}

TEST_F(BillsSeeTest, ThePaintedGridDrawsTheMarksAndTheCodeTextAfterItsPicture) {
    const int bill = AddBill(true);
    // A code state with a picture, added to a register payment, gives the two pictures counted
    // below.
    Exec("update dbo.AA_B_BILL set id_sostCode=1 where ID_BILL=" + std::to_string(bill));
    form->SetBounds(0, 0, 1400, 700);
    Load();
    frame->gridBills->SetBounds(0, 0, 1400, 260);
    const auto ops = frame->gridBills->PaintToOps();
    int pictures = 0;
    const vcl::TDrawOp* text = nullptr;
    for (const auto& op : ops) {
        if (op.Kind == vcl::TDrawKind::Picture) {
            ++pictures;
            ASSERT_TRUE(op.Image);
            // Looks at a point inside the picture for the colour that marks transparency; finding
            // it there would mean the mask was not applied.
            EXPECT_NE(op.Image->Pixel(8, 8), vcl::RGB(255, 0, 254)) << "a mark is no transparent square";
        }
        // Keeps a pointer into ops, which is const and outlives its use, so the pointer stays
        // valid.
        if (op.Kind == vcl::TDrawKind::Text && op.Text == "Доступен") text = &op;
    }
    EXPECT_EQ(pictures, 2) << "the cash mark and the code's picture";
    ASSERT_NE(text, nullptr) << "the code's state in its cell";
    ASSERT_FALSE(text->Points.empty());
    // The offset is measured from the cell's own left edge, so it matches the 19 of QuickCodeOf
    // wherever the column stands.
    EXPECT_EQ(text->Points[0].X - text->Rect.Left, 19);
    // The mark columns carry a 0 as their value; painted as text it would show beside or in place
    // of the picture.
    for (const auto& op : ops)
        EXPECT_FALSE(op.Kind == vcl::TDrawKind::Text && op.Text == "0")
            << "no mark column shows its placeholder";
}

TEST_F(BillsSeeTest, EachCommandFollowsItsOwnRightOfTheGroup) {
    AddBill(false);
    // Pairs a right with the command it governs. The state is read through a function because it
    // changes with each Load.
    struct Case {
        const char* right;
        std::function<bool()> enabled;
    } cases[] = {{clientcards::kRightDeleteBill, [&] { return frame->btnDeleteBill->Enabled(); }},
                 {clientcards::kRightPrintBill, [&] { return frame->btnPrintBill->Enabled(); }},
                 {clientcards::kRightEditBill, [&] { return frame->btnEditBill->Enabled(); }},
                 {clientcards::kRightDeleteInvoice, [&] { return frame->btnDeleteNNN->Enabled(); }},
                 {clientcards::kRightRedateInvoice, [&] { return frame->miRedateNNN->Enabled(); }}};
    // Each round leaves a single right in the table, so a command tied to the wrong right shows up
    // as enabled or disabled out of turn.
    for (const auto& granted : cases) {
        SCOPED_TRACE(granted.right);
        Exec("delete from dbo.MKN_MKOBJCL");
        Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") +
             granted.right + "', 3, 1)");
        Load();
        // Both loops go over the same array by reference, so equal addresses mean the same entry:
        // one command is enabled and the other four are not.
        for (const auto& c : cases)
            EXPECT_EQ(c.enabled(), &c == &granted) << c.right;
        // These three depend on no right and stay enabled in every round.
        EXPECT_TRUE(frame->btnRefresh->Enabled());
        EXPECT_TRUE(frame->btnShowNNN->Enabled());
        EXPECT_TRUE(frame->miNewCode->Enabled());
    }
}

TEST_F(BillsSeeTest, ANewQuickCodeIsIssuedAndItsStateShown) {
    AddBill(false);
    Load();
    EXPECT_EQ(frame->QuickCodeOf().Text, "Отсутствует");
    AnswerDialogs dialogs;
    frame->miNewCode->Click();
    // The streamed part is evaluated only when the check fails, that is when texts has a first
    // element to take.
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    EXPECT_EQ(frame->QuickCodeOf().Text, "Доступен") << "reloaded";
    // The state text could come from the flag alone; the filled id shows that a code was really
    // attached to the bill.
    EXPECT_FALSE(frame->clListBillInDoc->FieldByName("id_uni_templink_code").IsNull());
}

TEST_F(BillsSeeTest, ABillIsMarkedForDeletionAndUnmarkedAfterItsQuestion) {
    const int bill = AddBill(false);
    Load();
    // The steps build on each other: the flag goes 0, 0, 1, 1, 0. The question depends on the
    // current flag, so their order cannot be changed.
    struct Step {
        const char* question;
        bool yes;
        const char* deleted;
    } steps[] = {{"Пометить счет С-1 на удаление?", false, "0"},
                 {"Пометить счет С-1 на удаление?", true, "1"},
                 {"Снять пометку удаления со счета С-1 ?", false, "1"},
                 {"Снять пометку удаления со счета С-1 ?", true, "0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.question) + (step.yes ? " yes" : " no"));
        AnswerDialogs dialogs;
        // Only the refusing steps list their question; the others rely on the default Yes.
        if (!step.yes) dialogs.no = {step.question};
        frame->MarkForDeletion();
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{step.question});
        EXPECT_EQ(Deleted(bill), step.deleted);
        // The picture must appear and vanish with the flag, which needs the list to be read again
        // after each step.
        EXPECT_EQ(frame->MarkImageOf("SGS") >= 0, std::string(step.deleted) == "1") << "the list reloaded";
    }
}

TEST_F(BillsSeeTest, AnInvoiceIsShownDeletedWithoutAQuestionAndRedatedWithoutMilliseconds) {
    const int bill = AddBill(false);
    vcl::TForm printWindow(nullptr);
    // Owned by printWindow through its constructor, so there is no delete for it.
    auto* view = new common::Tfr_printWebForm(&printWindow);
    frame->PrintView = view;
    GrantAll();
    Load();
    ASSERT_EQ(frame->clListNNN->RecordCount(), 1);
    {
        AnswerDialogs dialogs;
        frame->btnShowNNN->Click();
        EXPECT_EQ(dialogs.modals.size(), 1u) << "the print window shown modally";
        EXPECT_NE(view->HtmlLines().Text().find("Н-1"), std::string::npos) << view->HtmlLines().Text();
    }
    // re-dated through the date panel: the invoice's date loaded, the new one saved, the invoices reloaded
    auto& panel = frame->DatePanel();
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Дата накладной");
    frame->miRedateNNN->Click();
    EXPECT_TRUE(panel.Visible());
    // This is the date AddBill gave the invoice, so the panel was filled from the current row.
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss", panel.Value()), "20240305 10:05:00");
    panel.Editor().cxDateEdit1->SetDate(rtl::EncodeDate(2024, 3, 7));
    // Half a second is entered on purpose, to see it dropped from the command and from the stored
    // date.
    panel.Editor().cxTimeEdit1->SetTime(rtl::EncodeTime(8, 30, 15, 500));
    connection.proxy->commandTexts.clear();
    // Closed by hand first: if the list is active later, the panel's OK must have opened it anew.
    frame->clListNNN->Close();
    panel.OkClick(nullptr);
    EXPECT_FALSE(panel.Visible());
    bool sent = false;
    // Searches for the date as a part of the command, since the rest of the statement is of no
    // concern here. The closing quote right after the seconds excludes a millisecond part.
    for (const auto& text : connection.proxy->commandTexts)
        sent = sent || text.find("set @dt='20240307 08:30:15'") != std::string::npos;
    EXPECT_TRUE(sent) << "the date without milliseconds";
    // No condition is needed, as the document has one invoice. Style 120 cut to 19 characters ends
    // at the seconds.
    EXPECT_EQ(Scalar("select convert(nvarchar(19), DT, 120) from dbo.AA_D_STOCKDOCUMS"),
              "2024-03-07 08:30:15");
    EXPECT_TRUE(frame->clListNNN->Active()) << "the invoices reloaded by their refresh button";

    // A fresh recorder, so the empty list of texts speaks for this deletion alone.
    AnswerDialogs dialogs;
    frame->btnDeleteNNN->Click();
    EXPECT_TRUE(dialogs.texts.empty()) << "no question";
    EXPECT_EQ(Invoices(bill), "0");
    EXPECT_EQ(frame->clListNNN->RecordCount(), 0);
    EXPECT_EQ(Deleted(bill), "0") << "the bill stays";
}

// Adds a print window whose view talks to the in-process web service, and registers that service's
// address in the database, so that printing a bill can be followed up to the call it makes.
class BillsSeePrintTest : public BillsSeeTest {
protected:
    outside::TClinicWebService service;
    std::unique_ptr<vcl::TForm> printWindow;
    common::Tfr_printWebForm* view = nullptr;
    void SetUp() override {
        BillsSeeTest::SetUp();
        if (HasFatalFailure()) return;
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values "
             "('kiosk_weblink', N'" +
             service.Url("") + "', N'link-key')");
        printWindow = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(printWindow.get());
        view->SetRemoteServer(&connection);
        // The same address as in the connection row, so the view and the database lead to one
        // service.
        view->SetBaseUrl(service.Url(""));
        frame->PrintView = view;
    }
    void TearDown() override {
        // The frame lets go of the view before the window that owns it is freed; the base class
        // then destroys the frame.
        frame->PrintView = nullptr;
        printWindow.reset();
        BillsSeeTest::TearDown();
    }
};

TEST_F(BillsSeePrintTest, ABillPrintsOnTheServiceAndAnEmptyListPrintsNothing) {
    AnswerDialogs dialogs;
    // Granted before the first click, so that nothing is printed for want of a bill and not for
    // want of a right.
    GrantAll();
    Load(); // no bill yet
    frame->btnPrintBill->Click();
    EXPECT_TRUE(service.CallsTo("/rpc").empty());
    EXPECT_TRUE(dialogs.modals.empty());

    const int bill = AddBill(false);
    Load();
    frame->btnPrintBill->Click();
    // The page loads asynchronously; the calls are inspected after it is done, within ten seconds.
    EXPECT_TRUE(view->WebChromium->WaitForLoad(10000));
    EXPECT_EQ(printWindow->Caption(), "Печать счета");
    // Counts over both clicks, so the one on the empty list added no window.
    EXPECT_EQ(dialogs.modals.size(), 1u) << "the print window shown modally";
    const auto calls = service.CallsTo("/rpc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].RpcMethod, "billprint");
    std::string gl = Scalar("select convert(nvarchar(36), gl_id_bill) from dbo.AA_B_BILL where ID_BILL=" +
                            std::to_string(bill));
    // Both sides are raised to upper case, as the letters of the id may come in either case. The
    // spaces around the colon are part of the comparison.
    EXPECT_EQ(rtl::UpperCase(calls[0].Params), rtl::UpperCase("{\"gl-id-bill\" : \"" + gl + "\"}"));
}

// The tab made under the real fonts (the fonts come before the fixture's frame).
class BillsSeeFitTest : public BillsSeeTest {
protected:
    // A member is built with the fixture object, before SetUp makes the form, and lasts until
    // after TearDown, so the frame lives entirely under these fonts.
    textfit::RealFonts fonts;
};

// Under the real fonts, on the document editor's page "Счета и накладные" with a bill and its invoice
// loaded, the bills' and the invoices' grids and their bars show their captions whole (the invoices' titles
// once stood in columns narrower than their texts).
TEST_F(BillsSeeFitTest, TheTabShowsItsCaptionsWhole) {
    AddBill(false);
    Load();
    form->SetClientWidth(1040);
    form->SetClientHeight(490);
    // The fixture gives the frame an owner but no parent. Here it also needs a parent and a full
    // alignment, so that it takes the size set above and is laid out as on the page.
    frame->SetParent(form.get());
    frame->SetAlign(vcl::alClient);
    form->Show();
    // Without an invoice row the check would cover an empty grid and say little about the loaded
    // page.
    ASSERT_GT(frame->clListNNN->RecordCount(), 0);
    const auto report = textfit::CutCaptions(*frame);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
}

} // namespace
