// The client's groups on the card window over a central base with two clinics: the group's discount
// cards with the group's balance and address, the animal's cards and their animal group (which the
// journal reads), row colours, the contacts, the floating panels with their icons, grids and menus, the
// attach and merge windows (marks toggling, refused batches shown and written), the cancel of a merge and
// the copy of a card.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/card/Tfr_Privyska_another_group.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::TnewMorda;

// Group identifiers in these constants are in upper case because the attach tests upper-case what
// they read back before an exact comparison. Where a value is compared as the database or the
// window returns it, SameText is used instead.
constexpr const char* kOther = "{22222222-3333-4444-5555-666666666666}";
constexpr const char* kGroup = "{0C0C0C0C-0000-0000-0000-000000000001}";
constexpr const char* kPetGroup = "{0D0D0D0D-0000-0000-0000-000000000001}";

// Seeds one client group that spans two clinics, plus rows that must stay out of it. The tests
// read totals and counts straight from this data, so a changed balance, group or owner here
// changes the expected numbers below.
class GroupsTest : public clientcards::testing::CardWindowTest {
protected:
    // The base set-up runs first because the inserts need its database and Clinic(). Clinic() is
    // spliced into the SQL without added quotes, whereas kOther, kGroup and kPetGroup are bare
    // identifiers and get their quotes here.
    void SetUp() override {
        CardWindowTest::SetUp();
        const std::string o = std::string("'") + kOther + "'", g = std::string("'") + kGroup + "'",
                          pg = std::string("'") + kPetGroup + "'";
        // An update, not an insert: the own clinic's row has to be there already from the base
        // set-up. The name set here is the one the load test expects beside CL1.
        Exec("update dbo.repl_listfilials set namefilial=N'Центр' where idglobal_Clinic=" + Clinic());
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (" + o + ", 902, N'Север')");
        // The address is stored on the group, not on a client, and comes back in lbGroupAddress.
        Exec("insert into dbo.main_grclients (id_grclients, fio_grclients, adress_grclients) values (" + g +
             ", N'Петров П.П.', N'Москва, ул. Ленина, 1')");
        // CL1 in the own clinic and N7 in the other share kGroup with balances of 100 and 50.5. N8
        // has no group and a balance of 1000, so if it slipped into the group both the row count
        // of 2 and the sum of 150.5 would break.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, email, id_grclients, CLREST) values (" +
             Clinic() + ", 'CL1', N'Петров П.П.', N'+79001234567', N'p@x.ru', " + g + ", 100), (" + o +
             ", 'N7', N'Петров Пётр', N'+79007654321', null, " + g + ", 50.5), (" + o +
             ", 'N8', N'Другой', null, null, null, 1000)");
        // K1 and S1 are cards in different clinics joined by kPetGroup. S2 has the same owner as
        // S1 but no animal group, which separates listing by animal group (K1, S1) from listing by
        // owner (S1, S2).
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
    // Each row is flattened to one string so a single comparison covers code, name, clinic,
    // balance and colour. The balance is multiplied by 100 and cut to an integer, so 50.5 becomes
    // 5050 and no float formatting is involved.
    for (list.First(); !list.Eof(); list.Next())
        rows.push_back(list.FieldByName("ID_CLIENT").AsString() + " " + list.FieldByName("FIO_CL").AsString() + " " +
                       list.FieldByName("namefilial").AsString() + " " +
                       rtl::IntToStr(static_cast<int>(list.FieldByName("CLRESTSEE").AsFloat() * 100)) + " " +
                       rtl::IntToStr(w->GroupRowColour(list.FieldByName("idglobal_clinic").AsString())));
    // Sorting removes any dependence on the order in which the group's rows arrive.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"CL1 Петров П.П. Центр 10000 3144484", "N7 Петров Пётр Север 5050 11842740"}));
    // 100 + 50.5 over the two cards. The caption is parsed back to a number, so the test doesn't
    // fix how the label formats it.
    EXPECT_EQ(rtl::StrToFloat(w->rzBalanceGR->Caption()), 150.5);
    EXPECT_EQ(w->lbGroupAddress->Caption(), "Москва, ул. Ленина, 1");
    auto& pets = *w->clListKartsPetsSee;
    ASSERT_TRUE(pets.Active());
    EXPECT_EQ(pets.RecordCount(), 2);
    pets.First();
    // This dataset is not sorted by the test: the own clinic's card is expected to come first, and
    // the row colours of the animal cards panel rely on the same order.
    EXPECT_EQ(pets.FieldByName("IDKART").AsString(), "K1");
    EXPECT_TRUE(rtl::SameText(w->IdGrPets, kPetGroup)) << w->IdGrPets;

    // the animal cards of the other clinic's discount card
    w->LoadPetsOfDiscountCard(kOther, "N7");
    // S1 and S2 are both found although S2 has no animal group, since the look-up goes by clinic
    // and client code.
    EXPECT_EQ(w->clPKSee->RecordCount(), 2);
}

TEST_F(GroupsTest, AClientWithoutAGroupHasEmptyListsAndAFailureShowsNoData) {
    // No where clause, so no client at all keeps a group when the window loads.
    Exec("update dbo.repl_Clients set id_grclients=null");
    vcl::TDialogScript script;
    auto w = Loaded();
    // Having no group is not an error: the dataset can be counted and holds 0 rows, and the labels
    // are blank. A failed load further down looks different, with an inactive dataset and a "no
    // data" caption.
    EXPECT_EQ(w->clGrListCients->RecordCount(), 0);
    EXPECT_EQ(w->rzBalanceGR->Caption(), "");
    EXPECT_EQ(w->lbGroupAddress->Caption(), "");
    // the group's look-up function gone: the list stays empty, the balance has no data
    Exec("drop function dbo.repl_fn_getClientFio");
    // With the table gone as well, the reload on the next line cannot get the group's data and has
    // to take its failure path. No answer is scripted, so the failure must not raise a dialog.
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
    // The group's phones form one entry with a line break inside, so this list has 8 entries, the
    // count that the owner's picture test checks. N7 has a null e-mail and adds nothing after the
    // heading.
    EXPECT_EQ(w->mmGroupContacts->Lines().ToVector(),
              (std::vector<std::string>{"Телефоны выбранного клиента:", "+79001234567", " ------------------  ",
                                        "моб. телефоны группы л\\с:", "+79001234567\r\n+79007654321",
                                        " ------------------  ", " E-mails: ", "p@x.ru"}));
    // When the function is missing, the earlier contacts are replaced by a single error line
    // rather than left standing beside it.
    Exec("drop function dbo.fn_repl_getListTelephonesByGlobalCode");
    w->ShowGroupContacts();
    EXPECT_EQ(w->mmGroupContacts->Lines().ToVector(),
              std::vector<std::string>{"Ошибка открытия функции dbo.fn_repl_getListTelephonesByGlobalCode"});
}

// The background a grid's cell-parameter event gives each row, in the rows' order.
std::vector<vcl::TColor> RowColours(vcl::TDBGridEh& grid, data::TClientDataSet& rows) {
    // The event gets no row argument, so the dataset is moved record by record and the handler is
    // called at each position. `rows` must therefore be the dataset behind the grid. The cursor is
    // left at the end, and callers have to locate their row again afterwards.
    std::vector<vcl::TColor> out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        vcl::TFont font;
        // Reset for every row, so a handler that leaves the colour alone shows up as clWindow
        // instead of repeating the previous row's colour.
        vcl::TColor background = vcl::clWindow;
        grid.OnGetCellParams(&grid, nullptr, font, background, {});
        out.push_back(background);
    }
    return out;
}

// Titles come back in column order, so comparing the whole vector also catches a column that was
// added, removed or moved.
std::vector<std::string> Titles(vcl::TDBGridEh& grid) {
    std::vector<std::string> out;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        out.push_back(grid.Columns(i).TitleCaption());
    return out;
}

TEST_F(GroupsTest, TheDiscountCardsPanelShowsTheGroupAndOnItsRightTheCardsOfTheTickedRow) {
    vcl::TDialogScript script;
    auto w = Loaded();
    auto& panel = *w->rzGroupClientPanel;
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Список дисконтных карт по клиникам текущей группы");
    EXPECT_EQ(w->imgGroupList->Hint(), "Посмотреть список всех клиентов по текущей группе по всем клиникам");
    w->imgGroupList->Click();
    EXPECT_TRUE(panel.Visible());
    // The panel opens flush with the left edge of its icon and directly below the header.
    EXPECT_EQ(panel.Left(), w->imgGroupList->Left());
    EXPECT_EQ(panel.Top(), w->rzHeader->Height());
    // shown: the icon does nothing
    panel.SetLeft(7);
    // The panel was moved to 7 beforehand because a second showing would put it back at the icon's
    // left edge. Staying at 7 shows that the click was ignored.
    w->imgGroupList->Click();
    EXPECT_EQ(panel.Left(), 7);
    EXPECT_EQ(Titles(*w->dbgGroupClients), (std::vector<std::string>{"Код карты", "ФИО (кратко)", "Клиника",
                                                                     "Баланс л/с", "Услуги без счетов"}));
    auto& clients = *w->clGrListCients;
    // The expected colours are built from the same dataset in its current order, so the comparison
    // holds whichever clinic's row comes first.
    std::vector<vcl::TColor> expected;
    for (clients.First(); !clients.Eof(); clients.Next())
        expected.push_back(rtl::SameText(clients.FieldByName("idglobal_clinic").AsString(), kClinic)
                               ? TnewMorda::kOwnClinicRow
                               : TnewMorda::kOtherClinicRow);
    EXPECT_EQ(RowColours(*w->dbgGroupClients, clients), expected);

    // ticked: the animal cards of the current discount card on the right, following the row
    auto pets = [&] {
        std::vector<std::string> out;
        auto& ds = *w->clPKSee;
        // A dataset that was never opened counts as no cards. The loop walks clPKSee and not the
        // client list, so reading the result does not move the row that the right side follows.
        if (!ds.Active()) return out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName("IDKart").AsString());
        std::sort(out.begin(), out.end());
        return out;
    };
    // RowColours left the client list at its end, so the row is chosen again before the tick,
    // which loads the cards of the current row.
    ASSERT_TRUE(clients.Locate("ID_CLIENT", "CL1"));
    EXPECT_FALSE(w->rzListDiskontov->Visible());
    w->N1->Click();
    EXPECT_TRUE(w->N1->Checked());
    EXPECT_TRUE(w->rzListDiskontov->Visible());
    EXPECT_EQ(pets(), std::vector<std::string>{"K1"});
    ASSERT_TRUE(clients.Locate("ID_CLIENT", "N7"));
    // Nothing is clicked between the two checks: moving the cursor from CL1 to N7 is enough to
    // reload the right side while N1 is ticked.
    EXPECT_EQ(pets(), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(Titles(*w->dbgDiscountPets)[0], "Карточки питомцев");
    // the tick removed: hidden, and moving no longer reloads
    w->N1->Click();
    EXPECT_FALSE(w->rzListDiskontov->Visible());
    // Discards the statements recorded so far, so that the next TakeTexts holds just what the move
    // to CL1 causes.
    TakeTexts();
    ASSERT_TRUE(clients.Locate("ID_CLIENT", "CL1"));
    EXPECT_EQ(IndexOf(TakeTexts(), "repl_fn_getPETInfo"), -1);
    // The cursor is on CL1, whose card is K1, yet N7's cards are still in the dataset. Together
    // with the absent query this shows that the move loaded nothing.
    EXPECT_EQ(pets(), (std::vector<std::string>{"S1", "S2"}));

    // the menu's commands and the copy's button
    EXPECT_EQ(w->N2->OnClick ? w->N2->Caption() : "",
              "Исключить эту карту из текущей группы, привязать к другой группе");
    // An item without a handler yields an empty string and fails, so one comparison covers both
    // the wiring and the caption. N2 and N5 are not clicked here because they open modal windows,
    // which need OpenOn further down.
    EXPECT_EQ(w->N5->OnClick ? w->N5->Caption() : "",
              "К текущей группе добавить группу дисконт.карт из базы");
    EXPECT_EQ(w->dbgGroupClients->PopupMenu(), w->N1->GetParentMenu());
    // The answer has to be in the script before the click, since the question is asked inside the
    // click handler. Answering no leaves the clinic's data as it was.
    script.Answer("создать карту в текущей клинике", vcl::mrNo);
    vcl::FindAs<vcl::TRzToolButton>(*w, "RzToolButton14")->Click();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, TheAnimalCardsPanelAndTheOwnersPictureWithItsContactsAndMessages) {
    vcl::TDialogScript script;
    auto w = Loaded();
    auto& panel = *w->rzGroupPanelPets;
    EXPECT_FALSE(panel.Visible());
    w->imgPetCards->Click();
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Caption(), "Амбулаторные карты животного по всем клиникам");
    // Unlike the discount cards panel, this one opens at a fixed place and does not follow its
    // icon.
    EXPECT_EQ(panel.Left(), 205);
    EXPECT_EQ(panel.Top(), 150);
    EXPECT_EQ(Titles(*w->dbgGroupPets), (std::vector<std::string>{"Код карты", "Клиника", "Кратко"}));
    // The order matters here: K1 of the own clinic first, then S1 of the other.
    EXPECT_EQ(RowColours(*w->dbgGroupPets, *w->clListKartsPetsSee),
              (std::vector<vcl::TColor>{TnewMorda::kOwnClinicRow, TnewMorda::kOtherClinicRow}));
    EXPECT_EQ(w->dbgGroupPets->PopupMenu(), w->N30->GetParentMenu());
    EXPECT_EQ(w->N3->Caption(), "Объединить амбулаторную карту животного  с картой...");
    // Declined on purpose: this checks that the menu item reaches the question, and the query
    // after the click confirms that K1 keeps its group. The accepted path has its own test.
    script.Answer("отменить  объединение", vcl::mrNo);
    w->N30->Click();
    EXPECT_TRUE(
        rtl::SameText(Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'"), kPetGroup));

    // the owner's picture: the contacts panel filled at every click; its menu's messages item
    w->imgOwner->Click();
    EXPECT_TRUE(w->GroupContactsPanel->Visible());
    EXPECT_EQ(w->mmGroupContacts->Lines().Count(), 8);
    // Emptied by hand so that the next click has to fill it. Without this the old 8 entries would
    // satisfy the check even if nothing was reloaded.
    w->mmGroupContacts->Lines().Clear();
    w->imgOwner->Click();
    EXPECT_EQ(w->mmGroupContacts->Lines().Count(), 8) << "refilled, not only the first time";
    script.Answer("Список сообщений клиента показать", vcl::mrOk);
    w->imgOwner->PopupMenu()->Items()->Find("Список сообщений")->Click();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, CancellingAMergeGivesTheCardAGroupOfItsOwnAndReloads) {
    vcl::TDialogScript script;
    auto w = Loaded();
    // declined: nothing changes
    script.Answer("отменить  объединение", vcl::mrNo);
    w->N30Click();
    EXPECT_TRUE(rtl::SameText(Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'"), kPetGroup));
    script.Answer("отменить  объединение", vcl::mrYes);
    // Drops what the declined attempt recorded, so the order checks below see the confirmed one
    // alone.
    TakeTexts();
    w->N30Click();
    const std::string group = Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'");
    EXPECT_FALSE(rtl::SameText(group, kPetGroup));
    // The window has to take over the new group as well. If it kept the old identifier, it would
    // go on listing the group the card has just left.
    EXPECT_TRUE(rtl::SameText(w->IdGrPets, group)) << w->IdGrPets;
    // The list drops from 2 to 1: K1 is alone in its new group, and S1 is no longer listed with
    // it.
    EXPECT_EQ(w->clListKartsPetsSee->RecordCount(), 1);
    const auto texts = TakeTexts();
    // The unlink must be sent before the list is read, or the list would still show the old group.
    EXPECT_LT(IndexOf(texts, "prsys_karta_DesLinkGroupPets"), IndexOf(texts, "prsys_karta_listGroupKarts"));
    EXPECT_GE(IndexOf(texts, "prsys_fn_tab_makehronologic_newVariant"), 0); // the journal reloads
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(GroupsTest, CopyingACardOfAnotherClinicAndAFailureOfferedForSaving) {
    vcl::TDialogScript script;
    auto w = Window("S2");
    // The source of the copy is given by these two fields together with the card the window was
    // opened on, so they are pointed at N7 in the other clinic.
    w->IdGlobalClinic = kOther;
    w->IdClient = "N7";
    script.Answer("создать карту в текущей клинике", vcl::mrYes);
    w->RzToolButton14Click();
    // The copy keeps the codes S2 and N7, so they now exist in both clinics and the clinic
    // condition is needed to read the new rows. The owner's record is copied along with the card.
    EXPECT_EQ(Scalar("select SHORTNAME from dbo.repl_Pacients where IDKART='S2' and idglobal_clinic=" + Clinic()), "Барсик");
    EXPECT_EQ(Scalar("select FAMIL from dbo.repl_Clients where ID_CLIENT='N7' and idglobal_clinic=" + Clinic()), "Петров Пётр");
    // a second copy is refused by the database: offered for saving, declined
    script.Answer("создать карту в текущей клинике", vcl::mrYes).Answer("Сохранить на диск?", vcl::mrNo);
    w->RzToolButton14Click();
    EXPECT_EQ(script.Problems(), "");
}

// ---- the attach and merge windows

constexpr const char* kGroup2 = "{0C0C0C0C-0000-0000-0000-000000000002}";
// Group() returns upper case and the comparisons are exact, so these constants have to stay in
// upper case too.
constexpr const char* kGroup3 = "{0C0C0C0C-0000-0000-0000-000000000003}";
constexpr const char* kPetGroup2 = "{0D0D0D0D-0000-0000-0000-000000000002}";
// Asked when a batch fails. Tests answer no to skip the text, or yes, after which the offer to
// copy it to the clipboard needs an answer as well.
constexpr const char* kErrorQuestion = "Ошибка выполнения запроса. Показать текст ошибки?";

// Adds the groups that can be attached or merged and the helpers that work inside a modal window.
// After set-up kGroup holds CL1 and N7, kGroup2 holds N8 and kGroup3 holds N9. On the animal side
// K1 and S1 are in kPetGroup and S2 in kPetGroup2.
class AttachWindowsTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        Exec(std::string("insert into dbo.main_grclients (id_grclients, fio_grclients, adress_grclients) values ('") +
             kGroup2 + "', N'Петров Иван', N'Тверь'), ('" + kGroup3 + "', N'Петрова Анна', null)");
        Exec(std::string("update dbo.repl_Clients set id_grclients='") + kGroup2 + "' where ID_CLIENT='N8'");
        Exec(std::string("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, id_grclients) values ('") +
             kOther + "', 'N9', N'Петрова', '" + kGroup3 + "')");
        Exec(std::string("update dbo.repl_Pacients set idgr_pets='") + kPetGroup2 + "' where IDKART='S2'");
        // Files left by an earlier run could satisfy the checks on written batches. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(os::MapPath("c:\\err_pr_001.sql"));
        std::filesystem::remove(os::MapPath("c:\\err_pr_002.sql"));
    }
    // Looks up by client code without the clinic, which works as long as a code occurs in one
    // clinic only, as it does in this data.
    std::string Group(const char* client) {
        return rtl::UpperCase(Scalar(std::string("select id_grclients from dbo.repl_Clients where ID_CLIENT='") + client + "'"));
    }
    // A file that is missing or cannot be opened gives an empty string, so a batch that was never
    // written fails the text comparison instead of throwing.
    static std::string FileText(const char* path) {
        std::ifstream file(os::MapPath(path));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Ignores letter case, so identifiers match however the database writes them. The cursor stays
    // on the match, which is what callers need, because the menu commands act on the current row.
    // On false it is left at the end.
    static bool Locate(data::TClientDataSet& ds, const char* field, const std::string& value) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (rtl::SameText(ds.FieldByName(field).AsString(), value)) return true;
        return false;
    }
    // The current row of the window's group list on CL1, its window handed to `handler`.
    template <class Frame, class Handler> void OpenOn(TnewMorda& w, void (TnewMorda::*command)(vcl::TObject*), Handler handler) {
        // The command blocks in its modal window, so the checks on that window have to run from
        // inside the OnModal callback. Both the script and the counter must outlive the command
        // call, because the callback holds the counter by reference.
        vcl::TDialogScript outer;
        int windows = 0;
        outer.OnModal("", [&](vcl::TCustomForm& form) {
            ++windows;
            Frame* frame = nullptr;
            // Takes the first component of the form that has the requested frame type. If there is
            // none, the assertion below leaves the callback alone and `handler` is not run.
            for (int i = 0; i < form.ComponentCount() && !frame; ++i) frame = dynamic_cast<Frame*>(form.Components(i));
            ASSERT_NE(frame, nullptr);
            handler(form, *frame);
        });
        (w.*command)(nullptr);
        // If the command opened no window, none of the handler's checks would run and the test
        // would pass without testing anything. The count rules that out, and a second window too.
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(outer.Problems(), "");
    }
};

TEST_F(AttachWindowsTest, TheDiscountCardIsAttachedToAnotherGroupAndARefusalIsShownAndWritten) {
    auto w = Loaded();
    // N2 works on the current row of the group list, so CL1 is chosen before the window opens.
    ASSERT_TRUE(Locate(*w->clGrListCients, "ID_CLIENT", "CL1"));
    OpenOn<clientcards::Tfr_Privyska_another_group>(*w, &TnewMorda::N2Click, [&](vcl::TCustomForm& form, auto& f) {
        EXPECT_EQ(form.Caption(), "Выбор группы л/с для присоединения текущей карты");
        EXPECT_EQ(f.Mode, 1);
        EXPECT_EQ(f.ClientCode, "CL1");
        EXPECT_TRUE(rtl::SameText(f.CardClinic, kClinic));
        EXPECT_EQ(f.edSearch->Text(), "Петров П.П.");
        EXPECT_EQ(f.Groups().RecordCount(), 1); // searched at once by the owner's name
        EXPECT_TRUE(f.miAttach->Enabled());
        EXPECT_FALSE(f.miMark->Enabled());
        EXPECT_FALSE(f.btnRun->Visible());
        f.edSearch->SetText("Петров");
        int enter = vcl::VK_RETURN;
        f.edSearch->OnKeyDown(f.edSearch, enter, vcl::TShiftState{});
        // The shorter text is the beginning of all three group names, so the result grows from 1
        // row to 3, including the current group.
        EXPECT_EQ(f.Groups().RecordCount(), 3);
        EXPECT_EQ(f.RowColour(kGroup), clientcards::Tfr_Privyska_another_group::kCurrentGroup);
        EXPECT_EQ(f.RowColour(kGroup2), vcl::clWhite);

        vcl::TDialogScript script;
        ASSERT_TRUE(Locate(f.Groups(), "id_grclients", kGroup));
        // This click has no scripted answer; the yes and no answers below are for kGroup2 alone.
        f.miAttach->Click(); // the own group: no question
        ASSERT_TRUE(Locate(f.Groups(), "id_grclients", kGroup2));
        script.Answer("привязать клиента к другой группе", vcl::mrNo);
        f.miAttach->Click();
        // Covers both clicks so far: neither choosing the own group nor declining the question has
        // moved the client.
        EXPECT_EQ(Group("CL1"), kGroup);
        script.Answer("привязать клиента к другой группе", vcl::mrYes);
        f.miAttach->Click();
        EXPECT_EQ(Group("CL1"), kGroup2);
        EXPECT_EQ(script.Problems(), "");

        // the group gone meanwhile: the database refuses, the batch is shown and written, the window stays
        Exec(std::string("delete from dbo.main_grclients where id_grclients='") + kGroup3 + "'");
        // The window's list was read before the delete, so the row can still be chosen although
        // its group is gone from the table.
        ASSERT_TRUE(Locate(f.Groups(), "id_grclients", kGroup3));
        script.Answer("привязать клиента к другой группе", vcl::mrYes).Answer(kErrorQuestion, vcl::mrNo);
        f.miAttach->Click();
        EXPECT_EQ(Group("CL1"), kGroup2);
        // An exact match, down to the two spaces after EXEC, so the file must hold the refused
        // batch and nothing of the accepted one. The clinic is taken from the window because it
        // has to appear in the window's own spelling.
        EXPECT_EQ(FileText("c:\\err_pr_001.sql"),
                  std::string("EXEC  dbo.repl_pr_change_global_group_clienta 'CL1','") + w->IdGlobalClinic + "','" +
                      kGroup3 + "'");
        // 0 means that no result was set, so the user can pick another group after a refusal.
        EXPECT_EQ(form.ModalResult(), 0);
        EXPECT_EQ(script.Problems(), "");
        form.SetModalResult(vcl::mrCancel);
    });
}

TEST_F(AttachWindowsTest, MarkedGroupsToggleAndMergeInTheOrderOfMarking) {
    auto w = Loaded();
    ASSERT_TRUE(Locate(*w->clGrListCients, "ID_CLIENT", "CL1"));
    // N5 opens the same frame as N2 with the controls reversed: marking and the run button in
    // place of attaching a single group.
    OpenOn<clientcards::Tfr_Privyska_another_group>(*w, &TnewMorda::N5Click, [&](vcl::TCustomForm& form, auto& f) {
        EXPECT_EQ(form.Caption(), "Выбор групп л/с для присоединения к текущей группе дисконов");
        EXPECT_FALSE(f.miAttach->Enabled());
        EXPECT_TRUE(f.miMark->Enabled());
        EXPECT_TRUE(f.btnRun->Visible());
        EXPECT_FALSE(f.btnRun->Enabled());
        f.edSearch->SetText("Петров");
        f.Search();
        auto mark = [&](const char* group) {
            ASSERT_TRUE(Locate(f.Groups(), "id_grclients", group));
            f.miMark->Click();
        };
        struct Step {
            const char* group;
            // The whole list expected after the step, not the change it makes. The steps build on
            // each other: kGroup3 is marked, unmarked and marked again, then kGroup2 is added
            // behind it, giving {kGroup3, kGroup2}.
            std::vector<std::string> marked;
        } steps[] = {{kGroup, {}}, // the own group cannot be marked
                     {kGroup3, {kGroup3}},
                     {kGroup3, {}}, // a second mark removes it
                     {kGroup3, {kGroup3}},
                     {kGroup2, {kGroup3, kGroup2}}};
        for (const auto& s : steps) {
            SCOPED_TRACE(s.group);
            mark(s.group);
            std::vector<std::string> marked;
            for (const auto& g : f.MarkedGroups) marked.push_back(rtl::UpperCase(g));
            EXPECT_EQ(marked, s.marked);
            // The run button follows the list both ways: it is disabled again when the third step
            // removes the last mark.
            EXPECT_EQ(f.btnRun->Enabled(), !s.marked.empty());
        }
        EXPECT_EQ(f.RowColour(kGroup2), clientcards::Tfr_Privyska_another_group::kMarkedGroup);
        EXPECT_EQ(f.RowColour(kGroup), clientcards::Tfr_Privyska_another_group::kCurrentGroup);
        TakeTexts();
        f.btnRun->Click();
        EXPECT_EQ(form.ModalResult(), vcl::mrOk);
        const auto texts = TakeTexts();
        // kGroup3 was marked first and must be merged first, although kGroup2 has the lower
        // identifier. Marking order decides, not the order of the values.
        EXPECT_LT(IndexOf(texts, kGroup3), IndexOf(texts, kGroup2)); // in the order of marking
        // CL1 and N7 were in kGroup from the start; N8 comes over from kGroup2 and N9 from
        // kGroup3. The emptied groups are deleted, which leaves 1 of the 3 rows in the table.
        for (const char* client : {"CL1", "N7", "N8", "N9"}) EXPECT_EQ(Group(client), kGroup) << client;
        EXPECT_EQ(Scalar("select count(*) from dbo.main_grclients"), "1");
    });
}

TEST_F(AttachWindowsTest, ARefusedMergeIsShownOnceWithEveryBatchAndTheOthersStillRun) {
    auto w = Loaded();
    ASSERT_TRUE(Locate(*w->clGrListCients, "ID_CLIENT", "CL1"));
    OpenOn<clientcards::Tfr_Privyska_another_group>(*w, &TnewMorda::N5Click, [&](vcl::TCustomForm& form, auto& f) {
        f.edSearch->SetText("Петров");
        f.Search();
        // Marks kGroup2 and then kGroup3, which fixes the positions of the two batches checked
        // below.
        for (const char* group : {kGroup2, kGroup3}) {
            ASSERT_TRUE(Locate(f.Groups(), "id_grclients", group));
            f.miMark->Click();
        }
        // the current group gone: both merges are refused
        Exec(std::string("delete from dbo.main_grclients where id_grclients='") + kGroup + "'");
        vcl::TDialogScript script;
        // The question is scripted once for two failed batches: the errors are gathered and
        // offered together after the run.
        script.Answer(kErrorQuestion, vcl::mrYes).Answer("Текст скопировать в буфер?", vcl::mrNo);
        script.SetAcceptPlainMessages(true);
        // Drops the delete and the searches from the record, so that index 0 is the first merge
        // batch.
        TakeTexts();
        f.btnRun->Click();
        // Counting from 0, the batch for kGroup2 is at 0 and the one for kGroup3 at 1. Stopping at
        // the first failure would give -1.
        EXPECT_EQ(IndexOf(TakeTexts(), kGroup3), 1); // the second batch ran after the first failed
        // A merge run closes its window even when its batches were refused, unlike the single
        // attach, which leaves the result at 0.
        EXPECT_EQ(form.ModalResult(), vcl::mrOk);
        const std::string shown = f.SqlWork().GetErrorText();
        EXPECT_NE(shown.find(kGroup2), std::string::npos);
        EXPECT_NE(shown.find(kGroup3), std::string::npos);
        EXPECT_NE(FileText("c:\\err_pr_001.sql").find(kGroup3), std::string::npos);
        EXPECT_EQ(Group("N8"), kGroup2);
        EXPECT_EQ(script.Problems(), "");
    });
}

TEST_F(AttachWindowsTest, TheAnimalCardJoinsTheAnimalGroupOfTheChosenCard) {
    auto w = Loaded();
    ASSERT_TRUE(Locate(*w->clListKartsPetsSee, "IDKART", "K1"));
    OpenOn<clientcards::Tfr_Privyska_Ambulator_another_group>(*w, &TnewMorda::N3Click, [&](vcl::TCustomForm& form,
                                                                                            auto& f) {
        using Frame = clientcards::Tfr_Privyska_Ambulator_another_group;
        EXPECT_EQ(form.Caption(), "Выбор амбулаторной карты для присоединения текущей карты");
        EXPECT_EQ(f.lbCaption->Caption(), "Все Карты группы клиента");
        // The cards offered are those of the owner's client group, which is a different identifier
        // from the animal group that the attach changes.
        EXPECT_TRUE(rtl::SameText(f.OwnerGroup, kGroup)) << f.OwnerGroup;
        EXPECT_EQ(f.CardCode, "K1");
        EXPECT_EQ(f.Cards().RecordCount(), 3); // K1, S1 and S2 of the owner's group
        // colours: the current animal group green, the cell "Кратко" of the group under the cursor yellow
        struct Case {
            const char* cursorOn;
            const char* group;
            // `row` depends on the group alone, while `petInfo` also depends on the cursor. With
            // the cursor on S2, a kPetGroup2 row is white with a kSelectedGroup cell, and a
            // kPetGroup row has kCurrentGroup for both. On S1 the selected colour replaces the
            // current one in the cell of kPetGroup.
            vcl::TColor row, petInfo;
        } cases[] = {{"S2", kPetGroup2, vcl::clWhite, Frame::kSelectedGroup},
                     {"S2", kPetGroup, Frame::kCurrentGroup, Frame::kCurrentGroup},
                     {"S1", kPetGroup, Frame::kCurrentGroup, Frame::kSelectedGroup},
                     {"S1", kPetGroup2, vcl::clWhite, vcl::clWhite}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.cursorOn) + " " + c.group);
            ASSERT_TRUE(Locate(f.Cards(), "IDKart", c.cursorOn));
            // Called by hand after the move, so that the group under the cursor is taken from the
            // row just located before the colours are asked for.
            f.CursorOnCurrentRow();
            EXPECT_EQ(f.RowColour(c.group), c.row);
            EXPECT_EQ(f.PetInfoColour(c.group), c.petInfo);
        }
        vcl::TDialogScript script;
        ASSERT_TRUE(Locate(f.Cards(), "IDKart", "S1"));
        f.miAttach->Click(); // the same animal group: no question
        ASSERT_TRUE(Locate(f.Cards(), "IDKart", "S2"));
        script.Answer("привязать животное к другой группе", vcl::mrYes);
        f.miAttach->Click();
        EXPECT_EQ(rtl::UpperCase(Scalar("select idgr_pets from dbo.repl_Pacients where IDKART='K1'")), kPetGroup2);
        // refused: shown and written
        Exec("drop procedure dbo.repl_pr_change_global_group_pet");
        // K1 is already in this group in the database, yet the question is expected again, so a
        // repeated attach is not skipped. With the procedure dropped, the batch has to fail.
        script.Answer("привязать животное к другой группе", vcl::mrYes).Answer(kErrorQuestion, vcl::mrNo);
        f.miAttach->Click();
        // rfind with position 0 tests whether the text starts with this batch. The clinic and
        // group that follow the card code are not compared.
        EXPECT_EQ(FileText("c:\\err_pr_002.sql").rfind("EXEC  dbo.repl_pr_change_global_group_pet 'K1',", 0), 0u);
        EXPECT_EQ(form.ModalResult(), 0);
        EXPECT_EQ(script.Problems(), "");
        form.SetModalResult(vcl::mrCancel);
    });
}

} // namespace
