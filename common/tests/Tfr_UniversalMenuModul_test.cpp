/*
 * Drives a module's menu frame with simulated clicks on a shown window and checks what it loads,
 * runs and opens. A load takes the connection and the module number, reads the menu rows through
 * the in-process server and turns them into numbered top-level nodes. A click on such a node
 * reaches RunMenuItem in a test subclass, which records the call and then finds the page by its
 * number or creates it. Other cases close tabs, read the default period from the registry and
 * destroy the frame while the connection stays in use.
 */
#include "common/foundation/LeftMenu.h"
#include "common/frames/Tfr_UniversalMenuModul.h"
#include "common/reception/TOperator.h"
#include "common/tests/ExecutorFixture.h"

#include "os/Clock.h"
#include "os/TRegistry.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <tuple>

namespace {

using common::Tfr_UniversalMenuModul;
using common::testing::ExecutorTest;

// A module's menu as the modules derive it: a page per item number, created once, captioned with the
// selected node's text.
class TTestMenu : public Tfr_UniversalMenuModul {
public:
    using Tfr_UniversalMenuModul::Tfr_UniversalMenuModul;
    // Number, run code and sub-id, in call order. The call is recorded before the page search, so
    // a click that only brings an open page back counts too.
    std::vector<std::tuple<int, int, int>> runs;
    void RunMenuItem(int number, int runCode, int subId) override {
        runs.emplace_back(number, runCode, subId);
        for (int i = 0; i < RzPageControl1->PageCount(); ++i)
            if (RzPageControl1->Pages(i)->Tag() == number) {
                RzPageControl1->SetActivePage(RzPageControl1->Pages(i));
                return;
            }
        // The frame owns the page, so one left open goes with it. The caption comes from the
        // selected node, so a node must be selected when a new number is run. The tag is what the
        // loop above looks for next time.
        auto* page = new vcl::TTabSheet(this);
        page->SetCaption(Menu().Selected()->Text());
        page->SetTag(number);
        page->SetPageControl(RzPageControl1);
        RzPageControl1->SetActivePage(page);
    }
};

// The frame on a shown module window, connected to the real server in-process on the reference
// database with its menu rows of modules 11, 12 and 13, on a fake clock.
class ModuleMenuTest : public ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> window;
    TTestMenu* menu = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        // The clock is replaced before the frame is built, because the frame has already taken
        // today as its default period by the end of SetUp.
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1000, 600);
        menu = new TTestMenu(window.get());
        window->Show();
    }
    void TearDown() override {
        // The frame goes while its clock and the connection still exist. After a test that has
        // already reset the window this does nothing.
        window.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // Menu and operator each get the server, and the module number must be set before LoadMenu,
    // which puts it into the query. It can be called again on the same frame: the nodes are
    // replaced and the numbering runs on.
    void Load(int module) {
        menu->SetRemoteServer(&connection);
        menu->Operator().SetRemoteServer(&connection);
        menu->ModuleNumber = module;
        menu->Operator().Login = "admin";
        menu->LoadMenu();
    }
    vcl::TTreeNode* Node(int index) { return menu->Menu().Items().Item(index); }
    void ClickNode(vcl::TTreeNode* node) {
        vcl::TRect r = menu->Menu().NodeRect(node, true); // on its text
        vcl::TInput::ClickAt(&menu->Menu(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    // Each top-level node as "caption|idrun|number".
    std::vector<std::string> Nodes() {
        std::vector<std::string> out;
        for (vcl::TTreeNode* n = menu->Menu().Items().GetFirstNode(); n; n = n->GetNextSibling()) {
            rtl::TStringList* t = menu->NodeTexts(n);
            out.push_back(n->Text() + "|" + t->Get(1) + "|" + t->Get(2));
        }
        return out;
    }
    std::vector<std::string> Pages() const {
        std::vector<std::string> out;
        for (int i = 0; i < menu->RzPageControl1->PageCount(); ++i)
            out.push_back(menu->RzPageControl1->Pages(i)->Caption());
        return out;
    }
    void ClosePage(int tab) {
        vcl::TRect cb = menu->RzPageControl1->CloseButtonRect(tab);
        vcl::TInput::ClickAt(menu->RzPageControl1, cb.Left + cb.Width() / 2, cb.Top + cb.Height() / 2);
    }
};

TEST_F(ModuleMenuTest, DesignedFrameWithItsMenuInTheLeftPane) {
    EXPECT_EQ(menu->Parent(), window.get());
    EXPECT_EQ(menu->Align(), vcl::alClient);
    EXPECT_EQ(menu->RzSizePanel1->Width(), 243);
    EXPECT_EQ(menu->RzSizePanel1->SizeBarWidth(), 3);
    EXPECT_EQ(menu->RzSizePanel1->Color(), vcl::RGB(51, 51, 51));
    EXPECT_EQ(menu->Image1->Hint(), "Спрятать меню");
    EXPECT_EQ(menu->Image2->Hint(), "Показать меню");
    EXPECT_FALSE(menu->RzPanel8->Visible());
    EXPECT_TRUE(menu->RzPageControl1->ShowCloseButton());
    EXPECT_EQ(menu->N1->Caption(), "Закрыть");
    EXPECT_EQ(menu->Menu().Parent(), menu->LeftMP);
    EXPECT_TRUE(menu->Menu().ReadOnly());
    EXPECT_EQ(menu->Menu().Images(), menu->IML1);
    EXPECT_EQ(menu->IML1->Count(), 4);
    EXPECT_EQ(menu->Menu().Color(), vcl::RGB(92, 92, 92)); // the scheme's tree colour
    EXPECT_EQ(menu->ModuleNumber, 1);
    EXPECT_EQ(menu->ItemCounter, 0);
    EXPECT_NE(menu->RemoteServer(), nullptr); // a placeholder until the window sets the shell's
}

TEST_F(ModuleMenuTest, TheModulesRowsBecomeTopLevelNodesNumberedOnAcrossReloads) {
    Load(12);
    EXPECT_EQ(Nodes(), (std::vector<std::string>{"Виды документов|121001|1", "Шаблоны документов|121002|2",
                                                  "Анкеты|121003|3", "Лабораторные бланки|121004|4",
                                                  "Шаблоны писем|121005|5", "Обязательные поля|121006|6",
                                                  "Направления|121007|7"}));
    EXPECT_EQ(menu->NodeTexts(Node(0))->Get(0), "{1A0E0B12-0001-4C12-8A12-000000121001}");
    auto& proxy = *connection.proxy;
    EXPECT_EQ(proxy.CountOf("MakeProvider"), 1);
    ASSERT_FALSE(proxy.commandTexts.empty());
    EXPECT_EQ(proxy.commandTexts.back(), "select * from mkrt_rg_menu_left  where idmodul=12 and idconf=1 order by idpos");

    // a reload numbers the nodes anew, so a page opened before is not found again by its number
    ClickNode(Node(0));
    Load(13);
    EXPECT_EQ(Nodes(), (std::vector<std::string>{"Отчёты|131001|8", "Редактор отчётов|131002|9",
                                                  "Избранные отчёты|131003|10"}));
    Load(11);
    EXPECT_EQ(menu->Menu().Items().Count(), 7);
    // 7 rows, then 3, then 7 give the numbers 1 to 7, 8 to 10 and 11 to 17. The counter is not set
    // back, although each load replaces the tree.
    EXPECT_EQ(menu->ItemCounter, 17);

    Load(77); // no rows: an empty tree, no error
    EXPECT_EQ(menu->Menu().Items().Count(), 0);
    EXPECT_EQ(menu->ItemCounter, 17);
}

TEST_F(ModuleMenuTest, AFailingProviderRequestReachesTheCaller) {
    connection.proxy->refused.insert("makeprovider");
    menu->SetRemoteServer(&connection);
    // Only LoadMenu stands inside the check, so the refused request has to come from there and not
    // from setting the server.
    EXPECT_ANY_THROW(menu->LoadMenu());
}

TEST_F(ModuleMenuTest, TopNodesRunTheirCodeOncePerPageAndChildNodesRunCodeFive) {
    Load(11);
    ClickNode(Node(2)); // "Кабинеты"
    ClickNode(Node(0)); // "Пользователи"
    ClickNode(Node(2)); // its page is found by number
    // Node 2 has number 3 because numbers start at 1. The third click runs the code again, but its
    // page is found by tag, so there are still two pages.
    EXPECT_EQ(menu->runs, (std::vector<std::tuple<int, int, int>>{{3, 111003, 0}, {1, 111001, 0}, {3, 111003, 0}}));
    EXPECT_EQ(Pages(), (std::vector<std::string>{"Кабинеты", "Пользователи"}));
    EXPECT_EQ(menu->RzPageControl1->ActivePage()->Caption(), "Кабинеты");

    // level-1 nodes a subclass adds: a click does nothing, opening them runs code 5 with the sub-id
    vcl::TTreeNode* top = Node(0);
    vcl::TTreeNode* child = menu->Menu().Items().AddChild(top, "Права группы");
    // At level 1 the texts are read differently: text 0 is the sub-id and text 2 the number,
    // giving {99, 5, 42}. Text 1 does not set the run code, as the 7 in the next child shows.
    menu->AttachNodeTexts(child, "42", "", "99");
    vcl::TTreeNode* guidChild = menu->Menu().Items().AddChild(top, "Без номера");
    // A key that is not a whole number gives sub-id 0, hence {100, 5, 0}.
    menu->AttachNodeTexts(guidChild, "{1A0E0B11-0001-4C11-8A11-000000111001}", "7", "100");
    vcl::TTreeNode* grandChild = menu->Menu().Items().AddChild(child, "Глубже");
    menu->AttachNodeTexts(grandChild, "1", "1", "101");
    // The children must be visible, since ClickNode aims at a node's rectangle.
    top->Expand(true);
    menu->runs.clear();
    ClickNode(child);
    EXPECT_TRUE(menu->runs.empty());
    menu->OpenSelectedItem();
    menu->Menu().SetSelected(guidChild);
    menu->OpenSelectedItem();
    menu->Menu().SetSelected(grandChild);
    menu->OpenSelectedItem();
    menu->Menu().SetSelected(nullptr);
    menu->OpenSelectedItem();
    EXPECT_EQ(menu->runs, (std::vector<std::tuple<int, int, int>>{{99, 5, 42}, {100, 5, 0}}));
}

TEST_F(ModuleMenuTest, ClosingATabFreesItAndActivatesTheLastOne) {
    Load(11);
    for (int i : {0, 1, 2})
        ClickNode(Node(i));
    EXPECT_EQ(Pages(), (std::vector<std::string>{"Пользователи", "Группы пользователей", "Кабинеты"}));
    // With the first tab active and closed, its neighbour and the last tab differ; only then does
    // the check tell which one the frame activates.
    menu->RzPageControl1->SetActivePageIndex(0);
    ClosePage(0);
    EXPECT_EQ(Pages(), (std::vector<std::string>{"Группы пользователей", "Кабинеты"}));
    EXPECT_EQ(menu->RzPageControl1->ActivePage()->Caption(), "Кабинеты"); // the last, not the neighbour
    EXPECT_EQ(menu->RzLabel1->Caption(), "Кабинеты");
    // a tab clicked shows its caption in the strip's label
    vcl::TRect tab = menu->RzPageControl1->TabRect(0);
    vcl::TInput::ClickAt(menu->RzPageControl1, tab.Left + 3, tab.Top + 3);
    EXPECT_EQ(menu->RzLabel1->Caption(), "Группы пользователей");
    ClosePage(1);
    ClosePage(0); // the only tab: none left, the label unchanged
    EXPECT_EQ(menu->RzPageControl1->PageCount(), 0);
    EXPECT_EQ(menu->RzLabel1->Caption(), "Группы пользователей");
    // There was no reload in between, so the node keeps number 1; the closed page is no longer
    // found and a new one is made.
    ClickNode(Node(0)); // its page opens again
    EXPECT_EQ(Pages(), (std::vector<std::string>{"Пользователи"}));
}

TEST_F(ModuleMenuTest, TheDefaultPeriodFallsBackToTodayValueByValue) {
    const rtl::TDateTime today = rtl::EncodeDate(2026, 12, 16);
    const rtl::TDateTime begin = rtl::EncodeDateTime(2026, 11, 1, 8, 0, 0, 0);
    const rtl::TDateTime end = rtl::EncodeDateTime(2026, 11, 30, 20, 0, 0, 0);
    EXPECT_EQ(menu->BeginDate, today); // no key
    EXPECT_EQ(menu->EndDate, today);
    struct Case {
        const char* what;
        std::function<void(os::TRegistry&)> write;
        rtl::TDateTime begin, end;
    };
    // Each value is judged alone, and one of the wrong type counts as missing: the text 01.11.2026
    // is not parsed and the integer 3 is not taken as a date, while the other end keeps its stored
    // value.
    const std::vector<Case> cases = {
        {"both values", [&](os::TRegistry& r) { r.WriteDateTime("_BeginDate", begin); r.WriteDateTime("_EndDate", end); },
         begin, end},
        {"no values", [](os::TRegistry&) {}, today, today},
        {"the end missing", [&](os::TRegistry& r) { r.WriteDateTime("_BeginDate", begin); }, begin, today},
        {"the begin a text", [&](os::TRegistry& r) { r.WriteString("_BeginDate", "01.11.2026"); r.WriteDateTime("_EndDate", end); },
         today, end},
        {"the end an integer", [&](os::TRegistry& r) { r.WriteDateTime("_BeginDate", begin); r.WriteInteger("_EndDate", 3); },
         begin, today},
    };
    for (const Case& c : cases) {
        {
            // The inner block destroys the registry object before the frame reads the key.
            os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
            // Clears what the case before wrote; otherwise the _EndDate of the first case would
            // still be there for the ones that expect it missing.
            reg.DeleteKey("SOFTWARE\\CORVALT\\SETTINGS");
            ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\SETTINGS", true));
            c.write(reg);
        }
        menu->LoadDefaultPeriod();
        EXPECT_EQ(menu->BeginDate, c.begin) << c.what;
        EXPECT_EQ(menu->EndDate, c.end) << c.what;
    }
}

TEST_F(ModuleMenuTest, TheFrameNeverFreesTheShellsConnection) {
    Load(11);
    ClickNode(Node(0));
    window.reset(); // the frame, its pages, its menu and its operator go; the connection stays usable
    // Earlier errors are dropped so that the text checked below can come only from this query.
    work->Errors().Clear();
    work->ExecSQL("select 1");
    EXPECT_EQ(work->GetErrorText(), "");
}

} // namespace
