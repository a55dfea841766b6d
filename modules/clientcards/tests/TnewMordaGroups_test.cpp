// The client's groups on the card window over a central base with two clinics: the group's discount
// cards with the group's balance and address, the animal's cards and their animal group (which the
// journal reads), row colours, the contacts, the cancel of a merge and the copy of a card.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

constexpr const char* kOther = "{22222222-3333-4444-5555-666666666666}";
constexpr const char* kGroup = "{0C0C0C0C-0000-0000-0000-000000000001}";
constexpr const char* kPetGroup = "{0D0D0D0D-0000-0000-0000-000000000001}";

class GroupsTest : public clientcards::testing::CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        const std::string o = std::string("'") + kOther + "'", g = std::string("'") + kGroup + "'",
                          pg = std::string("'") + kPetGroup + "'";
        Exec("update dbo.repl_listfilials set namefilial=N'Центр' where idglobal_Clinic=" + Clinic());
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (" + o + ", 902, N'Север')");
        Exec("insert into dbo.main_grclients (id_grclients, fio_grclients, adress_grclients) values (" + g +
             ", N'Петров П.П.', N'Москва, ул. Ленина, 1')");
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, email, id_grclients, CLREST) values (" +
             Clinic() + ", 'CL1', N'Петров П.П.', N'+79001234567', N'p@x.ru', " + g + ", 100), (" + o +
             ", 'N7', N'Петров Пётр', N'+79007654321', null, " + g + ", 50.5), (" + o +
             ", 'N8', N'Другой', null, null, null, 1000)");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, idgr_pets) values (" + Clinic() +
             ", 'K1', 'CL1', N'Рекс', " + pg + "), (" + o + ", 'S1', 'N7', N'Рекс', " + pg + "), (" + o +
             ", 'S2', 'N7', N'Барсик', null)");
    }
};

TEST_F(GroupsTest, TheLoadShowsTheGroupInBothClinicsWithItsBalanceAddressAndTheAnimalsCards) {
    vcl::TDialogScript script;
    auto w = Loaded();
    EXPECT_EQ(script.Problems(), "");
    auto& list = *w->clGrListCients;
    ASSERT_TRUE(list.Active());
    EXPECT_EQ(list.RecordCount(), 2);
    std::vector<std::string> rows;
    for (list.First(); !list.Eof(); list.Next())
        rows.push_back(list.FieldByName("ID_CLIENT").AsString() + " " + list.FieldByName("FIO_CL").AsString() + " " +
                       list.FieldByName("namefilial").AsString() + " " +
                       rtl::IntToStr(static_cast<int>(list.FieldByName("CLRESTSEE").AsFloat() * 100)) + " " +
                       rtl::IntToStr(w->GroupRowColour(list.FieldByName("idglobal_clinic").AsString())));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"CL1 Петров П.П. Центр 10000 3144484", "N7 Петров Пётр Север 5050 11842740"}));
    EXPECT_EQ(rtl::StrToFloat(w->rzBalanceGR->Caption()), 150.5);
    EXPECT_EQ(w->lbGroupAddress->Caption(), "Москва, ул. Ленина, 1");
    auto& pets = *w->clListKartsPetsSee;
    ASSERT_TRUE(pets.Active());
    EXPECT_EQ(pets.RecordCount(), 2);
    pets.First();
    EXPECT_EQ(pets.FieldByName("IDKART").AsString(), "K1");
    EXPECT_TRUE(rtl::SameText(w->IdGrPets, kPetGroup)) << w->IdGrPets;

    // the animal cards of the other clinic's discount card
    w->LoadPetsOfDiscountCard(kOther, "N7");
    EXPECT_EQ(w->clPKSee->RecordCount(), 2);
}

TEST_F(GroupsTest, AClientWithoutAGroupHasEmptyListsAndAFailureShowsNoData) {
    Exec("update dbo.repl_Clients set id_grclients=null");
    vcl::TDialogScript script;
    auto w = Loaded();
    EXPECT_EQ(w->clGrListCients->RecordCount(), 0);
    EXPECT_EQ(w->rzBalanceGR->Caption(), "");
    EXPECT_EQ(w->lbGroupAddress->Caption(), "");
    // the group's look-up function gone: the list stays empty, the balance has no data
    Exec("drop function dbo.repl_fn_getClientFio");
    Exec("drop table dbo.main_grclients");
    w->LoadListClientsOfDefaultGrouppa();
    EXPECT_FALSE(w->clGrListCients->Active());
    EXPECT_EQ(w->rzBalanceGR->Caption(), "нет данных...");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, TheContactsListTheClientsAndTheGroupsPhonesAndEmails) {
    vcl::TDialogScript script;
    auto w = Loaded();
    w->ShowGroupContacts();
    EXPECT_TRUE(w->GroupContactsPanel->Visible());
    EXPECT_EQ(w->mmGroupContacts->Lines().ToVector(),
              (std::vector<std::string>{"Телефоны выбранного клиента:", "+79001234567", " ------------------  ",
                                        "моб. телефоны группы л\\с:", "+79001234567\r\n+79007654321",
                                        " ------------------  ", " E-mails: ", "p@x.ru"}));
    Exec("drop function dbo.fn_repl_getListTelephonesByGlobalCode");
    w->ShowGroupContacts();
    EXPECT_EQ(w->mmGroupContacts->Lines().ToVector(),
              std::vector<std::string>{"Ошибка открытия функции dbo.fn_repl_getListTelephonesByGlobalCode"});
}

TEST_F(GroupsTest, CancellingAMergeGivesTheCardAGroupOfItsOwnAndReloads) {
    vcl::TDialogScript script;
    auto w = Loaded();
    // declined: nothing changes
    script.Answer("отменить  объединение", vcl::mrNo);
    w->N30Click();
    EXPECT_TRUE(rtl::SameText(Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'"), kPetGroup));
    script.Answer("отменить  объединение", vcl::mrYes);
    TakeTexts();
    w->N30Click();
    const std::string group = Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'");
    EXPECT_FALSE(rtl::SameText(group, kPetGroup));
    EXPECT_TRUE(rtl::SameText(w->IdGrPets, group)) << w->IdGrPets;
    EXPECT_EQ(w->clListKartsPetsSee->RecordCount(), 1);
    const auto texts = TakeTexts();
    EXPECT_LT(IndexOf(texts, "prsys_karta_DesLinkGroupPets"), IndexOf(texts, "prsys_karta_listGroupKarts"));
    EXPECT_GE(IndexOf(texts, "prsys_fn_tab_makehronologic_newVariant"), 0); // the journal reloads
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, CopyingACardOfAnotherClinicAndAFailureOfferedForSaving) {
    vcl::TDialogScript script;
    auto w = Window("S2");
    w->IdGlobalClinic = kOther;
    w->IdClient = "N7";
    script.Answer("создать карту в текущей клинике", vcl::mrYes);
    w->RzToolButton14Click();
    EXPECT_EQ(Scalar("select SHORTNAME from dbo.repl_Pacients where IDKART='S2' and idglobal_clinic=" + Clinic()), "Барсик");
    EXPECT_EQ(Scalar("select FAMIL from dbo.repl_Clients where ID_CLIENT='N7' and idglobal_clinic=" + Clinic()), "Петров Пётр");
    // a second copy is refused by the database: offered for saving, declined
    script.Answer("создать карту в текущей клинике", vcl::mrYes).Answer("Сохранить на диск?", vcl::mrNo);
    w->RzToolButton14Click();
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
