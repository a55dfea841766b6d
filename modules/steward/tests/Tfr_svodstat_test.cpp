// The summary statistics menu: every item to the screen its maker makes, with the period of this month,
// the mode or type and the connection it hands over (the makers recorded); the work tables of the species
// prepared first and a failure of that preparation shown with the panel left empty; the items that open
// nothing and a screen without a maker leaving the panel and the caption; a report chosen twice made
// afresh; the real cards-by-species screen loaded; code 583 of the window; the captions under the real
// fonts.
#include "modules/steward/statistics/Tfr_svodstat.h"
#include "StewardFixture.h"

#include "common/statistics/StatisticsFamily.h"

#include "com/ComErrors.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "data/TClientDataSet.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ExtCtrls.h"
#include "vcl/MenuToolBar.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using steward::Tfr_svodstat;

// Checks the menu without the real screens where it can: Record swaps a screen's registered maker
// for one that writes down the context it receives. A click on an item then leaves a line in
// opened and a plain panel in the frame. The makers live in a shared registry, so what a test
// replaces is kept in saved and put back in TearDown.
class SummaryStatisticsTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_svodstat* frame = nullptr;
    std::map<std::string, common::TFrameMaker> saved; // the family's makers, given back afterwards
    std::vector<std::string> opened;

    void SetUp() override {
        StewardTest::SetUp();
        // Fixes today at 14 February 2024. It is a leap year, so the period of this month must run
        // from 01.02.2024 to 29.02.2024, which also checks how the month's last day is found.
        rtl::SetNowHook([] { return rtl::EncodeDateTime(2024, 2, 14, 10, 30, 0, 0); });
    }
    void TearDown() override {
        // The registry outlives the test, and the recording makers hold a pointer to this fixture,
        // so they must be replaced before it is gone.
        for (auto& [key, maker] : saved) common::RegisterFrameMaker(common::kStatisticsFamily, key, maker);
        frame = nullptr;
        form.reset();
        // An empty hook removes the fixed date, so that it does not carry over into other tests.
        rtl::SetNowHook({});
        StewardTest::TearDown();
    }
    // Kept apart from SetUp so that a test can replace makers and server calls before the frame
    // exists.
    void Make() {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 700);
        frame = new Tfr_svodstat(form.get());
        frame->RemoteServer = &connection;
        frame->Login = "admin";
        frame->Password = "pw";
        frame->GroupId = 7;
    }
    // Replaces a screen's maker by one that records what it was given and makes a named panel.
    void Record(const std::string& key) {
        // The maker is saved the first time a key is touched. Several reports share a class and
        // are recorded repeatedly; without this check a recorder would be saved as the original
        // and put back at the end.
        if (!saved.count(key)) saved[key] = common::FindFrameMaker(common::kStatisticsFamily, key);
        common::RegisterFrameMaker(common::kStatisticsFamily, key,
                                   [this, key](vcl::TWinControl& parent, const common::TFrameContext& c) {
                                       std::string s = key + " run=" + std::to_string(c.RunCode);
                                       // Optional parts are written only when set, so an
                                       // unexpected period or clinic makes the text differ. A
                                       // report with a period reads "Tfr_dinnaprav run=0
                                       // 01.02.2024-29.02.2024 login=admin group=7 server".
                                       if (c.PeriodBegin != 0)
                                           s += " " + rtl::FormatDateTime("dd.mm.yyyy", rtl::TDateTime(c.PeriodBegin)) +
                                                "-" + rtl::FormatDateTime("dd.mm.yyyy", rtl::TDateTime(c.PeriodEnd));
                                       if (c.ClinicNumber) s += " clinic=" + std::to_string(c.ClinicNumber);
                                       // The word "server" appears just when the context carries
                                       // this fixture's own connection, not some other one.
                                       s += std::string(" login=") + c.Login + " group=" + std::to_string(c.GroupId) +
                                            (c.Server == &connection ? " server" : "");
                                       opened.push_back(s);
                                       // Owned by the parent as well as placed in it, so the
                                       // component count of pnWork tells how many screens it
                                       // holds.
                                       auto* p = new vcl::TPanel(&parent);
                                       p->SetParent(&parent);
                                       return static_cast<vcl::TControl*>(p);
                                   });
    }
    // Registers an empty maker under the key, which is how these tests have a screen that cannot
    // be made. The original is saved as in Record.
    void Remove(const std::string& key) {
        if (!saved.count(key)) saved[key] = common::FindFrameMaker(common::kStatisticsFamily, key);
        common::RegisterFrameMaker(common::kStatisticsFamily, key, {});
    }
    vcl::TMenuItem* Item(const std::string& name) { return vcl::FindAs<vcl::TMenuItem>(*frame, name); }
};

TEST_F(SummaryStatisticsTest, EveryItemMakesItsScreenWithItsSetUp) {
    // Items that share a class differ by the run code: N22 and N42 to N45 all open
    // Tfr_listnonvisits, with codes 1 to 5. A new menu item that opens a screen needs a row here,
    // and one that opens nothing belongs in the list of inert items below.
    const struct {
        const char* item;
        const char* caption;
        const char* opened; // what the maker was given, "" for nothing
    } table[] = {
        {"N11", "Общее число карточек", "Tfr_globalddd run=0"},
        {"N12", "Число карточек по видам животных", "Tfr_statvids run=0"},
        {"N13", "Карточки по возрастным группам", "Tfr_vosrastgr run=0"},
        {"N14", "Динамика заведения карточек", "Tfr_graficssee run=0"},
        {"N21", "Динамика первичных и вторичных визитов", "Tfr_dinamvisits run=0"},
        {"N22", "Статистика причин визитов", "Tfr_listnonvisits run=1"},
        {"N31", "Статистика заполнения диагнозов", "Tfr_statdiag run=1"},
        {"N32", "Динамика встречаемости диагнозов", "Tfr_statdiag run=2"},
        {"N34", "Распределение диагнозов по видам за заданный промежуток времени",
         "Tfr_diagonvids run=0 01.02.2024-29.02.2024"},
        {"N41", "Список документов без диагнозов", "Tfr_contruser run=0"},
        {"N42", "Сведения по карточкам не содержащих визит", "Tfr_listnonvisits run=2"},
        {"N43", "Сведения по карточкам с визитами без документов", "Tfr_listnonvisits run=3"},
        {"N44", "Сведения по карточкам с документами без услуг и счетов", "Tfr_listnonvisits run=4"},
        {"N45", "Услуги оказаны, но не выставлены счета", "Tfr_listnonvisits run=5"},
        {"N51", "Список проводимых акций", "Tfr_actions run=0"},
        {"N61", "Учет звонков - ответов персонала", "Tfr_uchCalls run=0"},
        {"P1", "Статистика составления направлений", "Tfr_listkindov run=0"},
        {"P2", "Динамика составления направлений по врачам за период", "Tfr_dinnaprav run=0 01.02.2024-29.02.2024"},
        {"P3", "Журнал по оказанным услугам", "Tfr_ambul run=0"},
        {"P4", "Журнал по примененным препаратам", "Tfr_jurnalMaterialov run=0"},
        {"S1", "Отчет по вакцинациям (с распределением по врачам)", "Tfr_universalsql run=6 01.02.2024-29.02.2024"},
        {"S2", "Отчет по заразным заболеваниям", "Tfr_universalsql run=9 01.02.2024-29.02.2024"},
        {"M11", "Применение материалов на основании счетов (Врач - материал)",
         "Tfr_universalsql run=1 01.02.2024-29.02.2024"},
        {"M12", "Применение материалов на основании счетов (Документ - Врач - Материал)",
         "Tfr_universalsql run=2 01.02.2024-29.02.2024"},
        {"M13", "Применение материалов на основании счетов (Документ - Врач - Куратор - Ассистент - Материал)",
         "Tfr_universalsql run=3 01.02.2024-29.02.2024"},
        {"M14", "Применение материалов на основании счетов (с учетом групп материалов)",
         "Tfr_universalsql run=4 01.02.2024-29.02.2024"},
        {"U1", "Динамика по группам оказываемых услуг", "Tfr_groupus run=1"},
        {"U2", "Динамика распределения дохода по персоналу", "Tfr_groupus run=2"},
        {"U3", "Распределение дохода по персоналу на основании счетов", "Tfr_chargraf run=0 01.02.2024-29.02.2024"},
        {"U4", "Оказанные услуги на основании счетов (Врачи)", "Tfr_universalsql run=5 01.02.2024-29.02.2024"},
        {"E1", "Динамика дохода (на основании выставленных счетов)", "Tfr_ungraf run=1 clinic=1"},
        {"E2", "Динамика загруженности клиники", "Tfr_chisloVis run=0 01.02.2024-29.02.2024"},
        {"E3", "Распределение дохода по клиникам", "Tfr_grdiagramm run=0"},
    };
    // Takes the classes from the menu's own report table, so no real screen is built during the
    // run. Entries with an empty class name have no maker to replace.
    for (const auto& r : Tfr_svodstat::Reports())
        if (!r.ClassName.empty()) Record(r.ClassName);
    // Answers the preparation call on the client side, so the work tables are not built. The
    // handler is registered in lower case, while the calls are counted under the upper-case name.
    connection.proxy->local["kvoprepstat"] = [](std::span<rtl::Variant>) { return rtl::Variant(0); };
    Make();
    for (const auto& row : table) {
        SCOPED_TRACE(row.item);
        // Emptied for each item, so that the size checked below belongs to this click alone.
        opened.clear();
        auto* item = Item(row.item);
        EXPECT_EQ(item->Caption(), row.caption);
        item->Click();
        ASSERT_EQ(opened.size(), 1u);
        // The login, group and server are the same for each item, so the table leaves them out and
        // they are added here.
        EXPECT_EQ(opened[0], std::string(row.opened) + " login=admin group=7 server");
        EXPECT_EQ(frame->gbWork->Caption(), row.caption);
        // Stays at one from item to item, so the previous screen must be removed before or as the
        // new one comes in.
        EXPECT_EQ(frame->pnWork->ComponentCount(), 1);
    }
    // the species' work tables are prepared before that report only
    EXPECT_EQ(connection.proxy->CountOf("KVOPREPSTAT"), 1);

    // the items that open nothing leave the screen and the caption
    vcl::TControl* current = frame->Current();
    for (const char* inert : {"N33", "P5", "M2"}) {
        opened.clear();
        Item(inert)->Click();
        EXPECT_TRUE(opened.empty()) << inert;
        EXPECT_EQ(frame->Current(), current);
        EXPECT_EQ(frame->gbWork->Caption(), "Распределение дохода по клиникам");
    }
    // the same report again: a fresh screen in place of the first
    Item("P2")->Click();
    // Kept just to compare addresses; the screen behind it is replaced by the second click and
    // must not be used afterwards.
    vcl::TControl* first = frame->Current();
    Item("P2")->Click();
    EXPECT_EQ(frame->pnWork->ComponentCount(), 1);
    EXPECT_NE(frame->Current(), nullptr);
    EXPECT_NE(frame->Current(), first);
}

TEST_F(SummaryStatisticsTest, AFailedPreparationIsShownAndOpensNothing) {
    Record("Tfr_statvids");
    Record("Tfr_globalddd");
    // The preparation call ends in an OLE error whose text is what the user should see in the
    // message box.
    connection.proxy->local["kvoprepstat"] = [](std::span<rtl::Variant>) -> rtl::Variant {
        com::RaiseOleError(com::E_FAIL, "Ошибка подготовки статистики", "");
    };
    Make();
    // Opens a screen that needs no preparation first, so that there is something in the panel for
    // the failed report to clear.
    Item("N11")->Click();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    script.Answer("Ошибка подготовки статистики", vcl::mrOk);
    Item("N12")->Click();
    EXPECT_EQ(script.Problems(), "");
    // The one entry comes from N11: the maker of the species screen is not reached once the
    // preparation has failed.
    EXPECT_EQ(opened, (std::vector<std::string>{"Tfr_globalddd run=0 login=admin group=7 server"}));
    // The earlier screen is gone too, unlike the case of a screen without a maker, where the old
    // one stays.
    EXPECT_EQ(frame->pnWork->ComponentCount(), 0);
}

TEST_F(SummaryStatisticsTest, AScreenWithoutAMakerLeavesThePanel) {
    // the income dynamics of the reports library: none registered here
    Remove("Tfr_ungraf");
    Record("Tfr_actions");
    Make();
    Item("N51")->Click();
    vcl::TControl* current = frame->Current();
    // The click finds an empty maker, and both the screen and the caption of the previous report
    // must remain. A caption changed before the maker is looked up would fail here.
    Item("E1")->Click();
    EXPECT_EQ(frame->Current(), current);
    EXPECT_EQ(frame->gbWork->Caption(), "Список проводимых акций");
}

TEST_F(SummaryStatisticsTest, TheCardsBySpeciesArePreparedAndLoaded) {
    Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Кошка')");
    // One patient of the species is alive and one has ExLetal = 1, so LIVE and DYE must each count
    // one.
    Exec("insert into dbo.Pacients (IDKART, ID_Vid, ExLetal) values ('K1', 901, 0), ('K2', 901, 1)");
    Make();
    // Neither the maker nor the preparation call is replaced in this test, so the click runs the
    // server's preparation and builds the actual screen.
    Item("N12")->Click();
    auto* screen = dynamic_cast<common::TStatisticsFrame*>(frame->Current());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->ClassName(), "Tfr_statvids");
    EXPECT_EQ(connection.proxy->CountOf("KVOPREPSTAT"), 1);
    auto* species = &vcl::FindAs<vcl::TClientDataSetComponent>(*screen, "clListmkvids")->DataSet();
    // Must stop the test if the species row is absent, since the fields below are read from the
    // current record.
    ASSERT_EQ(species->RecordCount(), 1);
    EXPECT_EQ(species->FieldByName("LIVE").AsInteger(), 1);
    EXPECT_EQ(species->FieldByName("DYE").AsInteger(), 1);
}

TEST_F(SummaryStatisticsTest, TheMenuBarShowsTheReportGroupsWholeUnderTheRealFonts) {
    // Created before the frame and kept to the end of the test, so that layout and the measurement
    // of captions use the same fonts.
    textfit::RealFonts fonts;
    Make();
    form->SetBounds(0, 0, 1280, 760); // the administration window on the screen the pictures are taken on
    form->Show();
    std::vector<std::string> captions;
    // The loop below pairs buttons with top-level menu items, so the counts have to agree first.
    ASSERT_EQ(frame->MenuBar->ButtonCount(), frame->MainMenu1->Items()->Count());
    for (int i = 0; i < frame->MainMenu1->Items()->Count(); ++i)
        captions.push_back(frame->MenuBar->ButtonOf(frame->MainMenu1->Items()->Items(i))->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Группы отчетов", "Отчеты для контроля деятельности персонала",
                                                  "Отчеты специализированные", "Отчеты по материалам",
                                                  "Отчеты по услугам", "Экономические показатели"}));
    // the bar's buttons are drawn by the item drawer, as the menu bar is; a press opens the group's items
    EXPECT_TRUE(static_cast<bool>(frame->MainMenu1->Items()->Items(0)->OnAdvancedDrawItem));
    // Item 5 is the last of the six groups; a press on its bar button must open that group's list
    // and not another's.
    frame->MenuBar->ButtonOf(frame->MainMenu1->Items()->Items(5))->Click();
    ASSERT_TRUE(frame->MainMenu1->OpenList());
    EXPECT_EQ(frame->MainMenu1->OpenList()->ParentItem()->Caption(), "Экономические показатели");
    EXPECT_EQ(frame->MainMenu1->OpenList()->ItemCount(), 4);
    // Closed before measuring, so that the open list takes no part in the check of captions.
    frame->MainMenu1->CloseList();
    // Describe gives an empty text when no caption in the window is cut; otherwise the failure
    // message names them.
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

TEST_F(SummaryStatisticsTest, Code583OpensTheMenuWithNothingLoaded) {
    // The screen has to be registered before the code is clicked, as the window finds it through
    // that registration.
    steward::RegisterSummaryStatistics();
    LoadNM("admin");
    ClickCode(583);
    auto* window = Window();
    auto* place = dynamic_cast<vcl::TWinControl*>(window->FindComponent("RzPlaceFraim"));
    ASSERT_EQ(place->ControlCount(), 2);
    EXPECT_EQ(place->Controls(1)->ClassName(), "Tfr_svodstat");
    // Opening the menu must not choose a report by itself, so the work panel is still empty.
    EXPECT_EQ(vcl::FindAs<vcl::TPanel>(*place->Controls(1), "pnWork")->ComponentCount(), 0);
}

} // namespace
