// The bill commands of the services tab over the real server in-process: each command's checks in order,
// the bills they make of the free lines only, the payment in the same step, the summary bill's part, the
// client's rest, the write-off from the workstation's stock or the chosen one, and one command at a time.

#include "ServicesTabFixture.h"

#include "modules/clientcards/services/Tfr_StockVariant.h"
#include "modules/clientcards/services/Tfr_listBillsOfClienta.h"

#include "os/TRegistry.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_listBillsOfClienta;
using clientcards::Tfr_StockVariant;

// Runs the bill commands of the services tab and judges them by the rows they leave in the bills,
// payments, stock documents and client balance. A typical test inserts service lines with AddLine,
// hosts the tab, scripts the answers to the expected boxes, calls a menu handler and reads the
// tables back. Settings come from three places the tests vary: menu and system parameters in the
// database, user rights, and workstation values in the registry. The scripted answers also check
// the course of a command, since a box too many or too few appears in Problems.
constexpr const char* kConfirm =
    "Внимание, будет сформирован счет, на основании новых введенных услуг! Продолжить?";

// Adds the stocks, the workstation values and the read-back helpers that the bill tests share.
// Bills and WrittenOff look only at document D-1, the one the tab works on.
class ServicesBillsTest : public clientcards::testing::ServicesTabTest {
protected:
    void SetUp() override {
        ServicesTabTest::SetUp();
        GrantAll();
        // Stocks 3 and 5 carry the same name on purpose, for the test of the stock chooser; 0 is
        // the root of the tree.
        Exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD) values (0, null, N'Все'), (3, 0, "
             "N'Аптека'), "
             "(4, 0, N'Склад'), (5, 0, N'Аптека')");
        // ARMAUTOSTOCK 4 lets the write-off take stock 4 without asking. Tests that need the
        // chooser set it to 0.
        Workstation({{"ARMAUTOSTOCK", 4}, {"IDF", 2}, {"Kassa", 1}});
    }
    // Creates the key if it is missing and overwrites only the values given, so a test that
    // changes ARMAUTOSTOCK keeps IDF and Kassa from SetUp.
    void Workstation(std::initializer_list<std::pair<const char*, int>> values) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        for (const auto& [name, value] : values)
            reg.WriteInteger(name, value);
    }
    // Removes one value and leaves the key in place, which the tab treats differently from a key
    // that is missing altogether.
    void Unset(const char* name) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", false));
        reg.DeleteValue(name);
    }
    // Bills of the document as "number sum", oldest first.
    std::vector<std::string> Bills() {
        std::vector<std::string> out;
        data::TClientDataSet ds;
        // The sum is cast to text by the server, so the expected strings have its two decimals and
        // do not depend on how the client formats numbers.
        work->OpenQuery(
            "select NOMBER_BILL, cast(SUMMA as varchar(20)) as s from dbo.AA_B_BILL where DOCUM_CODE='D-1' "
            "order by ID_BILL",
            "clsrvbills", ds);
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
            out.push_back(ds.Fields()[0].AsString() + " " + ds.Fields()[1].AsString());
        return out;
    }
    // Adds up all stock documents of the document, so a repeated write-off would show as a larger
    // sum. Without any, the sum is null and reads "NULL", not "0".
    std::string WrittenOff() {
        return Scalar("select cast(sum(COUNTS) as varchar(20)) from dbo.AA_D_MATERDOCUMS m inner join "
                      "dbo.AA_D_STOCKDOCUMS d "
                      "on d.ID_DOCUM=m.ID_DOCUM where d.DOCUM_CODE='D-1'");
    }
    int balanceClicks = 0;
    // Replaces the button's handler with a counter, so the tests see that a command pressed it
    // while its usual work does not run. Host comes first because the handler is put on the tab.
    void HostWithBalance() {
        Host();
        tab->rzCalcBalance->OnClick = [this](vcl::TObject*) { ++balanceClicks; };
    }
};

TEST_F(ServicesBillsTest, WithoutPaymentBillsTheFreeLinesOnceWritesOffAndRefreshesTheBalance) {
    AddLine(1);
    AddLine(2);
    HostWithBalance();
    vcl::TDialogScript script;
    script.Answer(kConfirm, vcl::mrYes);
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Bills(), (std::vector<std::string>{"Сч-1 1700.50"}));
    // Comparing the column with its own first value twice shows that there are two lines and that
    // both belong to the same bill.
    EXPECT_EQ(ListColumn("IDBILL"),
              (std::vector<std::string>{ListColumn("IDBILL")[0], ListColumn("IDBILL")[0]}));
    EXPECT_NE(ListColumn("IDBILL")[0], "NULL");
    EXPECT_EQ(Scalar("select cast(bnrest as varchar(20)) from dbo.Clients where ID_Client='CL1'"),
              "-1700.50");
    EXPECT_EQ(WrittenOff(), "2");
    // Stock 4 is the workstation's ARMAUTOSTOCK, and no chooser was scripted.
    EXPECT_EQ(Scalar("select ID_PSTOCK from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE='D-1'"), "4");
    EXPECT_EQ(balanceClicks, 1);
    // a new line after the bill: the next bill takes only it; the materials are not written off twice
    SetMenuParam("4B024EE2-2D20-4CAE-822F-9A35D0443069", "1");
    AddLine(3);
    // Brings the line that was inserted by SQL into the list that is already open.
    tab->RefreshData();
    script.Answer(kConfirm, vcl::mrYes);
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    // Had the second bill taken the billed lines again, it would read 2033.83 and not 333.33.
    EXPECT_EQ(Bills(), (std::vector<std::string>{"Сч-1 1700.50", "Сч-2 333.33"}));
    EXPECT_EQ(WrittenOff(), "2");
    // nothing left to bill: the command stops without a message and bills nothing
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Bills().size(), 2u);
}

TEST_F(ServicesBillsTest, ANoStillWritesTheMaterialsOffAndPressesTheBalance) {
    AddLine(2);
    HostWithBalance();
    vcl::TDialogScript script;
    // The answer decides only about the bill; the write-off and the balance that follow do not
    // depend on it.
    script.Answer(kConfirm, vcl::mrNo);
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(Bills().empty());
    EXPECT_EQ(WrittenOff(), "2");
    EXPECT_EQ(balanceClicks, 1);
}

TEST_F(ServicesBillsTest, TheChecksOfABillInTheirOrder) {
    struct Case {
        const char* name;
        // Runs after the tables are emptied and before Host, so the tab opens on the data and
        // parameters of its own case.
        std::function<void()> setup;
        std::vector<std::pair<std::string, int>> answers; // box text, answer
        bool billed;
    };
    const Case cases[] = {
        {"empty list",
         [] {},
         {{"Нет ни одной введенной услуги! Формирование счета не возможно!", vcl::mrOk}},
         false},
        {"daily report closed",
         [this] {
             AddLine(1);
             // Style 112 turns the current moment into yyyymmdd, and the cast back gives today at
             // midnight, so the report's date carries no time of day.
             Exec("insert into dbo.AA_SVOD_REPORT (idglobal_clinic, dtReport, isClosed) values ('" +
                  std::string(kClinic) + "', cast(convert(varchar(8), getdate(), 112) as datetime), 1)");
         },
         {{"Сводный отчет за текущий день закрыт. Формирование счетов невозможно!", vcl::mrOk}},
         false},
        {"daily report closed, its check off",
         [this] {
             AddLine(1);
             Exec("insert into dbo.AA_SVOD_REPORT (idglobal_clinic, dtReport, isClosed) values ('" +
                  std::string(kClinic) + "', cast(convert(varchar(8), getdate(), 112) as datetime), 1)");
             // The report is closed just as in the case above; only this parameter differs, and
             // the bill goes through.
             SetMenuParam("2355F687-D1F0-4680-ADE5-DF14DE3FD39D", "1");
         },
         {{kConfirm, vcl::mrYes}},
         true},
        {"daily report unreadable",
         [this] {
             AddLine(1);
             // This case has to stay last: the cleanup in the loop deletes rows but does not bring
             // a dropped procedure back.
             Exec("drop procedure dbo.pr_svodReportCheckOpenReport");
         },
         {{"Ошибка выполнения запроса", vcl::mrNo}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_B_BILL; delete from "
             "dbo.AA_SVOD_REPORT; "
             "delete from dbo.cfg_menu_params");
        c.setup();
        Host();
        vcl::TDialogScript script;
        for (const auto& [text, answer] : c.answers)
            script.Answer(text, answer);
        // The unreadable report must end in a box and no bill, not in an exception that leaves the
        // handler.
        EXPECT_NO_THROW(tab->N6Click(nullptr));
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Bills().size(), c.billed ? 1u : 0u);
    }
}

TEST_F(ServicesBillsTest, TheLoyaltyGateLetsABillWithoutPointsOnlyWithItsSettingItsRightAndAYes) {
    struct Case {
        const char* name;
        bool setting, right;
        int answer; // of "Вы хотите выставить счет без UDS?", 0: not asked
        bool billed;
    };
    // The first case meets all three conditions and each of the others takes one away, so a
    // failure points to the condition that was ignored.
    const Case cases[] = {
        {"all three", true, true, vcl::mrYes, true},
        {"answered no", true, true, vcl::mrNo, false},
        {"no right", true, false, 0, false},
        {"no setting", false, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_B_BILL; delete from "
             "dbo.cfg_system_params");
        // This flag and the parameter below hold in all four cases, so the gate is in force each
        // time; only the second parameter, the right and the answer vary.
        Exec("update dbo.SVC_SERVICES set useUDSCanSpis=1 where ID_SVC_SERVICES=1");
        Exec("insert into dbo.cfg_system_params (idmenu_param, ValuePar) values "
             "('F2B448C8-CF55-4959-A70C-FFB3EE4F8C1A', "
             "N'1')");
        if (c.setting)
            Exec("insert into dbo.cfg_system_params (idmenu_param, ValuePar) values "
                 "('2660CA5E-46A7-4E85-A653-90F953EB2B42', N'1')");
        Exec(std::string("update dbo.repl_mkuser set canBillWithoutUDS=") + (c.right ? "1" : "0") +
             " where mklog=N'Иванова'");
        AddLine(1);
        Host();
        int applied = 0;
        tab->OnApplyUDS = [&] { ++applied; };
        vcl::TDialogScript script;
        // The gate asks before the usual confirmation, and the answers are registered in that
        // order.
        if (c.answer) script.Answer("Вы хотите выставить счет без UDS?", c.answer);
        if (c.billed) script.Answer(kConfirm, vcl::mrYes);
        tab->N9Click(nullptr);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Bills().size(), c.billed ? 1u : 0u);
        // Where no bill is made, the host is called once to apply the points instead. This also
        // holds when the user was asked and said no.
        EXPECT_EQ(applied, c.billed ? 0 : 1);
    }
}

TEST_F(ServicesBillsTest, ASalesReceiptBillMakesTheBillAndItsPaymentTogether) {
    AddLine(2);
    Host();
    // Reset after Host, so that only refreshes caused by the command itself are counted.
    billsRefreshed = 0;
    vcl::TDialogScript script;
    script.Answer(kConfirm, vcl::mrYes);
    tab->N10Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Bills(), (std::vector<std::string>{"Сч-1 1200.50"}));
    // The join to the bill proves that the payment hangs on it, and its amount equals the whole
    // bill.
    EXPECT_EQ(
        Scalar("select cast(VL as varchar(20)) + ' ' + cast(TYPEPAY as varchar(5)) + ' ' + cast(idvidr as "
               "varchar(40)) from dbo.AA_B_PAYS p inner join dbo.AA_B_BILL b on b.ID_BILL=p.ID_BILL"),
        "1200.50 1 41740619-8817-4BB1-BE9B-A73D693B3D8E");
    // The bill takes 1200.50 from the client's rest and the payment gives it back, which leaves
    // 0.00.
    EXPECT_EQ(Scalar("select cast(bnrest as varchar(20)) from dbo.Clients where ID_Client='CL1'"), "0.00");
    EXPECT_EQ(billsRefreshed, 1);
    EXPECT_EQ(WrittenOff(), "2");
}

TEST_F(ServicesBillsTest, AFailingBillIsOfferedAndTheLaterStepsStillRun) {
    AddLine(2);
    HostWithBalance();
    Exec("drop procedure dbo.ZKW_MAKE_NEW_BILL");
    vcl::TDialogScript script;
    script.Answer(kConfirm, vcl::mrYes);
    // The error box comes after the confirmation, so its answer is registered second. The No given
    // here declines the error box, and the command still goes on to the write-off and the balance.
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(Bills().empty());
    EXPECT_EQ(WrittenOff(), "2");
    EXPECT_EQ(balanceClicks, 1);
}

TEST_F(ServicesBillsTest, TheDatedBillAndTheSummaryBillsPart) {
    AddLine(1);
    // The document gets a fixed date of its own, so the check below can tell it from the current
    // day that an ordinary bill would carry.
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, DatDoc, "
         "gl_docum_code) values ('" +
         std::string(kClinic) + "', 'D-1', 'K1', '20261201', '{0D0C0000-0000-0000-0000-000000000001}')");
    HostWithBalance();
    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите выставить счет без оплаты (с датой документа)?", vcl::mrYes);
    tab->N21Click(nullptr);
    EXPECT_EQ(Bills(), (std::vector<std::string>{"СчА-1 500.00"}));
    EXPECT_EQ(Scalar("select convert(varchar(8), DATE_BILL, 112) from dbo.AA_B_BILL"), "20261201");
    EXPECT_EQ(WrittenOff(), "NULL"); // the dated bill writes nothing off
    SetMenuParam("4B024EE2-2D20-4CAE-822F-9A35D0443069", "1");
    AddLine(3);
    // This command asks nothing: the only scripted answer was used up by the dated bill.
    tab->N23Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    // The two kinds of bill differ in prefix but count on together, so the second one is number 2.
    EXPECT_EQ(Bills(), (std::vector<std::string>{"СчА-1 500.00", "Сч-2 333.33"}));
    // K1 is the IDKART of the document's history row, and it ties the part to its summary bill.
    EXPECT_EQ(Scalar("select idSvodBill from dbo.AA_B_BILL where NOMBER_BILL=N'Сч-2'"), "K1");
    // One press in total over both commands.
    EXPECT_EQ(balanceClicks, 1);
}

TEST_F(ServicesBillsTest, TheStockChooserTakesTheFirstOfEqualNamesAndACancelWritesNothingOff) {
    Workstation({{"ARMAUTOSTOCK", 0}});
    AddLine(2);
    Host();
    struct Case {
        const char* name;
        int pick; // the item of the drop-down, -1 cancel
        std::string stock;
    };
    // Cancel has to come first, because a write-off by the other case would leave a stock document
    // and the result could no longer be "NULL". Item 1 is stock 5 by position, yet 3 is expected:
    // the choice is resolved by name, and the first match wins.
    const Case cases[] = {{"cancel", -1, "NULL"}, {"the second Аптека", 1, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::TDialogScript script;
        script.OnModal("", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Выберите склад для списания");
            Tfr_StockVariant* chooser = nullptr;
            // The chooser is looked up by its type among the components of the form.
            for (int i = 0; i < form.ComponentCount(); ++i)
                if (auto* f = dynamic_cast<Tfr_StockVariant*>(form.Components(i))) chooser = f;
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->cbStocks->Items().Count(), 3); // the root stock 0 is not one
            // OK stays disabled until a stock is picked, so it cannot be confirmed with nothing
            // chosen.
            EXPECT_FALSE(chooser->btnOk->Enabled());
            if (c.pick < 0) {
                chooser->btnCancel->Click();
                return;
            }
            // the names are ordered: Аптека (3), Аптека (5), Склад (4)
            chooser->cbStocks->SetItemIndex(c.pick);
            // Setting ItemIndex from code does not fire the change event in the VCL, so the
            // handler is called by hand.
            chooser->cbStocksChange(chooser->cbStocks);
            EXPECT_EQ(chooser->ChosenStock(), 3);
            chooser->btnOk->Click();
        });
        tab->btnWriteOff->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select max(ID_PSTOCK) from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE='D-1'"), c.stock);
    }
}

TEST_F(ServicesBillsTest, WorkstationValuesAMissingKeyIsZeroAMissingValueReachesTheHost) {
    AddLine(2);
    Host();
    // The key is still there and only the value is gone. The read then throws, and it does so
    // before any stock document is written.
    Unset("ARMAUTOSTOCK");
    EXPECT_THROW(tab->WriteOffMaterials(), rtl::Exception);
    EXPECT_EQ(WrittenOff(), "NULL");
    Unset("Kassa");
    EXPECT_THROW(tab->IsRegisterWorkstation(), rtl::Exception);
    {
        // The inner block closes this registry object before the tab reads the key again.
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.DeleteKey("SOFTWARE\\CORVALT\\MAIN");
    }
    // Without the whole key the values read as zero, so the answer is a plain no and nothing is
    // thrown.
    EXPECT_FALSE(tab->IsRegisterWorkstation());
    vcl::TDialogScript script;
    script.Answer("Нет признака работы с ккм", vcl::mrOk);
    tab->N5Click(nullptr);
    tab->N4Click(nullptr); // the card command stops silently
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ServicesBillsTest, OneBillCommandAtATime) {
    // With no automatic stock the first command stops at the chooser, which gives the test a
    // moment when it is still running.
    Workstation({{"ARMAUTOSTOCK", 0}});
    AddLine(2);
    Host();
    ASSERT_TRUE(tab->btnBill->Enabled());
    vcl::TDialogScript script;
    script.Answer(kConfirm, vcl::mrYes);
    bool disabledMeanwhile = false;
    script.OnModal("", [&](vcl::TCustomForm& form) {
        // the write-off of the first command waits for its stock: a second command does nothing
        disabledMeanwhile = !tab->btnBill->Enabled() && tab->BillCommandRunning();
        // Both calls come from inside the first command. If they were let through, they would ask
        // for confirmations that nobody scripted and could bill again.
        tab->N6Click(nullptr);
        tab->N10Click(nullptr);
        // Cancelling the chooser lets the first command finish; the bill it made before the
        // write-off stays.
        form.SetModalResult(vcl::mrCancel);
    });
    tab->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(tab->btnBill->Enabled());
    EXPECT_FALSE(tab->BillCommandRunning());
    EXPECT_EQ(Bills().size(), 1u);
}

TEST_F(ServicesBillsTest, TheMenuGroupsFollowTheirParameters) {
    // One parameter is on and the other off, so the test sees a shown and a hidden group side by
    // side, each with its separator. N6 is visible alongside both.
    SetMenuParam("FD7E0BFC-97D4-4C2A-AE16-0B2EC9A7BA08", "1");
    SetMenuParam("5C1CA78A-ECC9-4248-960D-726D012CAA30", "0");
    Host();
    EXPECT_TRUE(tab->N9->Visible());
    EXPECT_TRUE(tab->N10->Visible());
    EXPECT_TRUE(tab->NSepReceipt->Visible());
    EXPECT_FALSE(tab->N5->Visible());
    EXPECT_FALSE(tab->N4->Visible());
    EXPECT_FALSE(tab->NSepKkm->Visible());
    EXPECT_TRUE(tab->N6->Visible());
}

TEST_F(ServicesBillsTest, CopyingFromAnEarlierBillTakesItsCountsAndPricesAndSkipsABillWithoutKey) {
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, DatDoc) values ('" +
         std::string(kClinic) + "', 'D-1', 'K1', '20261201')");
    const std::string line = AddLine(2);
    // Count and price are changed before billing: 3 * 1100 = 3300, where the line would otherwise
    // bill at 1200.50. A copy that took the service's usual count and price would be noticed.
    Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_COUNT=3, PRICE=1100 where gl_IND_SERVICES='" + line +
         "'");
    Host();
    vcl::TDialogScript script;
    script.Answer(kConfirm, vcl::mrYes);
    tab->N6Click(nullptr);
    // an old bill of the client without its global key, newer than the real one
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, NOMBER_BILL, DATE_BILL, SUMMA, isDell) values ('CL1', "
         "N'old', "
         "dateadd(day, 1, getdate()), 10, 0)");
    script.OnModal("", [&](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Выберите счет откуда копировать услуги");
        Tfr_listBillsOfClienta* bills = nullptr;
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* f = dynamic_cast<Tfr_listBillsOfClienta*>(form.Components(i))) bills = f;
        ASSERT_NE(bills, nullptr);
        ASSERT_EQ(bills->clBills->RecordCount(), 2);
        bills->clBills->First(); // the bill without a key
        vcl::TColor colour = vcl::clWhite;
        EXPECT_TRUE(bills->RowColour(colour));
        EXPECT_EQ(colour, vcl::RGB(255, 128, 128));
        // Choosing a bill without a key must leave the window open, hence mrNone; the same click
        // on the next row is accepted.
        bills->btnChoose->Click();
        EXPECT_EQ(form.ModalResult(), vcl::mrNone);
        bills->clBills->Next();
        EXPECT_FALSE(bills->RowColour(colour));
        bills->btnChoose->Click();
    });
    tab->btnCopyFrom->Click();
    EXPECT_EQ(script.Problems(), "");
    // Two equal values stand for the original line and its copy.
    EXPECT_EQ(ListColumn("SERVICE_COUNT"), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"3300", "3300"}));
    // The copy belongs to no bill yet, so the next bill command can take it.
    EXPECT_EQ(ListColumn("IDBILL")[1], "NULL");
    // The count covers the whole document, so it includes the materials of the original line and
    // of the copy.
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_AA_CLIENT_MATERIALS where docum_code='D-1'"), "4");
}

} // namespace
