// A client's bills from payment to refund, as the card's screens do it one after the other over the real
// server in-process, the clinic web service stand-in answering from the same database and the emulated
// register: the open bills summed by the service, paid through the prepayment panel after the register
// test, the link's sale receipt on the register, the summary bill and the payment listed, the return
// receipt of the summary bill, and the bills of the client showing every bill of the summary bill deleted.
#include "modules/clientcards/money/CardMoneyPanels.h"
#include "modules/clientcards/money/Tfr_Bills.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_paySvodBill.h"
#include "modules/clientcards/money/Tfr_pays.h"

#include "modules/clientcards/tests/MoneyTestSupport.h"
#include "common/tests/KassaTestSupport.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Strings.h"
#include "rtl/Variant.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kClient = "E2E1";
constexpr const char* kWebKey = "web-key";

class MoneyScenarioTest : public common::testing::KassaTest {
protected:
    outside::TClinicWebService service;

    void SetUp() override {
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-0000000000E2");
        if (HasFatalFailure()) return;
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email, Urist) values ('E2E1', N'Сквозной С.С.', "
             "'e2e@example.com', 0)");
        service.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
        service.SetAuthorization(kWebKey);
        clientcards::testing::PointBillsServiceAt(*work, service.Url(""), kWebKey);
        // two bills of a visit as the services tab leaves them
        for (int sum : {400, 250}) {
            Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, idglobal_clinic, "
                 "isDell) values ('E2E1', N'В-" + std::to_string(sum) + "', '20240305 10:00:00', " +
                 std::to_string(sum) + ", NEWID(), '" + kClinic + "', 0)");
            Exec("insert into dbo.AA_B_BILL_POSITIONS (ID_BILL, nrow, NameServices, SERVICE_PRICE, PriceW_Skidka, "
                 "Price_Skidka, SERVICE_COUNT, SERVICE_PROCENT, SUMMA) select max(ID_BILL), 1, N'Прием " +
                 std::to_string(sum) + "', " + std::to_string(sum) + ", " + std::to_string(sum) + ", 0, 1, 0, " +
                 std::to_string(sum) + " from dbo.AA_B_BILL");
        }
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    int Receipts(int kind) {
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA m join dbo.AA_PAY_LINKS l on l.idlink=m.idlink "
                                "where l.ID_CLIENTA='E2E1' and m.idkindoper=" + std::to_string(kind)));
    }
};

TEST_F(MoneyScenarioTest, OpenBillsArePaidTogetherThroughTheRegisterAndRefunded) {
    vcl::TForm card(nullptr);
    card.SetBounds(0, 0, 1200, 900);
    // Yes to every question; the register chooser takes the first register
    clientcards::testing::AnswerDialogs dialogs;
    dialogs.byName["frmChooseKKM"] = [](vcl::TCustomForm& f) {
        auto* chooser = dynamic_cast<clientcards::Tfr_ListKKMKvos*>(f.FindComponent("fr_ListKKMKvos"));
        ASSERT_NE(chooser, nullptr);
        chooser->cbKKM->SetItemIndex(0);
        chooser->RzButton1Click(nullptr);
    };

    // 1. the prepayment: the service sums the open bills, the register is tested, the bills are paid in cash
    auto* prepay = new clientcards::TActivePrePayPanel(&card);
    prepay->SetParent(&card);
    auto& pay = prepay->Frame();
    pay.SqlWork().SetRemoteServer(&connection);
    pay.IdGlobalClinic = kClinic;
    pay.IdCard = kClient;
    pay.IdClient = kClient;
    pay.IdUser = 7;
    pay.Login = "admin";
    pay.LoadTerminals();
    pay.LoadRegisters();
    pay.LoadBillDetails();
    ASSERT_EQ(pay.Summa(), rtl::Currency(650));
    pay.ApplyPayKind(1);
    prepay->SetVisible(true);
    pay.btnPay->Click();
    const auto calls = service.CallsTo("/bills");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].RpcMethod, "bills.details");
    EXPECT_EQ(calls[1].RpcMethod, "bills.prepay");
    const std::string link = Scalar("select convert(nvarchar(36), idlink) from dbo.AA_PAY_LINKS where ID_CLIENTA='E2E1'");
    ASSERT_FALSE(link.empty()) << "the summary bill made by the service";
    EXPECT_FALSE(prepay->Visible());
    EXPECT_EQ(Receipts(10), 1) << "the link's sale receipt";
    EXPECT_NE(Journal().find("Прием 400"), std::string::npos);
    EXPECT_NE(Journal().find("Прием 250"), std::string::npos);

    // 2. the card's summary bills list it as paid
    auto* summary = new clientcards::TPanel_SvodBills(&card);
    summary->SetParent(&card);
    auto& bills = summary->List();
    bills.RemoteServer = &connection;
    bills.IdKart = kClient;
    bills.IdGlobalClinic = kClinic;
    bills.LoadData();
    ASSERT_EQ(bills.clLoadData->RecordCount(), 1);
    EXPECT_EQ(bills.clLoadData->FieldByName("sumBills").AsInteger(), 650);
    EXPECT_EQ(bills.MarkOf("SGS1"), "paid");

    // 3. the payments list shows the payment of the summary bill; its return receipt refunds it
    auto* pays = new clientcards::Tfr_pays(&card);
    pays->SqlWork().SetRemoteServer(&connection);
    pays->IdClient = kClient;
    pays->Login = "admin";
    pays->IdGlobalClinic = kClinic;
    pays->LoadPaysOfClient();
    auto& list = *pays->clSListPays;
    const auto bare = [](std::string t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '{' || c == '}'; }), t.end());
        return rtl::UpperCase(t);
    };
    list.First();
    while (!list.Eof() && bare(list.FieldByName("idLink").AsString()) != bare(link)) list.Next();
    ASSERT_FALSE(list.Eof()) << "the payment of the summary bill in the client's payments";
    EXPECT_EQ(list.FieldByName("VL").AsInteger(), 650);
    pays->PrintLinkReturnCheck();
    EXPECT_EQ(Receipts(11), 1) << "the return receipt";
    const std::string first = Scalar("select ID_BILL from dbo.AA_PAY_LINKS where ID_CLIENTA='E2E1'");
    EXPECT_EQ(
        Scalar("select cast(count(*) as varchar(5)) + '|' + cast(sum(case when isDell = 1 then 1 else 0 end) "
               "as varchar(5)) from dbo.AA_B_BILL where idLink='" +
               link + "'"),
        "2|2")
        << "every bill of the summary bill deleted";
    EXPECT_EQ(Scalar("select cast(isnull(sum(VL), 0) as int) from dbo.AA_B_PAYS where ID_CLIENTA='E2E1'"),
              "0")
        << "the payments given back";

    // 4. the summary bill is marked returned, and the client's bills show its bill deleted
    bills.RefreshData();
    EXPECT_EQ(bills.MarkOf("SGS1"), "returned");
    auto* all = new clientcards::Tfr_Bills(&card);
    all->SetRemoteServer(&connection);
    all->SqlWork().SetRemoteServer(&connection);
    all->IdClient = kClient;
    all->LoadBillsOfClient();
    ASSERT_EQ(all->clBillsAll->RecordCount(), 2);
    ASSERT_TRUE(all->clBillsAll->Locate("ID_BILL", rtl::Variant(std::stoi(first))));
    auto& b = *all->clBillsAll;
    for (b.First(); !b.Eof(); b.Next()) {
        SCOPED_TRACE(b.FieldByName("ID_BILL").AsString());
        EXPECT_TRUE(b.FieldByName("IsDell").AsBoolean());
        EXPECT_FALSE(b.FieldByName("idlink").IsNull());
    }
}

} // namespace
