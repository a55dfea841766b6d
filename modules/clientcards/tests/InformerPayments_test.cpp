// The client's payments ("Платежи", Tag 401) and bills ("Счета  ", Tag 601) in the card window's informer
// as the bills and payments area registers them, over the real server in-process: the payments frame gets
// the card's connection, login, user, owner row, client and clinic, lists the client's payments and may
// edit reported payments by the card's journal mode; the bills frame gets the card's connections, client
// and print window and lists the client's bills; the card's own contents of the other Tags still come.

#include "CardWindowFixture.h"
#include "MoneyTestSupport.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/Tfr_ClientAtten.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/money/MoneySeams.h"
#include "modules/clientcards/money/Tfr_Bills.h"
#include "modules/clientcards/money/Tfr_pays.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

class InformerPaymentsTest : public clientcards::testing::CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        clientcards::RegisterMoneyServices();
        for (const char* element : {"A8547689-70F1-409C-9D7F-61425E50D97D", "4E7A271E-8A21-4B49-B0AD-2622450E6067"}) {
            Exec(std::string("insert into dbo.cfg_elements (element_code) values ('") + element + "')");
            Exec(std::string("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values ('") +
                 element + "', " + Clinic() + ")");
            Exec(std::string("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values ('") +
                 element + "', " + Clinic() + ", 42)");
        }
        Exec("insert into dbo.AA_B_PAYS (idpays, ID_CLIENTA, DTP, TYPEPAY, VL) values "
             "(newid(), 'CL1', '20260305 10:00:00', 1, 500), (newid(), 'CL1', '20260306 10:00:00', 1, 250), "
             "(newid(), 'CL2', '20260306 11:00:00', 1, 100)");
    }
    void TearDown() override {
        clientcards::testing::GiveBackMoneyServices();
        CardWindowTest::TearDown();
    }
};

TEST_F(InformerPaymentsTest, ThePaymentsFrameTakesTheCardsContext) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    for (bool journalMode : {false, true}) {
        SCOPED_TRACE(journalMode);
        auto w = Loaded();
        w->IdUser = 7;
        w->JournalMode = journalMode;
        w->rzBtnPays->Click();
        EXPECT_EQ(w->rzInformer2->Caption(), "История платежей клиента");
        ASSERT_EQ(w->InformerFrames.size(), 1u);
        auto* pays = dynamic_cast<clientcards::Tfr_pays*>(w->InformerFrames[0]);
        ASSERT_NE(pays, nullptr);
        EXPECT_EQ(pays->SqlWork().RemoteServer(), &connection);
        EXPECT_EQ(pays->Login, "Иванова");
        EXPECT_EQ(pays->UserGroup, 7);
        EXPECT_EQ(pays->HostSource, w->OwnerRowSource());
        EXPECT_EQ(pays->IdClient, "CL1");
        EXPECT_EQ(pays->IdGlobalClinic, kClinic);
        EXPECT_EQ(pays->SqlWork().GetErrorText(), "");
        EXPECT_EQ(pays->clSListPays->RecordCount(), 2);
        EXPECT_EQ(pays->CanEditReportedPays(), journalMode);
        // the card's journal mode set later reaches the open payments frame
        w->SetJournalMode(!journalMode);
        EXPECT_EQ(pays->CanEditReportedPays(), !journalMode);
        w->SetJournalMode(journalMode);
        // the owner's marks are still the card's own frame, the payments freed before them
        w->rzBtnAtenClient->Click();
        ASSERT_EQ(w->InformerFrames.size(), 1u);
        EXPECT_NE(dynamic_cast<clientcards::Tfr_ClientAtten*>(w->InformerFrames[0]), nullptr);
    }
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(InformerPaymentsTest, TheBillsFrameTakesTheCardsContextAndListsTheClientsBills) {
    Exec(std::string("insert into dbo.AA_B_BILL (ID_CLIENTA, DOCUM_CODE, NOMBER_BILL, DATE_BILL, SUMMA, gl_id_bill, "
                     "idglobal_clinic, isDell) values ('CL1', 'D-1', N'С-1', '20260305 10:00:00', 200, NEWID(), ") +
         Clinic() + ", 0), ('CL1', 'D-2', N'С-2', '20260306 10:00:00', 150, NEWID(), " + Clinic() +
         ", 0), ('CL2', 'D-3', N'С-3', '20260306 11:00:00', 90, NEWID(), " + Clinic() + ", 0)");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Loaded();
    w->rzBtnBills->Click();
    EXPECT_EQ(w->rzInformer2->Caption(), "Список всех счетов клиента");
    ASSERT_EQ(w->InformerFrames.size(), 1u);
    auto* bills = dynamic_cast<clientcards::Tfr_Bills*>(w->InformerFrames[0]);
    ASSERT_NE(bills, nullptr);
    EXPECT_EQ(bills->RemoteServer(), &connection);
    EXPECT_EQ(bills->SqlWork().RemoteServer(), w->Worker().RemoteServer());
    EXPECT_EQ(bills->IdClient, "CL1");
    EXPECT_EQ(bills->PrintView, w->CardPrintForm);
    EXPECT_EQ(bills->PrintForm, w->CardPrintWindow);
    EXPECT_EQ(bills->SqlWork().GetErrorText(), "");
    EXPECT_EQ(bills->clBillsAll->RecordCount(), 2);
    // the payments take its place, the bills frame freed before them
    w->rzBtnPays->Click();
    ASSERT_EQ(w->InformerFrames.size(), 1u);
    EXPECT_NE(dynamic_cast<clientcards::Tfr_pays*>(w->InformerFrames[0]), nullptr);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
