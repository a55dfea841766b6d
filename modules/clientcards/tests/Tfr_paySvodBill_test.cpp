// The summary payment of a card's open bills over the real server in-process, the clinic web service
// stand-in on loopback (answering from the same database, or only recording when it has none) and the
// emulated register: the requests byte for byte, the payment with its link receipt, a lost reply paid
// once, the failures, and the register test.
#include "modules/clientcards/money/Tfr_paySvodBill.h"

#include "MoneyTestSupport.h"
#include "common/foundation/JetApi.h"
#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"
#include "outside/clinicweb/ClinicWebService.h"
#include "textfit/TextFit.h"

#include "os/Paths.h"
#include "os/TRegistry.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <vector>

namespace {

using clientcards::Tfr_paySvodBill;
using clientcards::testing::AnswerDialogs;

// The SQL in this fixture spells the same 'SB1' out as a literal, in SetUp, AddBill, Links and
// LinkReceipts, so the constant and those texts have to change together.
constexpr const char* kClient = "SB1";
// Expected twice: as the terminal LoadTerminals preselects, and as the IDKASSA stored with the
// card payment. It is written without braces and in capitals because it is compared as text with
// both.
constexpr const char* kTerminal = "7E8F9A0B-0001-4C00-9000-0000000BA001";
// PointAt gives this key to the frame's settings and SetAuthorization gives it to the service.
// Tests provoke a 401 by changing the service's side to "other-key" while the frame goes on
// sending this one.
constexpr const char* kWebKey = "web-key";

class PaySvodBillTest : public common::testing::KassaTest {
protected:
    outside::TClinicWebService service;
    // The form is the frame's owner, so resetting it destroys the frame too and the raw pointer
    // below must not be used afterwards.
    std::unique_ptr<vcl::TForm> form;
    Tfr_paySvodBill* frame = nullptr;

    void SetUp() override {
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-000000000004");
        // A fatal assertion inside the helper above ends that helper alone, so SetUp has to look
        // for it and stop before building on a shift that was not opened.
        if (HasFatalFailure()) return;
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email, tel_sot) values ('SB1', N'Сводов С.С.', "
             "'sb1@example.com', '+79005550102')");
        // two open bills of 200 and 150, a deleted one, one already in a summary bill, and an advance of 100
        AddBill("20240305 10:00:00", 200, "0", "NULL");
        AddBill("20240305 11:00:00", 150, "0", "NULL");
        AddBill("20240305 11:30:00", 500, "1", "NULL");
        // The sum of 70 has a link already, so it must stay out of the summary even though it is
        // not deleted.
        AddBill("20240305 11:40:00", 70, "0", "'D2000000-0000-4000-8000-000000000001'");
        // The advance has neither ID_BILL nor idLink: it is free money on the client's account,
        // which makes the frame preselect the advance kind.
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, idvidr) values ('SB1', 100, 1, "
             "'D8B8CD25-AF79-42AA-A6E1-3C004F35E910')");
        // Pays the linked bill of 70, so that bill does not weigh on the balance: 100 + 70 in
        // payments less 200 + 150 + 70 in bills leaves -250. The row has no idLink, so counts of
        // payments with a link leave it out.
        Exec("insert into dbo.AA_B_PAYS (ID_CLIENTA, VL, TYPEPAY, ID_BILL) select 'SB1', 70, 1, ID_BILL from "
             "dbo.AA_B_BILL where SUMMA=70");
        // The service works on the database the test reads through Scalar, so a payment it makes
        // can be checked in the tables straight after the call.
        service.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
        service.SetAuthorization(kWebKey);
        PointAt(service);
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_paySvodBill(form.get());
        frame->SqlWork().SetRemoteServer(&connection);
        frame->IdGlobalClinic = kClinic;
        frame->IdCard = kClient;
        frame->IdClient = kClient;
        // The id is a number here, yet bills.details sends it as the text "7" and bills.prepay as
        // the number 7; the tests hold both forms.
        frame->IdUser = 7;
        frame->Login = "admin";
    }
    void TearDown() override {
        // The frame was given the address of the fixture's connection, so it goes before the base
        // class takes down its own part.
        form.reset();
        KassaTest::TearDown();
    }
    // The sum also names the bill: it makes the number С-200, the service "Услуга 200" and the key
    // Glid searches by, so each bill needs a sum of its own. The link is pasted into the SQL as it
    // stands, so pass NULL bare and an id with its quotes.
    void AddBill(const char* date, int sum, const char* deleted, const char* link) {
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, idglobal_clinic, isDell, "
             "idLink) values ('SB1', N'С-" + std::to_string(sum) + "', '" + date + "', " + std::to_string(sum) +
             ", NEWID(), '" + kClinic + "', " + deleted + ", " + link + ")");
        // Finds the row just inserted, which works because ids grow and nothing else adds bills in
        // between.
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        // One position, nrow 1, with a count of 1 and no discount, so the position adds up to the
        // bill's sum. The receipt takes its lines from here, and a later test deletes by this nrow
        // to get bills without positions.
        Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
             "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) values (" + bill + ", 1, N'Услуга " +
             std::to_string(sum) + "', " + std::to_string(sum) + ", " + std::to_string(sum) + ", 0, 1, 0, " +
             std::to_string(sum) + ")");
    }
    // The fast-payment connection and the clinic web service's address and key, all on this service.
    void PointAt(outside::TClinicWebService& to) {
        // Takes any service, not just the fixture's own, so a test can turn the frame to a
        // recorder of its own. The key handed over is kWebKey whichever service is given, so that
        // service must accept it.
        clientcards::testing::PointBillsServiceAt(*work, to.Url(""), kWebKey);
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // Looks the bill up by its sum, which relies on the sums being distinct. The result has no
    // braces, the form BillsJson uses.
    std::string Glid(int sum) {
        return Scalar("select convert(nvarchar(36), gl_id_bill) from dbo.AA_B_BILL where SUMMA=" + std::to_string(sum));
    }
    // LoadTerminals fills the terminal and register lists with their defaults, and LoadBillDetails
    // asks the service for the open bills. Calling it again also restores a terminal or register
    // that an earlier case had unselected.
    void Load() {
        frame->LoadTerminals();
        frame->LoadBillDetails();
    }
    // Counts the payments the service has made for the client, whether or not a receipt followed.
    // Comparing it with LinkReceipts tells "paid" from "paid and printed".
    int Links() { return std::stoi(Scalar("select count(*) from dbo.AA_PAY_LINKS where ID_CLIENTA='SB1'")); }
    // Counts sale receipts of a link (idkindoper 10). The join goes through the link row, so a
    // receipt whose link has been deleted drops out of the count.
    int LinkReceipts() {
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA m join dbo.AA_PAY_LINKS l on l.idlink=m.idlink "
                                "where l.ID_CLIENTA='SB1' and m.idkindoper=10"));
    }
};

TEST_F(PaySvodBillTest, TheSummaryIsTheOpenBillsWithTheAdvancePreselected) {
    AnswerDialogs dialogs;
    Load();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    const auto calls = service.CallsTo("/bills");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].RpcMethod, "bills.details");
    // The text is compared as a whole, with the spaces around the first colon, so a change of
    // formatting alone fails here.
    EXPECT_EQ(calls[0].Params, "{\"idcard\" : \"SB1\",\"idclinic\":\"6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60\","
                               "\"iduser\":\"7\"}")
        << "the user id as a string";
    // The request id is made anew for each run, so it is taken from the recorded call; everything
    // around it, down to the line ends, is fixed.
    EXPECT_EQ(calls[0].Body, "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"bills.details\",\r\n\"params\": " +
                                 calls[0].Params + ",\r\n\"id\": \"" + calls[0].RpcId + "\"\r\n}\r\n");
    bool authorized = false;
    for (const auto& [name, value] : calls[0].Headers)
        if (name == "Authorization") authorized = value == kWebKey;
    EXPECT_TRUE(authorized) << "the clinic web service's key";

    EXPECT_EQ(frame->Summa(), rtl::Currency(350)) << "the deleted bill and the one in a summary bill left out";
    // The advance of 100 less the open bills of 200 and 150.
    EXPECT_EQ(frame->LSRest(), rtl::Currency(-250));
    EXPECT_EQ(frame->PrepaidSum(), rtl::Currency(100));
    // An advance on the account makes 4 the starting kind; nobody has pressed a radio button yet.
    EXPECT_EQ(frame->PayKind(), 4);
    EXPECT_TRUE(frame->rbAdvance->Checked());
    EXPECT_TRUE(frame->UseAdvance());
    EXPECT_EQ(frame->CashSum(), rtl::Currency());
    // What is left for the card: 350 less the advance of 100 and a cash part of 0.
    EXPECT_EQ(frame->CardRest(), rtl::Currency(250));
    EXPECT_FALSE(frame->btnPay->Enabled()) << "until a cash value is entered or confirmed";
    EXPECT_TRUE(frame->lbAdvance->Visible());
    // The ids count from 1 in the order of the list and are not the database's ID_BILL; glidbill
    // is what identifies the bill to the service.
    EXPECT_EQ(frame->BillsJson(),
              "[{\"id\":1,\"glidbill\":\"" + Glid(200) + "\"},{\"id\":2,\"glidbill\":\"" + Glid(150) + "\"}]");
    EXPECT_EQ(frame->GetSelectedTerminal(), kTerminal) << "the default terminal";
    EXPECT_EQ(frame->GetSelectedKKM(), kKkm1) << "the card's default register";

    // cash entry: a key disables "Оплатить", Enter on 0 recomputes and enables it, a value sets the cash part
    int key = 'a';
    frame->edCash->OnKeyDown(frame->edCash, key, {});
    EXPECT_FALSE(frame->btnPay->Enabled());
    // The cash part was 0 before, so the text changes no amount. It is the Enter key that confirms
    // the zero and releases the button.
    frame->edCash->SetText("0");
    key = vcl::VK_RETURN;
    frame->edCash->OnKeyDown(frame->edCash, key, {});
    EXPECT_TRUE(frame->btnPay->Enabled());
    // Switched off by hand, so that the button being on further down can be put down to the new
    // cash value and not to the Enter before it.
    frame->btnPay->SetEnabled(false);
    frame->edCash->SetValue(50);
    EXPECT_EQ(frame->CashSum(), rtl::Currency(50));
    // 350 - 100 of advance - 50 in cash = 200.
    EXPECT_EQ(frame->CardRest(), rtl::Currency(200));
    EXPECT_TRUE(frame->btnPay->Enabled());
}

TEST_F(PaySvodBillTest, ASummaryTheServiceRefusesLeavesTheFrameAsItWas) {
    AnswerDialogs dialogs;
    Load();
    // Loading had chosen kind 4, so moving to 1 first shows whether a refused reload puts the
    // default back over the cashier's choice.
    frame->ApplyPayKind(1);
    const std::string bills = frame->BillsJson();
    // Changes the key on the service's side alone; the frame still sends the old one and gets a
    // 401.
    service.SetAuthorization("other-key");
    dialogs.texts.clear();
    frame->LoadBillDetails();
    // The whole list is compared, so a second message from the frame on top of the client's would
    // fail the test.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Ошибка ответа сервера : 401"})
        << "the client's report alone";
    EXPECT_EQ(frame->Summa(), rtl::Currency(350));
    EXPECT_EQ(frame->PrepaidSum(), rtl::Currency(100));
    EXPECT_EQ(frame->LSRest(), rtl::Currency(-250));
    EXPECT_EQ(frame->BillsJson(), bills);
    EXPECT_EQ(frame->PayKind(), 1) << "the kind the cashier chose";
}

// The frame is read from its form file: under the real fonts every caption shows whole, and each kind's
// radio button applies its kind (its tag): the cash part and the terminal follow it.
TEST_F(PaySvodBillTest, TheFormShowsItsCaptionsWholeAndEachKindsButtonAppliesItsKind) {
    // Declared before the form is shown and kept to the end of the test, so the captions are
    // measured under the same fonts they were laid out with.
    textfit::RealFonts fonts;
    AnswerDialogs dialogs;
    Load();
    form->Show();
    const auto report = textfit::CutCaptions(*form);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    EXPECT_TRUE(report.blank.empty()) << textfit::Describe(report.blank);
    // What each button should leave behind: whether the cash box is enabled, whether the terminal
    // box is visible and whether payment is possible at once. Kinds 3 and 4 have a cash part to
    // enter or confirm first, so their pay column is false. Loading preselects 4, and the order 2,
    // 3, 4, 1 makes each click a real change of kind.
    struct Case {
        vcl::TRadioButton* button;
        int kind;
        bool cashPart, terminal, pay;
    } cases[] = {
        {frame->rbCard, 2, false, true, true},
        {frame->rbMixed, 3, true, true, false},
        {frame->rbAdvance, 4, true, true, false},
        {frame->rbCash, 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->Caption());
        c.button->Click();
        EXPECT_TRUE(c.button->Checked());
        EXPECT_EQ(frame->PayKind(), c.kind);
        EXPECT_EQ(frame->gbPay->Enabled(), c.cashPart);
        EXPECT_EQ(frame->gbTerminal->Visible(), c.terminal);
        EXPECT_EQ(frame->btnPay->Enabled(), c.pay);
    }
}

TEST_F(PaySvodBillTest, EachKindSendsItsPaymentObject) {
    outside::TClinicWebService recorder; // no database: it only records
    recorder.SetAuthorization(kWebKey);
    PointAt(recorder);
    AnswerDialogs dialogs;
    // The recorder has no bills to return, so LoadBillDetails is left out; the sum, the advance
    // and the bills are set by hand for each case.
    frame->LoadTerminals();
    // Spaced differently from the text the frame builds itself, which shows that the bills go into
    // the request exactly as they were set.
    const std::string bills = "[{\"id\": 1, \"glidbill\": \"B-1\"}]";
    // The end shared by all the requests here. The user id is a bare number, unlike in
    // bills.details.
    const std::string tail = ",\"iduser\":7,\"idcard\":\"SB1\",\"idclinic\":\"6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60\"}";
    // The card part is what cash and advance leave of 350: 350 - 100 = 250 for mixed, 350 - 100 -
    // 50 = 200 for the advance. When it comes to 0, a mixed payment is sent as plain cash, while
    // an advance keeps its own form with sumcard 0 and a different terminal id.
    struct Case {
        const char* name;
        int kind;
        int cash;
        int advance;
        std::string pays;
    } cases[] = {
        {"cash", 1, 0, 0, "{\"vidpay\":\"cash\",\"sumcash\":350}"},
        {"card", 2, 0, 0, std::string("{\"vidpay\":\"card\",\"sumcard\":350,\"idterminal\":\"") + kTerminal + "\"}"},
        {"mixed", 3, 100, 0,
         std::string("{\"vidpay\":\"mesh\",\"sumcash\":100, \"sumcard\":250,\"idterminal\":\"") + kTerminal + "\"}"},
        {"mixed without a card part", 3, 350, 0, "{\"vidpay\":\"cash\",\"sumcash\":350}"},
        {"advance", 4, 50, 100,
         std::string("{\"vidpay\":\"prepaid\",\"sumcash\":50, \"sumcard\":200,\"idterminal\":\"") + kTerminal +
             "\", \"sumprepays\":100}"},
        {"advance without a card part", 4, 250, 100,
         "{\"vidpay\":\"prepaid\",\"sumcash\":250, \"sumcard\":0,\"idterminal\":\"2A551AE5-2A43-448E-9062-32017D6477DB\","
         " \"sumprepays\":100}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so the count of one below refers to this payment
        // alone.
        recorder.ClearLog();
        frame->SetSumma(rtl::Currency(350));
        frame->SetPrepaidSum(rtl::Currency(c.advance));
        frame->SetBillsJson(bills);
        frame->ApplyPayKind(c.kind);
        // Kinds 1 and 2 have no cash part to split off, so their cash column of 0 is not entered.
        // For the others the cash is set after the kind, in the order a cashier would do it.
        if (c.kind >= 3) frame->SetCashSum(rtl::Currency(c.cash));
        frame->PayBills();
        const auto calls = recorder.CallsTo("/bills");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].RpcMethod, "bills.prepay");
        const std::string params = "{\"bills\":" + bills + ",\"pays\":" + c.pays + tail;
        EXPECT_EQ(calls[0].Params, params) << "the user id as a number";
        // The id carries no braces, which matters for matching a repeated request by its text.
        EXPECT_EQ(calls[0].RpcId.find_first_of("{}"), std::string::npos) << calls[0].RpcId;
        EXPECT_EQ(calls[0].Body,
                  "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"bills.prepay\",\r\n\"params\": " + params +
                      ",\r\n\"id\": \"" + calls[0].RpcId + "\"\r\n}\r\n");
    }
    // amounts with decimals and texts that need escaping
    recorder.ClearLog();
    frame->IdCard = "K\"1\\";
    frame->SetSumma(rtl::Currency::FromString("350.5"));
    frame->ApplyPayKind(3);
    frame->SetCashSum(rtl::Currency::FromString("100.25"));
    frame->PayBills();
    const auto calls = recorder.CallsTo("/bills");
    ASSERT_EQ(calls.size(), 1u);
    // 350.5 - 100.25 = 250.25, written with a point and without trailing zeros.
    EXPECT_NE(calls[0].Params.find("\"sumcash\":100.25, \"sumcard\":250.25,"), std::string::npos) << calls[0].Params;
    EXPECT_NE(calls[0].Params.find("\"idcard\":\"K\\\"1\\\\\""), std::string::npos) << calls[0].Params;
    // The first 20 characters run exactly to the closing quote of the escaped id, so both requests
    // are held to the same escaping.
    EXPECT_EQ(frame->DetailsParams().substr(0, 20), "{\"idcard\" : \"K\\\"1\\\\\"");

    // without a card part the advance names the workstation's terminal when one is set
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
    // Stored with braces, but expected in the request without them.
    reg.WriteString("PrepaidTerminal", "{7E000000-0000-4000-8000-0000000000AB}");
    recorder.ClearLog();
    frame->SetSumma(rtl::Currency(350));
    frame->SetPrepaidSum(rtl::Currency(100));
    frame->ApplyPayKind(4);
    // 350 - 100 - 250 leaves nothing for the card, which is the condition for the workstation's
    // terminal to be used.
    frame->SetCashSum(rtl::Currency(250));
    frame->PayBills();
    // Removed before the checks: the ASSERT below leaves the test on failure, and the value would
    // then change the terminal in later tests.
    reg.DeleteValue("PrepaidTerminal");
    ASSERT_EQ(recorder.CallsTo("/bills").size(), 1u);
    EXPECT_NE(
        recorder.CallsTo("/bills")[0].Params.find("\"idterminal\":\"7E000000-0000-4000-8000-0000000000AB\""),
        std::string::npos)
        << recorder.CallsTo("/bills")[0].Params;
}

TEST_F(PaySvodBillTest, APaymentMakesTheLinkAndPrintsItsReceipt) {
    AnswerDialogs dialogs;
    Load();
    frame->PayBills(); // the advance, the rest by card
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    ASSERT_EQ(Links(), 1);
    const std::string link = Scalar("select convert(nvarchar(36), idlink) from dbo.AA_PAY_LINKS where ID_CLIENTA='SB1'");
    // Both open bills carry the new link; the deleted one and the one linked earlier keep what
    // they had.
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_BILL where idLink='" + link + "'"), "2");
    EXPECT_EQ(Scalar("select cast(sum(VL) as int) from dbo.AA_B_PAYS where idLink='" + link + "'"), "250")
        << "the card part is paid, the advance was there already";
    EXPECT_EQ(Scalar("select convert(nvarchar(36), IDKASSA) from dbo.AA_B_PAYS where idLink='" + link + "'"), kTerminal);
    // The advance is listed among the link's payments although no new payment row was made for it:
    // 100 here and 250 by card make up the 350.
    EXPECT_EQ(Scalar("select cast(sum(VL) as int) from dbo.AA_PAY_LINK_PAYS where idlink='" + link + "' and isPrepaid=1"),
              "100");
    // The balance stood at -250 and the card payment of 250 closes it.
    EXPECT_EQ(Scalar("select cast(dbo.fnsys_kkm_clientRest('SB1') as int)"), "0");
    EXPECT_EQ(LinkReceipts(), 1) << "the link's sale receipt on the register";
    // The service name comes from the bill's position, so finding it shows that the bills' own
    // lines reached the register and not just a total.
    EXPECT_NE(Journal().find("Услуга 150"), std::string::npos);
}

TEST_F(PaySvodBillTest, AReplyLostOnTheWayBackIsPaidOnceWhenSentAgain) {
    AnswerDialogs dialogs;
    Load();
    // Drops the bills.details call made by Load, so the counts below are of payment requests.
    service.ClearLog();
    // The service still carries out the request; the answer is what goes missing. The frame cannot
    // tell this from a request that never arrived, so it must repeat the same one.
    service.DropNextBillsReply();
    frame->PayBills();
    ASSERT_EQ(dialogs.texts.size(), 1u) << "the transport failure";
    EXPECT_TRUE(frame->btnPay->Enabled()) << "the cashier may send it again";
    EXPECT_EQ(Links(), 1) << "the service made the payment";
    EXPECT_EQ(LinkReceipts(), 0);
    frame->PayBills();
    const auto calls = service.CallsTo("/bills");
    ASSERT_EQ(calls.size(), 2u);
    // The repeated id is how the service can recognise a payment it has already made and answer
    // without paying again.
    EXPECT_EQ(calls[1].RpcId, calls[0].RpcId) << "the same request";
    EXPECT_EQ(calls[1].Params, calls[0].Params);
    EXPECT_EQ(Links(), 1) << "one payment";
    // One payment row with a link. The rows from SetUp have no idLink and do not count.
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where idLink is not null"), "1");
    EXPECT_EQ(LinkReceipts(), 1);
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.texts.back();
    // a new payment after that is a new request: the bills are paid, the service has no link for it
    frame->PayBills();
    // The answered payment has used up its request id. Keeping it would make the next payment look
    // like a repeat of the last one.
    EXPECT_NE(service.CallsTo("/bills").back().RpcId, calls[0].RpcId);
    EXPECT_EQ(dialogs.texts.back(), "Не могу напечатать чек! Напечатайте из раздела платежей!");
    EXPECT_EQ(Links(), 1);
}

TEST_F(PaySvodBillTest, AGatewayErrorAfterTheServiceActedIsPaidOnceWhenSentAgain) {
    AnswerDialogs dialogs;
    Load();
    service.ClearLog();
    // Unlike a dropped reply, this one does arrive, with an error status. That status does not
    // mean nothing was done, so the request id has to be kept here as well.
    service.AnswerNextBillsWith(502);
    frame->PayBills();
    ASSERT_FALSE(dialogs.texts.empty());
    // Compared by its beginning, because more text may follow the status.
    EXPECT_EQ(dialogs.texts.back().substr(0, std::string("Ошибка сервера: 502").size()), "Ошибка сервера: 502");
    // The failure may raise more than one box, so the number is remembered and the successful
    // repeat must add none.
    const std::size_t shown = dialogs.texts.size();
    EXPECT_TRUE(frame->btnPay->Enabled());
    EXPECT_EQ(Links(), 1) << "the service made the payment before the gateway answered";
    EXPECT_EQ(LinkReceipts(), 0);
    frame->PayBills();
    const auto calls = service.CallsTo("/bills");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].RpcId, calls[0].RpcId) << "the same request";
    EXPECT_EQ(Links(), 1) << "one payment";
    EXPECT_EQ(LinkReceipts(), 1);
    EXPECT_EQ(dialogs.texts.size(), shown) << dialogs.texts.back();
}

TEST_F(PaySvodBillTest, FailuresStopWithTheirMessages) {
    // The step before runs after loading and just ahead of the payment. The links column shows how
    // far things went: a missing terminal stops before the service is asked, whereas a missing
    // register is noticed after the service has paid, so one link remains without a receipt.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string message;
        int links;
    } cases[] = {
        {"card part without a terminal", [this] { frame->cbTerminal->SetItemIndex(-1); },
         "Укажите банковский терминал!", 0},
        {"server refuses", [this] { service.SetAuthorization("other-key"); }, "Ошибка сервера: 401\r", 0},
        {"no register", [this] { frame->cbKKM->SetItemIndex(-1); }, "Укажите ККМ !", 1},
        {"bills paid meanwhile", [this] { Exec("update dbo.AA_B_BILL set isDell=1 where SUMMA=150"); },
         "Не могу напечатать чек! Напечатайте из раздела платежей!", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case: links and linked payments go, and both bills are open again.
        // Without this the payment left by the case without a register would give the next Load
        // nothing to pay.
        Exec("delete from dbo.AA_PAY_LINKS");
        Exec("update dbo.AA_B_BILL set idLink=NULL, isDell=0 where SUMMA in (150, 200)");
        Exec("delete from dbo.AA_B_PAYS where idLink is not null");
        service.SetAuthorization(kWebKey);
        AnswerDialogs dialogs;
        Load();
        c.before();
        frame->PayBills();
        ASSERT_FALSE(dialogs.texts.empty());
        // Compared by its beginning. The \r closing the 401 message makes sure the status ends
        // there.
        EXPECT_EQ(dialogs.texts.back().substr(0, c.message.size()), c.message);
        EXPECT_EQ(Links(), c.links);
        EXPECT_EQ(LinkReceipts(), 0);
    }
}

// A receipt the register refuses: the cashier sees the register's reason, the payment is taken back (the
// bills open, the payments and the balance as before), and the bills can be paid again.
TEST_F(PaySvodBillTest, AReceiptTheRegisterRefusesTakesThePaymentBack) {
    // The step refuse runs before loading. The first case leaves the fault on until it is cleared
    // by hand; the second deletes the positions of every bill, and they stay deleted until the end
    // of the test.
    struct Case {
        const char* name;
        std::function<void()> refuse;
        std::string reason;
    } cases[] = {
        {"the close refused", [] { Reg()->SetFault(fiscal::Fault::NotClosedAfterClose, -1); }, "Документ не закрыт"},
        {"bills without positions", [this] { Exec("delete from dbo.AA_B_BILL_POSITIONS where nrow=1"); },
         "Чек не содержит позиций"},
    };
    const std::string pays = "select count(*), cast(isnull(sum(VL), 0) as int) from dbo.AA_B_PAYS";
    const std::string open = "select count(*) from dbo.AA_B_BILL where idLink is null and isDell=0 and SUMMA in (150, 200)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string paysBefore = Scalar(pays), restBefore = Scalar("select dbo.fnsys_kkm_clientRest('SB1')");
        // Taken before the attempt, so that a refused receipt can be shown not to have moved the
        // register's own counter.
        const auto receipts = Reg()->State().totals.receiptsCount[1];
        c.refuse();
        {
            AnswerDialogs dialogs;
            Load();
            frame->PayBills();
            // Cleared before the assertions, since the ASSERT that follows would leave the test
            // with the register still faulty.
            Reg()->SetFault(fiscal::Fault::NotClosedAfterClose, 0);
            // Two boxes in a fixed order: first the register's reason, then the notice that the
            // payment was cancelled.
            ASSERT_EQ(dialogs.texts.size(), 2u);
            EXPECT_EQ(dialogs.texts[0], c.reason);
            EXPECT_EQ(dialogs.texts[1], "Чек не пробит, оплата отменена!");
        }
        EXPECT_EQ(Links(), 0);
        EXPECT_EQ(Scalar(pays), paysBefore);
        EXPECT_EQ(Scalar("select dbo.fnsys_kkm_clientRest('SB1')"), restBefore);
        EXPECT_EQ(Scalar(open), "2") << "the bills are open again";
        EXPECT_EQ(Reg()->State().totals.receiptsCount[1], receipts);
        // No receipt is left open on the register, which would get in the way of the next one.
        EXPECT_EQ(Reg()->State().receipt.type, fiscal::ReceiptType::None);
    }
    // the register mended, the same bills are paid with their receipt
    Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, Price_Skidka, "
         "SERVICE_COUNT, SERVICE_PROCENT, SUMMA) select ID_BILL, 1, N'Услуга', SUMMA, SUMMA, 0, 1, 0, SUMMA from "
         "dbo.AA_B_BILL b where SUMMA in (150, 200) and not exists (select 1 from dbo.AA_B_BILL_POSITIONS p where "
         "p.ID_BILL=b.ID_BILL)");
    // A fresh set of dialogs, so the empty list below speaks for this last payment. Only the two
    // bills being paid have their positions back.
    AnswerDialogs dialogs;
    Load();
    frame->PayBills();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    EXPECT_EQ(Links(), 1);
    EXPECT_EQ(LinkReceipts(), 1);
}

// "Оплатить" is off from the click until the reply is handled, so a second click cannot send a second
// payment; it comes back only where the cashier may try again.
TEST_F(PaySvodBillTest, ThePayButtonIsOffWhileThePaymentIsOut) {
    AnswerDialogs dialogs;
    Load();
    // Loading with an advance leaves the button off until cash is confirmed. Turning it on first
    // makes sure the false seen in the middle of the payment is the payment's own doing.
    frame->btnPay->SetEnabled(true);
    std::vector<bool> whileOut;
    // The hook runs while PayBills is still waiting in the message box, the one moment when the
    // button can be seen in the middle of a payment.
    dialogs.onBox = [&](const std::string& text) {
        // Picks out the web client's report, which comes before the frame's own "Ошибка сервера:
        // 401". By that later box the frame may already have turned the button on.
        if (text.rfind("Ошибка ответа сервера : ", 0) == 0) whileOut.push_back(frame->btnPay->Enabled());
    };
    service.SetAuthorization("other-key");
    frame->PayBills();
    // Exactly one reading, and it is off. An empty list would mean the box did not appear and
    // nothing was measured.
    EXPECT_EQ(whileOut, std::vector<bool>{false}) << ::testing::PrintToString(dialogs.texts);
    EXPECT_TRUE(frame->btnPay->Enabled()) << "refused: the cashier may send it again";
    EXPECT_EQ(Links(), 0);
    service.SetAuthorization(kWebKey);
    frame->PayBills();
    EXPECT_EQ(Links(), 1);
    EXPECT_EQ(LinkReceipts(), 1);
    EXPECT_FALSE(frame->btnPay->Enabled()) << "paid: one payment per loading";
}

TEST_F(PaySvodBillTest, TheRegisterTestAnswersByTheShift) {
    // The cases share one register and one clock, and their order matters. Advancing 25 hours
    // takes the shift past its 24, and the Z report in the next case then closes that same shift.
    // A null message means that none of the four known answers may appear.
    struct Case {
        const char* name;
        std::function<void()> before;
        int result;
        const char* message; // of "Тест ККМ"
    } cases[] = {
        {"open", [] {}, clientcards::kKkmReady, "ККМ Готов к работе!"},
        {"no register", [this] { frame->cbKKM->SetItemIndex(-1); }, clientcards::kKkmNotChosen,
         "Просьба вначале выбрать ККМ!"},
        {"expired", [this] { clock.Advance(std::chrono::hours(25)); }, clientcards::kKkmShiftExpired,
         "Смена в ККМ истекла. Сформируйте Z отчет и откройте смену!"},
        {"closed", [] { Reg()->ZReport(false); }, clientcards::kKkmShiftClosed,
         "Смена в ККМ закрыта, требуется ее открыть!"},
        {"unreadable", [] { Reg()->SetFault(fiscal::Fault::CommunicationLost, -1); }, clientcards::kKkmUnreadable,
         nullptr},
    };
    frame->LoadTerminals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the register that the case without one has unselected.
        frame->cbKKM->SetItemIndex(0);
        c.before();
        {
            // The result is checked in a scope of its own, so boxes raised by TestKKM do not mix
            // with those of the button pressed next.
            AnswerDialogs dialogs;
            EXPECT_EQ(frame->TestKKM(), c.result);
        }
        AnswerDialogs dialogs;
        frame->RzButton1Click(nullptr);
        // The four answers the button can give about a shift. For an unreadable register none of
        // them would be true, so each box shown is checked against this set.
        const std::set<std::string> answers = {"ККМ Готов к работе!", "Просьба вначале выбрать ККМ!",
                                               "Смена в ККМ истекла. Сформируйте Z отчет и откройте смену!",
                                               "Смена в ККМ закрыта, требуется ее открыть!"};
        if (c.message)
            EXPECT_EQ(dialogs.texts.back(), c.message);
        else
            for (const auto& text : dialogs.texts) EXPECT_FALSE(answers.count(text)) << text; // the register's own only
        // Harmless for the other cases, and it takes the lasting fault off after the last one.
        Reg()->SetFault(fiscal::Fault::CommunicationLost, 0);
    }
}

} // namespace

namespace {

TEST_F(PaySvodBillTest, TheServicePrintsABillFromTheDatabase) {
    // Talks to the service directly, without the frame; the fixture is used here for its bills and
    // its running service.
    common::Tmknew_HTTP http(nullptr);
    http.SetBaseUrl(service.Url(""));
    http.SetPath("/rpc");
    http.SetAuthorization(kWebKey);
    // Sends one billprint request and returns the page. The status is checked in here, so a bill
    // that does not exist must also be answered with 200.
    const auto print = [&](const std::string& glid) {
        http.PostJson("{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"billprint\",\r\n\"params\": {\"gl-id-bill\" : \"" + glid +
                      "\"},\r\n\"id\": \"P1\"\r\n}\r\n");
        EXPECT_EQ(http.StatusCode(), 200);
        return http.ResponseLines().Text();
    };
    const std::string page = print(Glid(150));
    EXPECT_NE(page.find("<h2 id=\"bill\">Счет № С-150</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<tr><td>Услуга 150</td><td>1</td><td>150.00</td></tr>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p id=\"bill-sum\">150.00</p>"), std::string::npos) << page;
    // The bill is added to the page that shows the request and does not replace it.
    EXPECT_NE(page.find("<h1 id=\"method\">billprint</h1>"), std::string::npos) << "still the page of the request";
    // An id that no bill has: the page says so by its bill-missing mark instead of an error
    // status.
    EXPECT_NE(print("00000000-0000-4000-8000-000000000000").find("bill-missing"), std::string::npos);
}

} // namespace
