// The register commands of a client's payments over the real server in-process and the emulated register:
// deposits in each kind through the printing frame pressed from code, the payback of the balance and the
// return of an advance once each, the summary-bill receipt and its return, the three paybacks of the
// balance, and a broken register leaving the payments as they were.
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_pays.h"

#include "MoneyTestSupport.h"
#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"

#include "data/TClientDataSet.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using clientcards::Tfr_ListKKMKvos;
using clientcards::Tfr_pays;
using clientcards::testing::AnswerDialogs;

// The three kinds are written in capitals, because the deposit test compares them with upper(...)
// of the stored id. Pay records its payments in the cash kind.
constexpr const char* kCashKind = "D8B8CD25-AF79-42AA-A6E1-3C004F35E910";
constexpr const char* kCardKind = "41740619-8817-4BB1-BE9B-A73D693B3D8E";
constexpr const char* kTransferKind = "D7B5244B-5F19-419D-A7CE-02AC213B3DBD";
// Serves both as the link and as the idpays of the payment belonging to it, so Select(kLink) finds
// the summary bill's row in the list.
constexpr const char* kLink = "{A2A2A2A2-0000-4000-8000-000000000001}";
// The idpays of an advance that belongs to no summary bill.
constexpr const char* kAdvance = "{5A000000-0000-4000-8000-0000000000A1}";

class PaysKKMTest : public common::testing::KassaTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_pays* frame = nullptr;

    void SetUp() override {
        // A printing form that outlived an earlier test is deleted before this test's surroundings
        // are set up. The loop runs downwards because deleting a form shortens the list it walks
        // through.
        for (int i = vcl::Screen->FormCount() - 1; i >= 0; --i)
            if (vcl::Screen->Forms(i)->Name() == "frmKassApparat") delete vcl::Screen->Forms(i);
        KassaTest::SetUp();
        clock.SetAutoAdvance(true);
        clientcards::testing::OpenShiftOfKkm1(*work, kKkm1Settings, "5E550000-0000-4000-8000-000000000005");
        // A fatal assertion in the helper returns from the helper alone; without this check SetUp
        // would go on without an open shift.
        if (HasFatalFailure()) return;
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Email, tel_sot, Urist) values ('RK1', N'Кассов "
             "К.К.', "
             "'rk1@example.com', '+79005550103', 0)");
        form = std::make_unique<vcl::TForm>(nullptr);
        // Owned by the form and destroyed with it in TearDown, before the base class takes down
        // its part.
        frame = new Tfr_pays(form.get());
        frame->SqlWork().SetRemoteServer(&connection);
        frame->IdClient = "RK1";
        frame->Login = "admin";
        frame->IdGlobalClinic = kClinic;
        frame->UserGroup = 3;
    }
    void TearDown() override {
        form.reset();
        KassaTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // The balance as the database computes it, cut to a whole number so it can be compared with
    // plain text such as "300" or "-50".
    std::string Rest() { return Scalar("select cast(dbo.fnsys_kkm_clientRest('RK1') as int)"); }
    // Counts the client's recorded receipts. The condition is added after "and", and the default
    // 1=1 keeps the SQL valid when none is given.
    int Receipts(const std::string& where = "1=1") {
        return std::stoi(Scalar("select count(*) from dbo.AA_MKASSA where idclient='RK1' and " + where));
    }
    // Adds a cash payment straight to the table, with no receipt, so Receipts stays as it was. The
    // two extra texts are appended as they stand: each must begin with a comma, and both must name
    // the same number of columns. A negative sum gives a negative balance.
    void Pay(int vl, const char* extraColumns = "", const char* extraValues = "") {
        Exec(std::string("insert into dbo.AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, idvidr") + extraColumns +
             ") values ('RK1', '20240305 09:30:00', 1, " + std::to_string(vl) + ", '" + kCashKind + "'" +
             extraValues + ")");
    }
    // The chooser takes the first register, the kind item (when given), the terminal item and the sum.
    void ScriptChooser(AnswerDialogs& dialogs, int kindItem = -2, int terminal = -2, double sum = -1,
                       std::function<void(Tfr_ListKKMKvos&)> check = {}) {
        // Captured by value, since the handler runs later, when the command opens the chooser, and
        // the arguments are gone by then.
        dialogs.byName["frmChooseKKM"] = [=](vcl::TCustomForm& f) {
            auto* chooser = dynamic_cast<Tfr_ListKKMKvos*>(f.FindComponent("fr_ListKKMKvos"));
            // Ends this handler alone: the chooser is then left unconfirmed and the test itself
            // goes on.
            ASSERT_NE(chooser, nullptr);
            // Runs before anything is changed, so it sees the values the command itself had
            // preset.
            if (check) check(*chooser);
            chooser->cbKKM->SetItemIndex(0);
            // -2 leaves the group as the command set it, while -1 is a real choice and means no
            // item selected. The terminal follows the same rule.
            if (kindItem != -2) chooser->rzGroupKindPays->SetItemIndex(kindItem);
            if (terminal != -2) chooser->cbTerminal->SetItemIndex(terminal);
            // A negative sum keeps the preset one; 0 is typed in, which the deposit test needs for
            // its refusal.
            if (sum >= 0) chooser->edSumma->SetValue(sum);
            // Confirms the chooser, as the cashier's click would.
            chooser->RzButton1Click(nullptr);
        };
    }
    // Reloads the list first, so the row shows what the database holds now and not what it held
    // before the last command. A failed assertion here ends just this helper.
    void Select(const std::string& idpays) {
        frame->LoadPaysOfClient();
        ASSERT_TRUE(frame->clSListPays->Locate("idpays", rtl::Variant(idpays)));
    }
    // Counts how often a form of this name was opened modally. Zero shows that a command stopped
    // before asking anything.
    int Modal(const AnswerDialogs& dialogs, const std::string& name) {
        return static_cast<int>(std::count(dialogs.modals.begin(), dialogs.modals.end(), name));
    }
};

TEST_F(PaysKKMTest, DepositsInEachKindGoThroughTheFramePressedFromCode) {
    // The command's kind and the chooser's item are numbered differently: kind 0 is item 2, kind 1
    // is item 0 and kind 2 is item 1. A card deposit is expected to go through with or without a
    // terminal.
    struct Case {
        const char* name;
        int kind;
        int kindItem; // of the chooser
        const char* vidr;
        int terminal; // chosen in the chooser (-1: none)
    } cases[] = {
        {"cash", 0, 2, kCashKind, -2},
        {"card without a terminal", 1, 0, kCardKind, -1},
        {"card", 1, 0, kCardKind, 0},
        {"bank transfer", 2, 1, kTransferKind, -2},
    };
    // Running totals over the cases, since nothing is deleted in between: the four deposits of 600
    // end at 4 receipts and a balance of 2400.
    int receipts = 0, rest = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerDialogs dialogs;
        const std::string journal = Journal();
        // The kind is left at -2, because the command has already set it and locked the group; the
        // check confirms both. The case variable is used by reference, which is fine as the
        // chooser opens within the same pass.
        ScriptChooser(dialogs, -2, c.terminal, 600, [&](Tfr_ListKKMKvos& chooser) {
            EXPECT_EQ(chooser.rzGroupKindPays->ItemIndex(), c.kindItem);
            EXPECT_FALSE(chooser.rzGroupKindPays->Enabled());
            EXPECT_TRUE(chooser.rzGroupKindPays->Visible());
        });
        frame->DepositThroughKKM(c.kind);
        EXPECT_EQ(Modal(dialogs, "frmKassApparat"), 0) << "the printing frame is never shown";
        EXPECT_EQ(Receipts(), ++receipts);
        rest += 600;
        EXPECT_EQ(Rest(), std::to_string(rest));
        // The newest payment by ID_PAY is this case's, and its kind must match the one deposited.
        EXPECT_EQ(
            Scalar(
                "select top 1 upper(convert(nvarchar(36), idvidr)) from dbo.AA_B_PAYS where ID_CLIENTA='RK1' "
                "order by ID_PAY desc"),
            c.vidr);
        EXPECT_EQ(
            Scalar(
                "select top 1 cast(sumsale as int) from dbo.AA_MKASSA where idclient='RK1' order by dtcheck "
                "desc, ncheck desc"),
            "600");
        EXPECT_EQ(
            Scalar(
                "select top 1 cast(sumpay as int) from dbo.AA_MKASSA where idclient='RK1' order by dtcheck "
                "desc, ncheck desc"),
            "0")
            << "the deposit kind resets the paid sum";
        EXPECT_GT(Journal().size(), journal.size()) << "a receipt on the register";
        EXPECT_TRUE(frame->clSListPays->Active()) << "the list reloaded";
    }
    // a sum of 0, a cancelled chooser, a register that cannot be reached: no payment
    AnswerDialogs dialogs;
    // A sum of 0 is really entered here, because the helper skips just the negative ones.
    ScriptChooser(dialogs, -2, -2, 0);
    frame->DepositThroughKKM(0);
    EXPECT_EQ(dialogs.texts.back(), "Не верно указали сумму платежа!");
    // With no handler for the chooser nobody confirms it, which stands for a cancel.
    dialogs.byName.clear();
    frame->DepositThroughKKM(0);
    // The fault stays on until it is set back to 0 below, so the whole command runs against a
    // register that does not answer.
    Reg()->SetFault(fiscal::Fault::CommunicationLost, -1);
    ScriptChooser(dialogs, -2, -2, 600);
    frame->DepositThroughKKM(0);
    Reg()->SetFault(fiscal::Fault::CommunicationLost, 0);
    // Checked once after the three attempts: none of them may have added a receipt or changed the
    // balance.
    EXPECT_EQ(Receipts(), receipts);
    EXPECT_EQ(Rest(), std::to_string(rest));
}

TEST_F(PaysKKMTest, TheBalanceIsPaidBackOnceThroughTheReceiptProcessor) {
    // The whole balance in this test, and therefore the sum the chooser should offer and not let
    // be exceeded.
    Pay(300);
    AnswerDialogs dialogs;
    // no payment kind chosen: refused with the message
    ScriptChooser(dialogs, -1);
    // The scripted -1 clears the kind before confirming, so the command has no kind to pay back
    // in.
    frame->ReturnPersonalAccountRest();
    EXPECT_EQ(dialogs.texts.back(), "Не указан вид платежа!!!");
    EXPECT_EQ(Receipts(), 0);
    // a closed shift: the warning, no receipt
    Reg()->ZReport(false);
    // The kind is right this time, which leaves the closed shift as the reason for the refusal.
    ScriptChooser(dialogs, 2);
    frame->ReturnPersonalAccountRest();
    EXPECT_EQ(dialogs.texts.back(), "Смена закрыта!");
    EXPECT_EQ(Receipts(), 0);
    EXPECT_EQ(Rest(), "300");
    // The payback below needs an open shift again; the balance of 300 has survived both refusals.
    Reg()->OpenShift(false);
    // the payback: the chooser preset to the balance and limited to it
    ScriptChooser(dialogs, 2, -2, -1, [](Tfr_ListKKMKvos& chooser) {
        // The sum is preset and no amount is scripted, so the payback is made with the value the
        // command worked out.
        EXPECT_DOUBLE_EQ(chooser.edSumma->Value(), 300);
        EXPECT_DOUBLE_EQ(chooser.edSumma->MaxValue(), 300);
        EXPECT_TRUE(chooser.rzGroupKindPays->Visible());
    });
    frame->ReturnPersonalAccountRest();
    EXPECT_EQ(Receipts("idkindoper=4"), 1);
    EXPECT_EQ(Rest(), "0");
    // nothing left: the command ends without the chooser
    const int choosers = Modal(dialogs, "frmChooseKKM");
    // The balance is 0 now, so the command must end before it opens the chooser; the count taken
    // above would otherwise grow.
    frame->ReturnPersonalAccountRest();
    EXPECT_EQ(Modal(dialogs, "frmChooseKKM"), choosers);
    EXPECT_EQ(Receipts(), 1);
}

TEST_F(PaysKKMTest, AnAdvanceIsReturnedOnceAndNeverOneOfASummaryBill) {
    // A free advance of 200, which may be returned once.
    Pay(200, ", idpays, isPrepaid", (std::string(", '") + kAdvance + "', 1").c_str());
    // Also marked as an advance, but with a link to a summary bill; that link alone must keep it
    // from being returned by this command.
    Pay(150, ", idpays, isPrepaid, idLink", (std::string(", '") + kLink + "', 1, '" + kLink + "'").c_str());
    AnswerDialogs dialogs;
    ScriptChooser(dialogs);
    Select(kLink);
    frame->ReturnPrepaid();
    EXPECT_EQ(Modal(dialogs, "frmChooseKKM"), 0) << "a payment of a summary bill";
    Select(kAdvance);
    frame->ReturnPrepaid();
    EXPECT_EQ(Receipts("idkindoper=5"), 1);
    // 200 + 150 - 200: the advance of the summary bill is still there.
    EXPECT_EQ(Rest(), "150");
    EXPECT_EQ(Scalar(std::string("select cast(isReturnPrepaid as int) from dbo.AA_B_PAYS where idpays='") +
                     kAdvance + "'"),
              "1")
        << "the advance itself is marked returned";
    // Exactly one row carries the mark. Neither the payment recorded for the return nor the linked
    // advance may have it.
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where isReturnPrepaid=1"), "1");
    // Selecting again reloads the list, which the refusal depends on: the mark must be seen in the
    // row on the screen.
    Select(kAdvance);
    EXPECT_TRUE(frame->clSListPays->FieldByName("isReturnPrepaid").AsBoolean()) << "shown returned";
    frame->ReturnPrepaid();
    // Still the one opening from the first return, so the second attempt stopped before the
    // chooser.
    EXPECT_EQ(Modal(dialogs, "frmChooseKKM"), 1) << "an advance returned already";
    EXPECT_EQ(Receipts(), 1);
}

TEST_F(PaysKKMTest, TheSummaryBillReceiptAndItsReturn) {
    // A paid summary bill written by hand: the bill, its payment, the link, one position and one
    // cash part. All of them come to 300, so the receipt's lines and its payment agree.
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, DATE_BILL, isDell) values ('RK1', 300, '20240305', "
         "0)");
    const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
    Exec("update dbo.AA_B_BILL set idLink='" + std::string(kLink) + "' where ID_BILL=" + bill);
    Pay(300, ", idpays, idLink, ID_BILL",
        (std::string(", '") + kLink + "', '" + kLink + "', " + bill).c_str());
    Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, AmbCard) "
         "values ('" +
         std::string(kLink) + "', dbo.getClinicID(), 'RK1', " + bill + ", 1, 'RK1')");
    Exec("insert into dbo.AA_PAY_LINK_POSITIONS values ('" + std::string(kLink) +
         "', 1, N'Приём', 300, 1, 300, 0)");
    Exec("insert into dbo.AA_PAY_LINK_PAYS values ('" + std::string(kLink) + "', 1, '" + kCashKind +
         "', 300, 0)");
    const std::string link = rtl::UpperCase(kLink);
    AnswerDialogs dialogs;
    // without the card's default register: the message, and nothing printed
    Exec("update dbo.AA_LISTKASS set isDefault=0");
    // The list is loaded after the link rows exist and is not reloaded for the second try below,
    // as the default register is the one thing that changes.
    Select(kLink);
    frame->PrintLinkCheck();
    EXPECT_EQ(dialogs.texts.back(), "Нужно выбрать ккм");
    EXPECT_EQ(Receipts(), 0);
    // Makes the register the default again; the same command on the same row now goes through.
    Exec("update dbo.AA_LISTKASS set isDefault=1 where kkm_discribtion=N'kkm1'");
    frame->PrintLinkCheck();
    // Searched for among all the boxes, since others may follow it. The id is read from the list,
    // so it is compared in the form the list shows.
    EXPECT_NE(
        std::find(dialogs.texts.begin(), dialogs.texts.end(),
                  "Печать чека по сводному счету " + frame->clSListPays->FieldByName("idLink").AsString()),
        dialogs.texts.end());
    EXPECT_EQ(Receipts("idkindoper=10"), 1);
    // the return, answered No, then Yes
    dialogs.no.insert("Вы действительно хотите выполнить возврат сводного счета?");
    // The answer No comes first, so this handler is used in the second attempt alone.
    ScriptChooser(dialogs);
    Select(kLink);
    frame->PrintLinkReturnCheck();
    EXPECT_EQ(Receipts("idkindoper=11"), 0);
    // With the question out of the list it is answered Yes, and the same command runs to its end.
    dialogs.no.clear();
    Select(kLink);
    frame->PrintLinkReturnCheck();
    EXPECT_EQ(Receipts("idkindoper=11"), 1);
    // Returning the summary bill marks its bill as deleted, besides printing a receipt of kind 11.
    EXPECT_EQ(Scalar("select cast(isDell as int) from dbo.AA_B_BILL where ID_BILL=" + bill), "1");
    EXPECT_NE(std::find(dialogs.texts.begin(), dialogs.texts.end(), "ккм ... возврат " + std::string(kKkm1)),
              dialogs.texts.end());
}

TEST_F(PaysKKMTest, ThePaybacksOfTheBalanceThroughTheFrame) {
    // Cash and card treat a debt differently. Cash asks its question even for -50 and refuses
    // afterwards with a warning, while card ends without a word. The settlement account asks the
    // same question as card.
    struct Case {
        const char* name;
        int kind;
        int balance;
        std::string question; // "" when none is asked
        const char* warning;
        bool paid;
    } cases[] = {
        {"cash", 0, 300, "Вы хотите вернуть клиенту налом 300?", nullptr, true},
        {"card", 1, 250, "Вы хотите вернуть клиенту б/н 250?", nullptr, true},
        {"settlement account", 2, 120, "Вы хотите вернуть клиенту б/н 120?", nullptr, true},
        {"cash, nothing to give", 0, -50, "Вы хотите вернуть клиенту налом -50?",
         "Сумма остатка на л/с отрицательная!", false},
        {"card, nothing to give", 1, -50, "", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing, so that the balance is exactly the one payment below and
        // the receipts can be counted from 0.
        Exec("delete from dbo.AA_B_PAYS where ID_CLIENTA='RK1'");
        Exec("delete from dbo.AA_MKASSA where idclient='RK1'");
        Pay(c.balance);
        AnswerDialogs dialogs;
        // Keeps every preset value, so the kind and the sum come from the command itself.
        ScriptChooser(dialogs);
        frame->ReturnRest(c.kind);
        // With no question expected, no box of any sort may appear.
        if (c.question.empty()) {
            EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
        } else {
            EXPECT_EQ(dialogs.texts.front(), c.question);
        }
        if (c.warning) {
            EXPECT_EQ(dialogs.texts.back(), c.warning);
        }
        EXPECT_EQ(Modal(dialogs, "frmKassApparat"), 0);
        EXPECT_EQ(Receipts(), c.paid ? 1 : 0);
        // A payback brings the balance to 0; a refused one must leave the debt of -50 as it was.
        EXPECT_EQ(Rest(), c.paid ? "0" : std::to_string(c.balance));
    }
}

// A register that breaks off in the middle of a receipt (the connection lost at its closing, or the
// receipt left open) leaves the client's payments, receipts and bills as they were; once the register
// works the same command goes through once.
TEST_F(PaysKKMTest, AReceiptBrokenOffLeavesThePaymentsAsTheyWere) {
    // Builds the same paid summary bill of 300 as the test above, already linked, and makes the
    // register the default. It captures just the fixture pointer, so the case that also needs an
    // earlier receipt can take a copy of it.
    const auto addLink = [this] {
        Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, DATE_BILL, isDell, idLink) values ('RK1', 300, "
             "'20240305', 0, '" +
             std::string(kLink) + "')");
        const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
        Pay(300, ", idpays, idLink, ID_BILL",
            (std::string(", '") + kLink + "', '" + kLink + "', " + bill).c_str());
        Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, AmbCard) "
             "values ('" +
             std::string(kLink) + "', dbo.getClinicID(), 'RK1', " + bill + ", 1, 'RK1')");
        Exec("insert into dbo.AA_PAY_LINK_POSITIONS values ('" + std::string(kLink) +
             "', 1, N'Приём', 300, 1, 300, 0)");
        Exec("insert into dbo.AA_PAY_LINK_PAYS values ('" + std::string(kLink) + "', 1, '" + kCashKind +
             "', 300, 0)");
        Exec("update dbo.AA_LISTKASS set isDefault=1 where kkm_discribtion=N'kkm1'");
    };
    // The step data lays out the rows once for each pass, while run gives the command and is
    // called twice, first with the register broken and then with it working. Because of that, run
    // must select its row and script the chooser anew each time.
    struct Case {
        const char* name;
        std::function<void()> data;
        std::function<void(AnswerDialogs&)> run;
    } cases[] = {
        {"the payback of the balance", [this] { Pay(300); },
         [this](AnswerDialogs& d) {
             // The script belongs to the dialogs object it is given, and the second call comes
             // with a new one.
             ScriptChooser(d, 2);
             frame->ReturnPersonalAccountRest();
         }},
        {"the return of an advance",
         [this] { Pay(200, ", idpays, isPrepaid", (std::string(", '") + kAdvance + "', 1").c_str()); },
         [this](AnswerDialogs& d) {
             ScriptChooser(d);
             Select(kAdvance);
             frame->ReturnPrepaid();
         }},
        {"the summary bill's receipt", addLink,
         [this](AnswerDialogs&) {
             Select(kLink);
             frame->PrintLinkCheck();
         }},
        {"the summary bill's return",
         [this, addLink] {
             // A return needs the sale it reverses, so a receipt of kind 10 is recorded for the
             // link in advance. The count of receipts therefore starts at 1 in this case.
             addLink();
             Exec("insert into dbo.AA_MKASSA (idcheck, idkindoper, idclient, idlink, sumsale) values "
                  "(NEWID(), 10, "
                  "'RK1', '" +
                  std::string(kLink) + "', 300)");
         },
         [this](AnswerDialogs& d) {
             ScriptChooser(d);
             Select(kLink);
             frame->PrintLinkReturnCheck();
         }},
        {"a deposit", [] {},
         [this](AnswerDialogs& d) {
             ScriptChooser(d, -2, -2, 600);
             frame->DepositThroughKKM(0);
         }},
    };
    // Puts what must not change into one text: the number of payments, their sum, the advances
    // marked returned, the receipts and the deleted bills. Before the payback of the balance it
    // reads 1|300|0|0|0, and before the summary bill's return 1|300|0|1|0.
    const auto state = [this] {
        return Scalar(
                   "select cast(count(*) as varchar(9)) + '|' + cast(cast(isnull(sum(VL), 0) as int) as "
                   "varchar(9)) "
                   "+ '|' + cast(isnull(sum(cast(isnull(isReturnPrepaid, 0) as int)), 0) as varchar(9)) from "
                   "dbo.AA_B_PAYS where ID_CLIENTA='RK1'") +
               "|" + Scalar("select cast(count(*) as varchar(9)) from dbo.AA_MKASSA where idclient='RK1'") +
               "|" +
               Scalar("select cast(count(*) as varchar(9)) from dbo.AA_B_BILL where ID_CLIENTA='RK1' and "
                      "isDell=1");
    };
    // Two ways for a receipt to go wrong at its end. In both, the command has already sent the
    // receipt's lines when it finds out that it cannot count on the result.
    const struct {
        const char* name;
        fiscal::Fault fault;
    } faults[] = {{"the connection lost at the closing", fiscal::Fault::CommunicationLost},
                  {"the receipt left open", fiscal::Fault::NotClosedAfterClose}};
    for (const auto& c : cases) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(c.name) + ", " + f.name);
            // Clears the six tables the cases write to, so each of the ten passes starts from its
            // own data alone.
            for (const char* table : {"AA_B_PAYS where ID_CLIENTA='RK1'", "AA_MKASSA where idclient='RK1'",
                                      "AA_B_BILL where ID_CLIENTA='RK1'", "AA_PAY_LINKS",
                                      "AA_PAY_LINK_POSITIONS", "AA_PAY_LINK_PAYS"})
                Exec(std::string("delete from dbo.") + table);
            c.data();
            const std::string before = state();
            const int receipts = Receipts();
            // Taken before the broken attempt, to compare with the register's journal at the very
            // end.
            const std::size_t printed = Journal().size();
            {
                AnswerDialogs dialogs;
                // The offer to repeat is declined; otherwise the command could finish within the
                // first call, and there would be no broken attempt to look at.
                dialogs.no = {"Повторить запись?"};
                std::optional<clientcards::testing::BreakEachReceipt> broken;
                // The lost connection has to strike at closereceipt, so it is set up by that name
                // and not for the register as a whole. The receipt left open is an ordinary fault,
                // given a count of 1.
                if (f.fault == fiscal::Fault::CommunicationLost)
                    broken.emplace(rec10, "closereceipt", f.fault);
                else
                    Reg()->SetFault(f.fault, 1);
                c.run(dialogs);
                // Both kinds of fault are taken off, whichever was used, so the repeat below meets
                // a working register.
                broken.reset();
                Reg()->SetFault(f.fault, 0);
            }
            EXPECT_EQ(state(), before) << "nothing recorded of a receipt the register did not close";
            AnswerDialogs dialogs;
            c.run(dialogs);
            // The other half of the proof: the same command on the same data does change the
            // records once the register works, so the unchanged state above was not due to a
            // command that does nothing.
            EXPECT_NE(state(), before) << ::testing::PrintToString(dialogs.texts);
            EXPECT_GT(Journal().size(), printed);
            // One more than before the broken attempt, so that attempt has left no receipt that
            // was merely recorded late.
            EXPECT_EQ(Receipts(), receipts + 1) << "one receipt recorded";
        }
    }
}

// Each group of the register commands names its own module: the register's tags 1212 and 1214 of each
// position come from that module's row.
TEST_F(PaysKKMTest, EachGroupOfCommandsTagsItsReceiptsByItsOwnModule) {
    // The pairs of item and mode all differ, so the numbers on a receipt tell which module's row
    // they came from. The last row is given 1 and 1, which no case expects.
    const struct {
        const char* module;
        int item, mode;
    } modules[] = {{"BD4D99CB-3CBE-4E69-ADFA-A37A461AA42A", 4, 4},
                   {"619603C3-9D26-4250-963D-8BDE03D80759", 10, 3},
                   {"08562AFF-29C9-4A5C-BD1D-41EC946125DF", 3, 2},
                   {"53B351CB-87A6-4D82-B170-8CD5BB9B398F", 1, 1}};
    for (const auto& m : modules)
        Exec("update dbo.cfg_kkm_listModulsSystem set idTypeItem=" + std::to_string(m.item) +
             ", idPaymentMode=" + std::to_string(m.mode) + " where idModulSystem='" + m.module + "'");
    // a summary bill of one position for the sale receipt
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, DATE_BILL, isDell, idLink) values ('RK1', 300, "
         "'20240305', 0, '" +
         std::string(kLink) + "')");
    const std::string bill = Scalar("select max(ID_BILL) from dbo.AA_B_BILL");
    // Pays the bill of 300 in full, so the two cancel out and leave nothing on the account.
    Pay(300, ", idpays, idLink, ID_BILL",
        (std::string(", '") + kLink + "', '" + kLink + "', " + bill).c_str());
    Exec("insert into dbo.AA_PAY_LINKS (idlink, idglobal_clinic, ID_CLIENTA, ID_BILL, isPaid, AmbCard) "
         "values ('" +
         std::string(kLink) + "', dbo.getClinicID(), 'RK1', " + bill + ", 1, 'RK1')");
    Exec("insert into dbo.AA_PAY_LINK_POSITIONS values ('" + std::string(kLink) +
         "', 1, N'Приём', 300, 1, 300, 0)");
    Exec("insert into dbo.AA_PAY_LINK_PAYS values ('" + std::string(kLink) + "', 1, '" + kCashKind +
         "', 300, 0)");
    // The order matters: the bill uses up its own payment, so it is the deposit of 600 that leaves
    // a balance for the payback to return. The two numbers are those given above to the module the
    // command should name.
    struct Case {
        const char* name;
        std::function<void(AnswerDialogs&)> run;
        int item, mode;
    } cases[] = {
        {"a deposit",
         [&](AnswerDialogs& d) {
             ScriptChooser(d, -2, -2, 600);
             frame->DepositThroughKKM(0);
         },
         10, 3},
        {"the payback of the balance",
         [&](AnswerDialogs& d) {
             ScriptChooser(d, 2);
             frame->ReturnPersonalAccountRest();
         },
         3, 2},
        {"the summary bill's receipt",
         [&](AnswerDialogs&) {
             Select(kLink);
             frame->PrintLinkCheck();
         },
         4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Journal().size();
        AnswerDialogs dialogs;
        c.run(dialogs);
        // The journal grows with each receipt, so the part after the old length is what this
        // command printed. Searching the whole of it could find the tags of an earlier case.
        const std::string receipt = Journal().substr(before);
        ASSERT_FALSE(receipt.empty()) << "a receipt printed";
        // Tag 1212 is checked against the module's idTypeItem and tag 1214 below against its
        // idPaymentMode, so swapping the two columns would show up for the deposit and the
        // payback.
        EXPECT_NE(receipt.find("ТЕГ 1212: " + std::to_string(c.item)), std::string::npos) << receipt;
        EXPECT_NE(receipt.find("ТЕГ 1214: " + std::to_string(c.mode)), std::string::npos) << receipt;
    }
}

} // namespace
