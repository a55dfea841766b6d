// The card's money panels over the real server in-process, the clinic web service stand-in answering from
// the same database and the emulated register: the summary bills with their marks, details and undoing,
// the bills a fast-payment link may pay with the selected bills' JSON, and the prepayment by the register
// test's answer.
#include "modules/clientcards/money/CardMoneyPanels.h"
#include "modules/clientcards/money/Tfr_paySvodBill.h"

#include "MoneyTestSupport.h"
#include "common/foundation/WebSbp.h"
#include "common/tests/KassaTestSupport.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using clientcards::testing::AnswerDialogs;

constexpr const char* kCard = "MP1";
// AddLink gives both summary bills isPaid = 1 and a payment for the full sum. They differ in the
// sale receipt, which kLinkPaid has and kLinkOpen does not, so a different result for the two
// comes from the receipt.
constexpr const char* kLinkPaid = "D7000000-0000-4000-8000-000000000001";
constexpr const char* kLinkOpen = "D7000000-0000-4000-8000-000000000002";
// The service is told to expect this key and the bills settings are written with the same one, so
// both sides must keep using this constant.
constexpr const char* kWebKey = "web-key";

class MoneyPanelsTest : public common::testing::KassaTest {
protected:
    outside::TClinicWebService service;
    std::unique_ptr<vcl::TForm> form;

    void SetUp() override {
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-000000000007");
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to look
        // for it and stop before it builds on a shift that was not opened.
        if (HasFatalFailure()) return;
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email) values ('MP1', N'Панелев П.П.', 'mp1@example.com')");
        // The service opens the database file that the test's own SQL fills, so bills inserted
        // here are what it answers from.
        service.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
        service.SetAuthorization(kWebKey);
        clientcards::testing::PointBillsServiceAt(*work, service.Url(""), kWebKey);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 800);
    }
    void TearDown() override {
        // The panels are made with plain new and owned by this form. It goes before the base
        // teardown because the panels' lists still point at the fixture's connection.
        form.reset();
        KassaTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // A bill of the card with one position, in the summary bill `link` (or none).
    void AddBill(int sum, const std::string& link) {
        // The sum also serves as the tests' handle on a bill: they look rows up by SUMMA, so the
        // bills of one test need different sums. An empty link is written as an unquoted NULL,
        // which is what the later "idLink is null" check looks for.
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, idglobal_clinic, isDell, "
             "idLink) values ('MP1', N'С-" + std::to_string(sum) + "', '20240305 10:00:00', " + std::to_string(sum) +
             ", NEWID(), '" + kClinic + "', 0, " + (link.empty() ? std::string("NULL") : "'" + link + "'") + ")");
        // Reads back the key of the bill just inserted, which relies on ID_BILL growing with each
        // insert and on nothing else adding bills meanwhile.
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        // One unit at the full price with no discount, so the position's total equals the bill's
        // SUMMA.
        Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
             "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) values (" + bill + ", 1, N'Услуга', " +
             std::to_string(sum) + ", " + std::to_string(sum) + ", 0, 1, 0, " + std::to_string(sum) + ")");
    }
    // A summary bill of the card with its bills, one cash payment of their sum and, when `receipt`, its sale receipt.
    void AddLink(const std::string& link, std::initializer_list<int> bills, bool receipt) {
        int sum = 0;
        for (int b : bills) {
            AddBill(b, link);
            sum += b;
        }
        Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, isPaid, AmbCard) values ('" + link +
             "', '" + kClinic + "', 'MP1', 1, 'MP1')");
        // The payment equals the sum of the bills, so for {200, 150} one row of 350 is written and
        // the link is fully covered.
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, DTP, VL, TYPEPAY, idvidr, idLink) values ('MP1', '20240305 11:00:00', " +
             std::to_string(sum) + ", 1, 'D8B8CD25-AF79-42AA-A6E1-3C004F35E910', '" + link + "')");
        // This row is what separates the two links: with it the receipt mark shows and undoing the
        // summary bill is refused, without it the mark is empty and undoing goes through.
        if (receipt)
            Exec("insert into dbo.AA_MKASSA (idcheck, idkindoper, idclient, idlink, sumsale) values (NEWID(), 10, 'MP1', '" +
                 link + "', " + std::to_string(sum) + ")");
    }
    // The argument is everything after "from", so callers can append their own where clause to the
    // table name.
    int Count(const std::string& from) { return std::stoi(Scalar("select count(*) from " + from)); }
};

// The steps share one list and one database, so their order matters: a declined undo, a refused
// one and a successful one come first, and the last step needs the receipted summary bill still
// whole with its 350 payment.
TEST_F(MoneyPanelsTest, SummaryBillsShowTheirMarksDetailsAndAreUndoneOnlyWithoutAnOpenReceipt) {
    AddLink(kLinkPaid, {200, 150}, true);
    AddLink(kLinkOpen, {100}, false);
    auto* panel = new clientcards::TPanel_SvodBills(form.get());
    panel->SetParent(form.get());
    auto& list = panel->List();
    list.RemoteServer = &connection;
    list.IdKart = kCard;
    list.IdGlobalClinic = kClinic;
    list.LoadData();
    ASSERT_EQ(list.clLoadData->RecordCount(), 2);
    // Holds when either the button is hidden or editing is not offered; it fails just when both
    // are on.
    EXPECT_FALSE(list.RzToolButton1->Visible() && list.ShowEditButtons());

    // Makes the summary bill with this key the current record, since MarkOf, FieldByName and
    // MenuClick work on the current one. The key is searched for inside the field's text, so
    // characters around it do not matter. A failed assertion here leaves the lambda, not the test.
    const auto go = [&](const char* link) {
        list.clLoadData->First();
        while (!list.clLoadData->Eof() && list.clLoadData->FieldByName("idlink").AsString().find(link) == std::string::npos)
            list.clLoadData->Next();
        ASSERT_FALSE(list.clLoadData->Eof()) << link;
    };
    // SGS1 is expected empty for kLinkOpen although that link has isPaid = 1 and a full payment,
    // so the paid mark does not follow from those two alone.
    struct Mark {
        const char* link;
        const char* field;
        const char* mark;
    } marks[] = {{kLinkPaid, "SGS1", "paid"},     {kLinkPaid, "SGS_idcheck", "receipt"},
                 {kLinkPaid, "SGS_idcheckReturn", ""}, {kLinkOpen, "SGS1", ""},
                 {kLinkOpen, "SGS_idcheck", ""}};
    for (const auto& m : marks) {
        SCOPED_TRACE(std::string(m.link) + " " + m.field);
        go(m.link);
        EXPECT_EQ(list.MarkOf(m.field), m.mark);
    }
    go(kLinkPaid);
    // 200 + 150 gives 350 on the bills' side, and AddLink's single payment gives the same on the
    // other.
    EXPECT_EQ(list.clLoadData->FieldByName("sumBills").AsInteger(), 350);
    EXPECT_EQ(list.clLoadData->FieldByName("sumPays").AsInteger(), 350);

    // The menu is driven by item number: 1 opens the payments, 2 the bills, 3 the receipt, 4
    // undoes the summary bill and 5 detaches its payments.
    list.MenuClick(1);
    EXPECT_TRUE(list.PaysPanel->Visible());
    EXPECT_EQ(list.PaysPanel->Caption(), "Список платежей");
    EXPECT_EQ(list.PaysPanel->List().clLoadData->RecordCount(), 1);
    list.MenuClick(2);
    EXPECT_TRUE(list.BillsPanel->Visible());
    EXPECT_EQ(list.BillsPanel->List().clLoadData->RecordCount(), 2);
    list.MenuClick(3); // the receipt's contents: nothing

    {
        AnswerDialogs dialogs;
        // A question listed in `no` is answered No, the others Yes. A single recorded box shows
        // that declining ended the action before the database was asked.
        dialogs.no = {"Вы действительно хотите удалить объединение счетов и внесенные платежи?"};
        list.MenuClick(4);
        EXPECT_EQ(dialogs.texts.size(), 1u);
    }
    {
        AnswerDialogs dialogs; // Yes: the database refuses a summary bill with its receipt not returned
        go(kLinkPaid);
        list.MenuClick(4);
        // The first box is the confirmation and the second the error question, so the size is
        // asserted before index 1 is read.
        ASSERT_GE(dialogs.texts.size(), 2u);
        EXPECT_EQ(dialogs.texts[1], "Ошибка выполнения запроса. Показать текст ошибки?");
        // The refusal must leave nothing half done: the link row and both of its bills are still
        // there.
        EXPECT_EQ(Count(std::string("dbo.AA_PAY_LINKS where idlink='") + kLinkPaid + "'"), 1);
        EXPECT_EQ(Count(std::string("dbo.AA_B_BILL where idLink='") + kLinkPaid + "'"), 2);
    }
    {
        AnswerDialogs dialogs;
        go(kLinkOpen);
        list.MenuClick(4);
        EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.texts.back();
        EXPECT_EQ(Count(std::string("dbo.AA_PAY_LINKS where idlink='") + kLinkOpen + "'"), 0);
        // Undoing deletes the payment together with the link but keeps the bill, whose idLink
        // becomes null so that it can be paid anew.
        EXPECT_EQ(Count(std::string("dbo.AA_B_PAYS where idLink='") + kLinkOpen + "'"), 0);
        EXPECT_EQ(Count("dbo.AA_B_BILL where SUMMA=100 and idLink is null"), 1) << "the bill is free again";
        EXPECT_EQ(list.clLoadData->RecordCount(), 1) << "reloaded";
    }
    {
        AnswerDialogs dialogs;
        go(kLinkPaid);
        list.MenuClick(5);
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{
                                     "Вы действительно хотите отвязать свсязки по платежам с объединенным счетом?"});
        // Unlike undoing, detaching clears idLink on the payment and keeps its row, and the sale
        // receipt does not prevent it.
        EXPECT_EQ(Count(std::string("dbo.AA_B_PAYS where idLink='") + kLinkPaid + "'"), 0);
        EXPECT_EQ(Count("dbo.AA_B_PAYS where VL=350"), 1) << "the payment stays, as a payment of the card";
    }
}

TEST_F(MoneyPanelsTest, TheSelectedBillsOfALinkPaymentAreOneJsonObjectPerLine) {
    AddBill(200, "");
    AddBill(150, "");
    AddBill(90, "");
    auto* panel = new clientcards::TPanel_BillsForPay_SBP(form.get());
    panel->SetParent(form.get());
    auto& list = panel->List();
    list.RemoteServer = &connection;
    list.IdKart = kCard;
    list.IdGlobalClinic = kClinic;
    list.LoadData();
    ASSERT_EQ(list.clLoadData->RecordCount(), 3);
    // With nothing selected the result is an empty string, not an object with an empty list.
    EXPECT_EQ(list.BuildSelectedBillsJson(), "");

    // AddBill lets the database generate the bill's global key, so the expected JSON has to look
    // it up, by the bill's sum.
    const auto glid = [&](int sum) {
        return Scalar("select convert(nvarchar(36), gl_id_bill) from dbo.AA_B_BILL where SUMMA=" + std::to_string(sum));
    };
    // A double click toggles the selection of the current record. The records come in the order of
    // insertion: 1 is the bill of 200, 2 of 150 and 3 of 90.
    list.clLoadData->SetRecNo(1);
    list.DBGridEh1->OnDblClick(nullptr);
    list.clLoadData->SetRecNo(3);
    list.DBGridEh1->OnDblClick(nullptr);
    list.clLoadData->SetRecNo(2);
    list.DBGridEh1->OnDblClick(nullptr);
    list.DBGridEh1->OnDblClick(nullptr); // selected and unselected again
    const std::string json = list.BuildSelectedBillsJson();
    // The id numbers the selected bills from 1 and is not the record number: the bill of 90 is
    // record 3 but gets id 2, because record 2 was unselected.
    EXPECT_EQ(json, "{\"bills\":[\r\n{\"id\":1,\"glidbill\":\"" + glid(200) + "\"},\r\n{\"id\":2,\"glidbill\":\"" +
                        glid(90) + "\"}\r\n]}");
    EXPECT_EQ(list.clLoadData->RecNo(), 2) << "the current bill kept";

    AnswerDialogs dialogs;
    // The click shows the address and the request body in a box. Comparing rfind from position 0
    // with 0 checks that the text starts with that address.
    list.btnCash->Click();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0].rfind("url : " + service.Url("") + "/bills\r\ndata : {", 0), 0u) << dialogs.texts[0];
    EXPECT_NE(dialogs.texts[0].find("\"method\": \"summa\""), std::string::npos);
    EXPECT_NE(dialogs.texts[0].find(json), std::string::npos);
    EXPECT_TRUE(service.CallsTo("/bills").empty()) << "nothing is sent";
}

TEST_F(MoneyPanelsTest, ThePrepaymentPaysByTheRegisterTestsAnswer) {
    // `before` runs on a filled frame just ahead of the click, and `no` lists the questions to
    // decline. `paid` means the payment ran to its end, even if it was then taken back, which
    // `kept` = false marks.
    struct Case {
        const char* name;
        std::function<void(clientcards::Tfr_paySvodBill&)> before;
        std::set<std::string> no;
        std::string message; // the panel's box, "" for none
        bool paid;
        bool kept = true; // the payment stays: the register made its receipt
    } cases[] = {
        {"open shift", [](auto&) {}, {}, "", true},
        {"no register chosen",
         [](auto& f) { f.cbKKM->SetItemIndex(-1); },
         {},
         "Просьба вначале выбрать ККМ!",
         false},
        {"a negative part", [](auto& f) { f.SetCashSum(rtl::Currency(-10)); }, {}, "", false},
        {"unreadable status, not going on",
         [](auto&) { Reg()->SetFault(fiscal::Fault::CommunicationLost, -1); },
         {"Не могу прочитать данные по статусу смены в ККМ. Продолжить работу минуя проверку статуса?"},
         "Не могу прочитать данные по статусу смены в ККМ. Продолжить работу минуя проверку статуса?",
         false},
        // paid, but a register that does not answer makes no receipt: the payment is taken back
        {"unreadable status, going on",
         [](auto&) { Reg()->SetFault(fiscal::Fault::CommunicationLost, -1); },
         {},
         "Не могу прочитать данные по статусу смены в ККМ. Продолжить работу минуя проверку статуса?",
         true,
         false},
        // the shift's states from here on: expired, then closed
        {"expired shift",
         [this](auto&) { clock.Advance(std::chrono::hours(25)); },
         {},
         "Смена в ККМ истекла. Сформируйте Z отчет и откройте смену!",
         false},
        {"closed shift, not going on",
         [](auto&) { Reg()->ZReport(false); },
         {"Смена в ККМ закрыта, требуется ее открыть! \r\nХотите провести счет, минуя проверку ККМ?"},
         "Смена в ККМ закрыта, требуется ее открыть! \r\nХотите провести счет, минуя проверку ККМ?",
         false},
        {"closed shift, going on",
         [](auto&) {},
         {},
         "Смена в ККМ закрыта, требуется ее открыть! \r\nХотите провести счет, минуя проверку ККМ?",
         true},
    };
    // The cases share one register and one clock, so they cannot be reordered: the shift expired
    // by 25 hours stays expired until the next case closes it with a Z report, and the last case
    // changes nothing because it needs that closed shift.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case go first, so that the counts below can be exactly 0 or 1.
        Exec("delete from dbo.AA_PAY_LINKS");
        Exec("delete from dbo.AA_B_PAYS where ID_CLIENTA='MP1'");
        Exec("delete from dbo.AA_B_BILL where ID_CLIENTA='MP1'");
        AddBill(200, "");
        // Each case gets a new form and panel, since a payment hides the panel and disables its
        // button.
        auto panelForm = std::make_unique<vcl::TForm>(nullptr);
        auto* panel = new clientcards::TActivePrePayPanel(panelForm.get());
        panel->SetParent(panelForm.get());
        int balance = 0;
        auto* balanceButton = new vcl::TButton(panelForm.get());
        // Counts the clicks the panel makes on the balance button, which is how the test sees that
        // the card was asked to refresh.
        balanceButton->OnClick = [&](vcl::TObject*) { ++balance; };
        panel->BalanceButton = balanceButton;
        auto& f = panel->Frame();
        f.SqlWork().SetRemoteServer(&connection);
        f.IdGlobalClinic = kClinic;
        f.IdCard = kCard;
        f.IdClient = kCard;
        f.IdUser = 7;
        f.Login = "admin";
        {
            // Boxes raised while loading are answered here, and this scope closes before the
            // case's own dialogs object is made, so they do not mix with the boxes of the payment.
            AnswerDialogs quiet;
            f.LoadTerminals();
            f.LoadRegisters();
            f.LoadBillDetails();
            f.ApplyPayKind(1);
        }
        ASSERT_EQ(f.Summa(), rtl::Currency(200));
        panel->SetVisible(true);
        c.before(f);
        AnswerDialogs dialogs;
        dialogs.no = c.no;
        f.btnPay->Click();
        // A refusal without a message must show no box at all, as with the negative part. An
        // expected message only has to be among the boxes, and for a payment without one the boxes
        // are not checked.
        if (c.message.empty() && !c.paid) {
            EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
        } else if (!c.message.empty()) {
            EXPECT_NE(std::find(dialogs.texts.begin(), dialogs.texts.end(), c.message), dialogs.texts.end())
                << "the register's own boxes come first";
        }
        // In "unreadable status, going on" the payment is taken back, so both counts are 0, while
        // the balance is still refreshed once and the panel hidden.
        EXPECT_EQ(Count("dbo.AA_PAY_LINKS where ID_CLIENTA='MP1'"), c.paid && c.kept ? 1 : 0);
        EXPECT_EQ(Count("dbo.AA_B_PAYS where ID_CLIENTA='MP1'"), c.paid && c.kept ? 1 : 0);
        if (c.paid && !c.kept) {
            EXPECT_EQ(dialogs.texts.back(), "Чек не пробит, оплата отменена!");
        }
        EXPECT_EQ(balance, c.paid ? 1 : 0);
        EXPECT_EQ(panel->Visible(), !c.paid);
        if (c.paid) {
            EXPECT_FALSE(f.btnPay->Enabled()) << "one payment until the card fills the frame again";
        }
        // The register outlives the case, so a fault set with -1 has to be lifted here or the next
        // case would meet it too.
        Reg()->SetFault(fiscal::Fault::CommunicationLost, 0);
    }
}

// The frame is left as created, with no card, register or bill loaded, so a pay click must end
// without a box, without a service call and with the panel still open.
TEST_F(MoneyPanelsTest, APrepaymentOfNothingDoesNothing) {
    auto* panel = new clientcards::TActivePrePayPanel(form.get());
    panel->SetParent(form.get());
    panel->SetVisible(true);
    AnswerDialogs dialogs;
    panel->PayClick();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(service.CallsTo("/bills").empty());
}

} // namespace
