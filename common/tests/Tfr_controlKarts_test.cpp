// The keyed check list, and the cards under control against the real application server in-process on
// the reference database (dialogs scripted, the card module a stand-in library in a module folder).

#include "common/reception/Tfr_controlKarts.h"
#include "common/reception/TmkCheckList.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/TLibrary.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::TmkCheckList;
using common::Tfr_controlKarts;

// ---------------------------------------------------------------------------------------------------
// TmkCheckList

TEST(TmkCheckListTest, CheckedKeysAreQuotedLinesTheLastWithoutAComma) {
    struct Case {
        std::vector<bool> checks;
        std::string keys;
    } cases[] = {
        {{false, false, false, false}, ""},
        {{false, true, false, false}, "'20'"},
        {{true, false, true, true}, "'10',\r\n'30',\r\n'O''Brien'"},
        {{true, true, true, true}, "'10',\r\n'20',\r\n'30',\r\n'O''Brien'"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh owner, which frees its list, so no items or checks carry over to
        // the next case.
        vcl::TPanel owner(nullptr);
        auto* list = new TmkCheckList(&owner);
        list->AddItem("10", "Хирургия", false);
        list->AddItem("20", "Терапия", false);
        // This item goes in through the collection instead of AddItem; its key must come out in
        // the result just like the others.
        list->Items().Add("30", "Стационар", false);
        list->AddItem("O'Brien", "Приёмное", false);
        for (std::size_t i = 0; i < c.checks.size(); ++i) list->SetChecked(static_cast<int>(i), c.checks[i]);
        EXPECT_EQ(list->GetCheckedKeys(), c.keys);
    }
}

TEST(TmkCheckListTest, DocksIntoItsOwnerAndKeepsLinesAndItemsTogether) {
    vcl::TPanel owner(nullptr);
    owner.SetBounds(0, 0, 200, 300);
    auto* list = new TmkCheckList(&owner);
    EXPECT_EQ(list->Parent(), &owner);
    EXPECT_EQ(list->Align(), vcl::alClient);

    std::vector<int> changed;
    // The handler records the index of the changed item, or -1 when the event names no item, so
    // the order and number of notifications can be compared later.
    list->Items().OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem* item) {
        changed.push_back(item ? item->Index() : -1);
        // the list is repainted before the event: the line already shows the item
        if (item) {
            EXPECT_EQ(list->Checked(item->Index()), list->Items().GetItem(item->Index())->Checked());
        }
    };
    list->AddItem("1", "Первая", true);
    list->AddItem("2", "Вторая", false);
    // The qualified call reaches the visible lines of the base list; the unqualified Items() gives
    // the keyed collection. The two must stay equal in count and order, because a line's index is
    // also its item's index.
    ASSERT_EQ(list->vcl::TRzCheckList::Items().Count(), 2);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    EXPECT_TRUE(changed.empty()); // adding notifies nobody

    // an item's change shows in its line
    list->Items().GetItem(1)->SetChecked(true);
    list->Items().GetItem(0)->SetCaption("Главная");
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->vcl::TRzCheckList::Items()[0], "Главная");
    // Two changes, two events in the order they were made: the check on item 1, then the caption
    // of item 0.
    EXPECT_EQ(changed, (std::vector<int>{1, 0}));
    list->Items().GetItem(0)->SetCaption("Главная"); // the same value: nothing
    EXPECT_EQ(changed.size(), 2u);

    // the user's Space on a line goes into its item
    list->SetItemIndex(0);
    std::string space = " ";
    list->KeyPress(space);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_FALSE(list->Items().GetItem(0)->Checked());
    EXPECT_EQ(list->GetCheckedKeys(), "'2'");
}

// ---------------------------------------------------------------------------------------------------
// Tfr_controlKarts

constexpr const char* kOther = "{B2B2B2B2-0000-4000-8000-000000000002}";

// Fills the database with two clinics that share doctor, client and card numbers, then builds the
// frame on the fixture's connection. Because the numbers overlap, a lookup by number alone,
// without the clinic, would bring back the wrong name and fail the tests below.
class ControlledCardsTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // Both ids are put in SQL quotes once here, so they can be spliced into the statements
        // below as they are.
        const std::string own = std::string("'") + kClinic + "'", other = std::string("'") + kOther + "'";
        // The clinic filter is expected to hold exactly two entries, so clinics already in the
        // table have to go first.
        Exec("delete from dbo.repl_listfilials");
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (" + own +
             ", 1, N'Клиника на Садовой'), (" + other + ", 2, N'Клиника на Лесной')");
        Exec("insert into dbo.xum_sp_otdel (id_otdel, name_otdel) values (1, N'Терапия'), (2, N'Хирургия'), "
             "(3, N'Стационар')");
        // Doctor 7 is Петрова in the own clinic and Орлова in the other one; only number and
        // clinic together identify a person.
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, NameDoc) values "
             "(newid(), " + own + ", 7, N'Петрова А.А.'), (newid(), " + own + ", 8, N'Сидоров Б.Б.'), "
             "(newid(), " + other + ", 7, N'Орлова В.В.')");
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL) values (" + own + ", 'C1', N'Иванов'), (" +
             other + ", 'C1', N'Смирнов')");
        // Card 0000000000001 exists in both clinics with different pets, and card 0000000000002
        // has no client, so a card without an owner is covered too.
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + own +
             ", '0000000000001', 'C1', N'Барсик'), (" + other + ", '0000000000001', 'C1', N'Мурка'), (" + own +
             ", '0000000000002', NULL, N'Шарик')");
        // card 1: two open controls (own clinic, therapy; other clinic, surgery), card 2: one open
        // (stationary, no end date), one ended in the past; card 3 (not in Pacients) ends far ahead
        auto row = [&](const char* id, const char* card, const std::string& clinic, int otdel, int avtor,
                       int otvet, const std::string& otvetClinic, const char* dtend, const char* dtrec,
                       const char* reason) {
            // The control id and card number are quoted here, while the clinics arrive already
            // quoted and dtend is inserted raw, which lets a caller pass either a quoted date or
            // NULL. The author's clinic is the own clinic in every row, whatever clinic the card
            // belongs to.
            return std::string("('") + id + "', '" + card + "', " + clinic + ", " + std::to_string(otdel) + ", " +
                   std::to_string(avtor) + ", " + own + ", " + std::to_string(otvet) + ", " + otvetClinic +
                   ", '20261101 10:00:00', " + dtend + ", N'" + reason + "', N'к-й', '" + dtrec + "')";
        };
        // The record dates deliberately differ from the order of insertion. Newest first, the open
        // controls run 3, 2 and 1 December, then 30 November: швы, капельницы, анализы, осмотр.
        // The closed control has the latest date of all, so it would come out on top if it were
        // not filtered out.
        Exec("insert into dbo.xum_petkontrols (idkontrol, idkarta, idglobal_clinic, id_otdel, idavtor, "
             "idavtor_global_clinic, idotvet, idotvet_global_clinic, DTbeg, dtend, prichina_put, comments, Dtrec) "
             "values " +
             row("{C0000000-0000-4000-8000-000000000001}", "0000000000001", own, 1, 7, 8, own, "'29991231'",
                 "20261201 09:00:00", "анализы") +
             ", " +
             row("{C0000000-0000-4000-8000-000000000002}", "0000000000001", other, 2, 8, 7, other, "NULL",
                 "20261203 09:00:00", "швы") +
             ", " +
             row("{C0000000-0000-4000-8000-000000000003}", "0000000000002", own, 3, 7, 8, own, "NULL",
                 "20261202 09:00:00", "капельницы") +
             ", " +
             row("{C0000000-0000-4000-8000-000000000004}", "0000000000002", own, 1, 7, 8, own, "'20000101'",
                 "20261204 09:00:00", "закрыт") +
             ", " +
             row("{C0000000-0000-4000-8000-000000000005}", "0000000000003", other, 1, 7, 8, own, "'29991231'",
                 "20261130 09:00:00", "осмотр"));
        // The form owns the frame and is a member of this class, so both are destroyed before the
        // members of the base fixture.
        frame = new Tfr_controlKarts(&form);
        frame->SetRemoteServer(&connection);
        frame->Login = "Иванова";
        frame->Password = "пароль";
    }
    // The column of every row, in order.
    std::vector<std::string> Column(const char* field) {
        std::vector<std::string> out;
        auto& ds = frame->clContrKTS();
        // A closed dataset gives an empty list, the same result as an open one without rows; tests
        // that care about the difference check Active() themselves.
        if (!ds.Active()) return out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        // Reading moves the cursor, so it is put back on the first row for whatever the test does
        // next.
        ds.First();
        return out;
    }
    vcl::TForm form{nullptr};
    Tfr_controlKarts* frame = nullptr;
};

TEST_F(ControlledCardsTest, TheDesignedFrame) {
    EXPECT_EQ(frame->Parent(), &form);
    EXPECT_EQ(frame->Align(), vcl::alClient);
    auto& grid = *frame->DBGridEh1;
    EXPECT_TRUE(grid.ReadOnly());
    EXPECT_EQ(grid.RowLines(), 2);
    EXPECT_TRUE(grid.SortLocal());
    EXPECT_EQ(grid.PopupMenu(), frame->PopupMenu1);
    const std::vector<std::pair<std::string, std::string>> columns = {
        {"PetInfo", "Информация по карте"},
        {"namefilial", "Клиника"},
        {"name_otdel", "Отделение"},
        {"dtbeg", "Дата постановки на контроль"},
        {"Otvet", "Кто контролирует (ответственный)"},
        {"prichina_put", "Причина постановки"},
        {"comments", "Комментарии"},
        {"avtor", "Автор|ФИО"},
        {"dtrec", "Автор|Дата записи"}};
    // Stops the test on a wrong count, since the loop below indexes the expected columns by the
    // grid's own count.
    ASSERT_EQ(grid.ColumnCount(), static_cast<int>(columns.size()));
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        EXPECT_EQ(grid.Columns(i).FieldName(), columns[i].first);
        EXPECT_EQ(grid.Columns(i).TitleCaption(), columns[i].second);
    }
    EXPECT_EQ(frame->rzPanelOtdel->Caption(), "Фильтр");
    EXPECT_EQ(frame->RzButton1->Caption(), "Фильтровать");
    EXPECT_EQ(frame->N1->Caption(), "Показать у кого еще находится карта на контроле");
    EXPECT_EQ(frame->DepartmentList->Parent(), frame->LeftMP);
    EXPECT_EQ(frame->ClinicList->Parent(), frame->RzPanel1);

    // the background moves the filter panel by the system command
    frame->RzBackground10->OnMouseDown(frame->RzBackground10, vcl::mbLeft, vcl::ssLeft, 4, 4);
    // Stays 0 if no system command reached the panel, which then fails the comparison; with
    // several, the last one counts.
    std::intptr_t last = 0;
    for (const auto& m : frame->rzPanelOtdel->Messages())
        if (m.Msg == vcl::WM_SYSCOMMAND) last = m.WParam;
    EXPECT_EQ(last, 61458);
}

TEST_F(ControlledCardsTest, WithoutTheRightNothingIsLoadedButTheFilterLists) {
    // The flag must be set before loading. Without it LoadControlledCards still fills the two
    // filter lists but leaves the dataset of controls closed.
    frame->CanControl = false;
    frame->LoadControlledCards();
    EXPECT_FALSE(frame->clContrKTS().Active());
    EXPECT_EQ(frame->DepartmentList->Items().Count(), 3);
    EXPECT_EQ(frame->DepartmentList->vcl::TRzCheckList::Items()[0], "Стационар"); // by name
    EXPECT_EQ(frame->DepartmentList->Items().GetItem(0)->Key(), "3");
    EXPECT_EQ(frame->ClinicList->Items().Count(), 2);
    frame->DepartmentList->SetChecked(0, true);
    // The filter button obeys the same right: even with a department checked it neither opens the
    // dataset nor sends a request.
    frame->RzButton1->Click();
    EXPECT_FALSE(frame->clContrKTS().Active());
    EXPECT_EQ(connection.proxy->CountOf("AS_GetRecords"), 2); // the two lists only

    // a second load appends to the lists
    frame->LoadFilterLists();
    // Three departments from the first load and three from the second, since loading does not
    // clear the list.
    EXPECT_EQ(frame->DepartmentList->Items().Count(), 6);
}

TEST_F(ControlledCardsTest, OpenControlsNewestFirstWithTheirNames) {
    frame->CanControl = true;
    frame->LoadControlledCards();
    ASSERT_TRUE(frame->clContrKTS().Active());
    // the control ended in 2000 is not listed; those without an end or ending later are
    EXPECT_EQ(Column("prichina_put"), (std::vector<std::string>{"швы", "капельницы", "анализы", "осмотр"}));
    // the card of its own clinic
    EXPECT_EQ(Column("PetInfo"), (std::vector<std::string>{"Мурка (0000000000001)", "Шарик (0000000000002)",
                                                            "Барсик (0000000000001)", ""}));
    // Each name comes from the control's own department id: 2, 3, 1 and 1 in the listed order.
    EXPECT_EQ(Column("name_otdel"), (std::vector<std::string>{"Хирургия", "Стационар", "Терапия", "Терапия"}));
    EXPECT_EQ(Column("namefilial"), (std::vector<std::string>{"Клиника на Лесной", "Клиника на Садовой",
                                                               "Клиника на Садовой", "Клиника на Лесной"}));
    // the author is looked up in the author's clinic, the responsible person in theirs
    EXPECT_EQ(Column("Avtor"), (std::vector<std::string>{"Сидоров Б.Б.", "Петрова А.А.", "Петрова А.А.",
                                                          "Петрова А.А."}));
    // The first row has doctor 7 of the other clinic as the responsible person, hence Орлова. In
    // the second row the author is also number 7, but of the own clinic, hence Петрова.
    EXPECT_EQ(Column("Otvet"), (std::vector<std::string>{"Орлова В.В.", "Сидоров Б.Б.", "Сидоров Б.Б.",
                                                          "Сидоров Б.Б."}));
    const auto& texts = connection.proxy->commandTexts;
    ASSERT_FALSE(texts.empty());
    // The statement for the controls goes out last, after those for the filter lists.
    EXPECT_NE(texts.back().find("from [dbo].[xum_petkontrols] A1"), std::string::npos);
    // The plain load uses this provider; the filter button switches to a different one, which the
    // next test checks.
    EXPECT_EQ(frame->clContrKTS().ProviderName(), "dsclContrKTS");
}

TEST_F(ControlledCardsTest, TheFilterTakesTheCheckedDepartmentsAndClinics) {
    frame->CanControl = true;
    frame->LoadControlledCards();
    // Looks the line up by key because the lists are sorted by name, so a position says nothing
    // about the id.
    auto check = [&](TmkCheckList* list, const std::string& key, bool on) {
        for (int i = 0; i < list->Items().Count(); ++i)
            if (list->Items().GetItem(i)->Key() == key) list->SetChecked(i, on);
    };
    // Keys within one list are alternatives, while the two lists must both match. Departments 1
    // and 2 alone would give швы, анализы and осмотр; adding the other clinic drops анализы, which
    // belongs to the own one. Department 3 has a control only in the own clinic, so the fourth
    // case is empty. With nothing checked, all four open controls return.
    struct Case {
        std::vector<std::string> departments, clinics, reasons;
    } cases[] = {
        {{"1"}, {}, {"анализы", "осмотр"}},
        {{}, {kOther}, {"швы", "осмотр"}},
        {{"1", "2"}, {kOther}, {"швы", "осмотр"}},
        {{"3"}, {kOther}, {}},
        {{}, {}, {"швы", "капельницы", "анализы", "осмотр"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasons.size());
        // Checks survive a filtering, so both lists are cleared before every case; otherwise the
        // keys of earlier cases would narrow the later ones.
        for (TmkCheckList* list : {frame->DepartmentList, frame->ClinicList})
            for (int i = 0; i < list->Items().Count(); ++i) list->SetChecked(i, false);
        for (const auto& d : c.departments) check(frame->DepartmentList, d, true);
        for (const auto& k : c.clinics) check(frame->ClinicList, k, true);
        frame->RzButton1->Click();
        EXPECT_EQ(frame->clContrKTS().ProviderName(), "dsclContrKTSr");
        EXPECT_EQ(Column("prichina_put"), c.reasons);
    }
    // the checks stay between filterings; the statement names the keys quoted
    EXPECT_NE(Tfr_controlKarts::ControlsQuery("A1.id_otdel in ('1')").find("and A1.id_otdel in ('1')"),
              std::string::npos);
}

TEST_F(ControlledCardsTest, ACardOpensThroughTheCardModuleAndTheOtherControlsAreShown) {
    const auto modules = root / "modules";
    // The folder starts empty, so the first attempt to open a card finds no library.
    std::filesystem::create_directories(modules);
    os::SetModuleFolder(modules);
    frame->CanControl = true;
    frame->LoadControlledCards();
    {
        // no library: the error box, the frame stays usable
        vcl::TDialogScript dialogs;
        // The expected message has to be scripted before the double click that raises it.
        dialogs.Answer("Библиотек clientcards.dll отсутствует!", vcl::mrOk);
        frame->DBGridEh1->DblClick();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    std::filesystem::copy_file(FAKECLIENTCARDS_FILE, modules / os::LibraryFileName("clientcards"));
    {
        // The test loads the library for itself, so it stays loaded and its journal can still be
        // read after the frame's own calls have finished.
        auto held = os::TLibrary::Load("clientcards");
        vcl::TDialogScript dialogs;
        frame->clContrKTS().First(); // card 1 in the other clinic
        frame->DBGridEh1->DblClick();
        // Opens the same card directly with mode 1; in the journal this call differs from the
        // double click only in R001 against R003.
        EXPECT_TRUE(frame->OpenCard(1));
        EXPECT_EQ(dialogs.Problems(), "");
        const std::string journal = held->Function<const char* (*)()>("FakeClientCardsJournal")();
        // The journal holds the connection's address as a decimal number, which proves that the
        // module was given this very object.
        const std::string srv = std::to_string(reinterpret_cast<std::uintptr_t>(&connection));
        // The module must receive login and password in Windows-1251, one byte per letter: seven
        // bytes for the login, six for the password.
        const std::string login1251 = "\xC8\xE2\xE0\xED\xEE\xE2\xE0", password1251 = "\xEF\xE0\xF0\xEE\xEB\xFC";
        const std::string head = "KartaSee_Global|" + std::to_string(vcl::Application->Handle()) + "|" + login1251 +
                                 "|" + password1251 + "|0000000000001|";
        // Two lines in call order. The clinic is the card's own, kOther, and not that of the user
        // or the author.
        EXPECT_EQ(journal, head + "R003|" + kOther + "||" + srv + "\n" + head + "R001|" + kOther + "||" + srv + "\n");
    }
    {
        // the other open controls of the row's card in the card's clinic, oldest first
        Exec(std::string("insert into dbo.xum_petkontrols (idkontrol, idkarta, idglobal_clinic, id_otdel, idotvet, "
                         "idotvet_global_clinic, DTbeg, dtend, Dtrec) values "
                         "(newid(), '0000000000001', '") + kClinic + "', 2, 7, '" + kClinic +
             "', '20261105 10:00:00', NULL, '20261102 10:00:00'), "
             "(newid(), '0000000000001', '" + kClinic + "', 3, 8, '" + kClinic +
             "', '20261103 10:00:00', '20000101', '20261102 10:00:00')");
        vcl::TDialogScript dialogs;
        // The menu item answers with plain messages; they are accepted without a script and their
        // texts compared afterwards.
        dialogs.SetAcceptPlainMessages(true);
        auto& ds = frame->clContrKTS();
        // The two controls just inserted are not in this dataset, which was loaded earlier, yet
        // the menu item must still find them in the database.
        ds.First(); // card 1 of the other clinic: none there
        frame->N1->Click();
        while (!ds.Eof() && ds.FieldByName("prichina_put").AsString() != "анализы") ds.Next();
        // Without this stop, a missing row would make the second click act on no particular card.
        ASSERT_FALSE(ds.Eof());
        frame->N1->Click();
        ASSERT_EQ(dialogs.Texts().size(), 2u);
        EXPECT_EQ(dialogs.Texts()[0], "Карта больше ни у кого не находится на контроле");
        // Of the two controls added in the own clinic, one ended in 2000 and is left out. The row
        // under the cursor is not listed either, which leaves the surgery control of doctor 7 with
        // its begin date.
        EXPECT_EQ(dialogs.Texts()[1], "Петрова А.А. (Хирургия), с 05.11.2026");
    }
    // The module folder is set through a free function and outlives the frame, so it is put back
    // for the tests that follow.
    os::SetModuleFolder({});
}

} // namespace
