// The bills tab of a visit document over the real server in-process and the emulated register: every
// deletion path (summary bill, daily report not sent and sent, invoices, the refund of a bill paid through
// the register cancelled and done), the date and number of a bill, and the journal's use.
#include "modules/clientcards/money/Tfr_billsSee.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_MoneyBack.h"

#include "common/kassa/TAtolKassa.h"
#include "MoneyTestSupport.h"
#include "common/tests/KassaTestSupport.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using clientcards::testing::AnswerDialogs;

using clientcards::Tfr_billsSee;

constexpr const char* kDoc = "DOC-BS1";
constexpr const char* kReport = "{E1000000-0000-4000-8000-000000000001}";
constexpr const char* kLink = "{D1000000-0000-4000-8000-000000000001}";


class BillsSeeTest : public common::testing::KassaTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_billsSee* frame = nullptr;
    data::TClientDataSet header;
    vcl::TButton* servicesRefresh = nullptr;
    int servicesRefreshed = 0;

    void SetUp() override {
        for (int i = vcl::Screen->FormCount() - 1; i >= 0; --i)
            if (vcl::Screen->Forms(i)->Name() == "frmMoneyBack") delete vcl::Screen->Forms(i);
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-000000000003");
        if (HasFatalFailure()) return;
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values (newid(), '" +
             std::string(kClinic) + "', 5, 7, N'admin', N'Иванова А. П.')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email, tel_sot) values ('BC1', N'Счетов С.С.', "
             "'bc1@example.com', '+79005550101')");
        work->OpenQuery(std::string("select '") + kDoc + "' as DOCUM_CODE, '" + kClinic + "' as idglobal_clinic",
                        "clHeader", header);
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_billsSee(form.get());
        frame->SetRemoteServer(&connection);
        frame->HeaderSource->SetDataSet(&header);
        frame->IdGlobalClinic = kClinic;
        frame->Login = "admin";
        frame->UserGroup = 3;
        servicesRefresh = new vcl::TButton(form.get());
        servicesRefresh->OnClick = [this](vcl::TObject*) { ++servicesRefreshed; };
        frame->ServicesRefreshButton = servicesRefresh;
    }
    void TearDown() override {
        form.reset();
        header.Close();
        KassaTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    static std::string Q(const char* v) { return v ? std::string("'") + v + "'" : "NULL"; }
    // A bill of 200 with its payment (through the register when `cash`), and one stock invoice of the document.
    int AddBill(bool cash, const char* report = nullptr, bool reportSent = false, const char* link = nullptr) {
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, DOCUM_CODE, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, "
             "idglobal_clinic, isDell, idSvodReport, idLink) values ('BC1', '" + std::string(kDoc) +
             "', N'С-1', '20240305 10:00:00', 200, NEWID(), '" + kClinic + "', 0, " + Q(report) + ", " + Q(link) + ")");
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
             "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) values (" + bill + ", 1, N'Осмотр', 200, 200, 0, 1, 0, 200)");
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL, idcheck) values ('BC1', 200, 1, " + bill + ", " +
             (cash ? "NEWID()" : "NULL") + ")");
        if (report)
            Exec("insert into dbo.AA_SVOD_REPORT (idglobal_clinic, dtReport, idSvodReport, isDontSendReport, SUMMA) values ('" +
                 std::string(kClinic) + "', '20240305', " + Q(report) + ", " + (reportSent ? "0" : "1") + ", 200)");
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, DT, NB, OSNOVANIE) values ('NK-" + bill +
             "', '20240305 10:05:00', N'Н-1', '" + kDoc + "')");
        return std::stoi(bill);
    }
    void Load() {
        frame->LoadData();
        ASSERT_TRUE(frame->clListBillInDoc->Active());
    }
    std::string Deleted(int bill) {
        return Scalar("select cast(isnull(isDell,0) as int) from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill));
    }
    std::string Invoices(int bill) {
        return Scalar("select count(*) from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE='NK-" + std::to_string(bill) + "'");
    }
    // The chooser picks the first register; the refund frame presses "ОК" when `refund`, else it is cancelled.
    void ScriptRefund(AnswerDialogs& dialogs, bool refund) {
        dialogs.byName["frmChooseKKM"] = [](vcl::TCustomForm& f) {
            auto* chooser = dynamic_cast<clientcards::Tfr_ListKKMKvos*>(f.FindComponent("fr_ListKKMKvos"));
            ASSERT_NE(chooser, nullptr);
            chooser->cbKKM->SetItemIndex(0);
            chooser->RzButton1Click(nullptr);
        };
        dialogs.byName["frmMoneyBack"] = [refund](vcl::TCustomForm& f) {
            auto* back = dynamic_cast<clientcards::Tfr_MoneyBack*>(f.FindComponent("fr_MoneyBack"));
            ASSERT_NE(back, nullptr);
            if (refund) back->RzButton1Click(nullptr);
        };
    }
};

const char* const kAsk1 = "Внимание! Удалить счет?";
const char* const kAsk2 = "Вы уверены? Восстановление невозможно! При удалении счета удаляются все накладные!";

TEST_F(BillsSeeTest, APlainBillGoesWithItsInvoicesAfterBothQuestions) {
    const int bill = AddBill(false);
    Load();
    AnswerDialogs dialogs;
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{kAsk1, kAsk2}));
    EXPECT_EQ(Deleted(bill), "1");
    EXPECT_EQ(Invoices(bill), "0");
    EXPECT_EQ(servicesRefreshed, 1);
    EXPECT_TRUE(frame->clListNNN->IsEmpty());
}

TEST_F(BillsSeeTest, AnsweringNoToEitherQuestionDeletesNothingButRefreshesTheListsAndTheServices) {
    for (const char* no : {kAsk1, kAsk2}) {
        SCOPED_TRACE(no);
        const int bill = AddBill(false);
        Load();
        AnswerDialogs dialogs;
        dialogs.no = {no};
        frame->DeleteBill();
        EXPECT_EQ(Deleted(bill), "0");
        EXPECT_EQ(Invoices(bill), "1");
        Exec("delete from dbo.AA_B_BILL");
        Exec("delete from dbo.AA_D_STOCKDOCUMS");
    }
    EXPECT_EQ(servicesRefreshed, 2);
}

TEST_F(BillsSeeTest, ABillOfASummaryBillIsRefusedAndOffersTheRefundOfTheWholeSummaryBill) {
    const int bill = AddBill(false, nullptr, false, kLink);
    Load();
    AnswerDialogs dialogs;
    dialogs.no = {"Сделать возврат по всему сводному счету?"};
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Счет вошел в сводный счет, удаление из документа запрещено!",
                                                       "Сделать возврат по всему сводному счету?"}));
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(Invoices(bill), "1");
    // on Yes the register chooser opens (cancelled here: nothing printed)
    AnswerDialogs yes;
    frame->DeleteBill();
    EXPECT_EQ(yes.modals, std::vector<std::string>{"frmChooseKKM"});
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(servicesRefreshed, 0);
}

TEST_F(BillsSeeTest, ABillOfADailyReportNotSentIsTakenOutOfTheReportOnly) {
    const int bill = AddBill(false, kReport, false);
    Load();
    AnswerDialogs dialogs;
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Счет вошел в сводный суточный отчет! Отвязать его от отчета?"});
    EXPECT_EQ(Scalar("select idSvodReport from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill)), "");
    EXPECT_EQ(Deleted(bill), "0");
    EXPECT_EQ(Invoices(bill), "1");
}

TEST_F(BillsSeeTest, ABillOfASentReportIsDeletedByTheDatabaseWhichRebuildsTheReportWithTheUsersDoctor) {
    const int bill = AddBill(false, kReport, true);
    Load();
    AnswerDialogs dialogs;
    frame->DeleteBill();
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{
                                 "Счет вошел в отправленный сводный суточный отчет! Удалить счет и переформировать отчет?"});
    EXPECT_EQ(Deleted(bill), "1");
    const std::string where = std::string(" from dbo.AA_SVOD_REPORT where idSvodReport='") + kReport + "'";
    EXPECT_EQ(Scalar("select idWhoDo" + where), "7");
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
        EXPECT_EQ(dialogs.modals, (std::vector<std::string>{"frmChooseKKM", "frmMoneyBack"}));
        EXPECT_EQ(Deleted(bill), "0");
        EXPECT_EQ(Invoices(bill), "1");
        EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 200);
    }
    // the refund done: the return receipt, the bill cancelled with its payment given back, the invoices gone
    {
        AnswerDialogs dialogs;
        ScriptRefund(dialogs, true);
        const auto returns = Reg()->State().totals.receiptsCount[2];
        frame->DeleteBill();
        EXPECT_EQ(Reg()->State().totals.receiptsCount[2], returns + 1) << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(Deleted(bill), "1");
        EXPECT_EQ(Invoices(bill), "0");
        EXPECT_EQ(std::stod(Scalar("select sum(VL) from dbo.AA_B_PAYS where ID_CLIENTA='BC1'")), 0);
    }
}

TEST_F(BillsSeeTest, TheDatabaseRefusesToDeleteACashPaidBillWithoutARefund) {
    const int bill = AddBill(true);
    work->Errors().Clear();
    work->ExecSQL("exec dbo.ZQ_DELETE_BILL " + std::to_string(bill) + ",0,NULL, NULL, NULL, NULL, NULL, NULL");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(Deleted(bill), "0");
}

TEST_F(BillsSeeTest, AnEmptyBillListDeletesAndClicksNothing) {
    Load();
    AnswerDialogs dialogs;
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
        auto& row = *dynamic_cast<clientcards::Tfrm_datnombill&>(f).edNomber->DataSource()->DataSet();
        EXPECT_EQ(row.State(), data::TDataSetState::dsEdit);
        row.FieldByName("NOMBER_BILL").SetAsString("С-2'1");
        row.FieldByName("DATE_BILL").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 6, 11, 12, 13, 250));
        f.SetModalResult(vcl::mrOk);
    };
    connection.proxy->commandTexts.clear();
    frame->EditBillDateAndNumber();
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{"frmDatNomBill"});
    EXPECT_NE(std::find(connection.proxy->commandTexts.begin(), connection.proxy->commandTexts.end(),
                        " EXECUTE pr_ZQ_EDIT_NDT_BILL " + std::to_string(bill) + ",'20240306 11:12:13:250','С-2''1'"),
              connection.proxy->commandTexts.end());
    EXPECT_EQ(Scalar("select NOMBER_BILL from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill)), "С-2'1");
    EXPECT_EQ(frame->clListBillInDoc->FieldByName("NOMBER_BILL").AsString(), "С-2'1");
}

TEST_F(BillsSeeTest, ABillOfADailyReportKeepsItsDateAndNumber) {
    AddBill(false, kReport, false);
    Load();
    AnswerDialogs dialogs;
    frame->EditBillDateAndNumber();
    frame->MarkForDeletion();
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Счет вошел в сводный суточный отчет!",
                                                       "Счет вошел в сводный суточный отчет!"}));
    EXPECT_EQ(dialogs.modals, std::vector<std::string>{});
}

// ---- the journal's use

TEST_F(BillsSeeTest, TheJournalGetsTheFirstBillAndItsActWithAndWithoutManyClinics) {
    const int bill = AddBill(false);
    const std::string gl = Scalar("select gl_id_bill from dbo.AA_B_BILL where ID_BILL=" + std::to_string(bill));
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        frame->DocumCode = kDoc;
        frame->MultiClinic = multi;
        connection.proxy->commandTexts.clear();
        frame->LoadBillsOfDocument();
        EXPECT_EQ(frame->GetGlobalBillId(), gl);
        const std::string act = frame->GetBillActHtml();
        EXPECT_NE(act.find("Счет С-1"), std::string::npos) << act;
        EXPECT_EQ(act.find("Клиника") != std::string::npos, multi);
        const std::string query = multi ? "select dbo.repl_fn_HTML_ACT_BILL('" + std::to_string(bill) + "','" + kClinic +
                                              "', NULL)"
                                        : "select dbo.fn_HTML_ACT_BILL('" + std::to_string(bill) + "', NULL)";
        EXPECT_EQ(connection.proxy->commandTexts.back(), query);
    }
}

TEST_F(BillsSeeTest, WithoutABillTheActIsEmptyAndNoActIsAskedFor) {
    frame->DocumCode = "NO-SUCH-DOC";
    frame->LoadBillsOfDocument();
    connection.proxy->commandTexts.clear();
    EXPECT_EQ(frame->GetBillActHtml(), "");
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(BillsSeeTest, AnActThatCannotBeReadIsEmptyAndItsErrorIsOffered) {
    AddBill(false);
    Exec("drop function dbo.fn_HTML_ACT_BILL");
    frame->DocumCode = kDoc;
    frame->LoadBillsOfDocument();
    AnswerDialogs dialogs;
    dialogs.no = {"Ошибка выполнения запроса. Показать текст ошибки?"};
    EXPECT_EQ(frame->GetBillActHtml(), "");
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Ошибка выполнения запроса. Показать текст ошибки?"});
}

} // namespace
