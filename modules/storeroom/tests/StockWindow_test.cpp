// The stock window's codes, its maximised size, its clock and its help, through libstoreroom.so.

#include "StoreroomFixture.h"

#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::testing::StoreroomTest;

std::vector<std::string> Held(vcl::TCustomForm& window) {
    std::vector<std::string> out;
    auto* place = dynamic_cast<vcl::TWinControl*>(window.FindComponent("RzPlaceFraim"));
    for (int i = 0; i < place->ControlCount(); ++i) out.push_back(place->Controls(i)->ClassName());
    return out;
}

class StockWindowTest : public StoreroomTest {
protected:
    // Runs the general modal window, handing it to `body` while it is shown.
    void InWindow(const std::function<void(vcl::TCustomForm&)>& body, const char* entry = "SeeScladMain") {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        bool shown = false;
        script.OnModal("Tfrm_stock", [&](vcl::TCustomForm& window) {
            shown = true;
            body(window);
            window.SetModalResult(vcl::mrOk);
        });
        Modal(entry, "admin");
        EXPECT_TRUE(shown);
    }
    void Click(vcl::TCustomForm& window, int code) {
        auto* item = MenuItemOf(window, code);
        ASSERT_TRUE(item) << code;
        item->Click();
    }
};

// Every code opens its screen in the container (the one before freed) or runs its print; the work
// area's screens come from their makers.
TEST_F(StockWindowTest, EveryCodeOpensItsScreenOrRunsItsPrint) {
    RecordMaker(storeroom::kStockFamily, "Tfrm_ScladWork_Sayavki");
    RecordMaker(storeroom::kStockFamily, "Tfrm_ScladWork_Listrestov");
    Install(PRINTKIT_FILE, "printkit");
    const struct {
        int code;
        std::vector<std::string> held;
        const char* title;
    } codes[] = {
        {301, {"Tfr_TCONT"}, "Документы складов"},
        {303, {"TPanel"}, "Заявки"}, // after 301: the tree is freed first
        {304, {"TPanel"}, "Остатки на складах"},
        {321, {"Tfrm_liststocks"}, "Склады"},
        {322, {"Tfrm_edism"}, "Единицы измерения"},
        {323, {"Tfrm_materials"}, "Справочник материалов"},
        {324, {"Tfrm_sprav"}, "Поставщики"},
        {325, {"Tfrm_sprav"}, "Причины списания"},
        {302, {"Tfrm_sprav"}, "Причины списания"}, // prints leave the container and the title
        {331, {"Tfrm_sprav"}, "Причины списания"},
    };
    InWindow([&](vcl::TCustomForm& window) {
        auto* title = dynamic_cast<vcl::TRzLabel*>(window.FindComponent("RzSectionTitle"));
        for (const auto& c : codes) {
            SCOPED_TRACE(c.code);
            Click(window, c.code);
            EXPECT_EQ(Held(window), c.held);
            EXPECT_EQ(title->Caption(), c.title);
        }
    });
    EXPECT_EQ(made, (std::vector<std::string>{"Tfrm_ScladWork_Sayavki doctor=42 login=admin",
                                              "Tfrm_ScladWork_Listrestov doctor=42 login=admin"}));
    EXPECT_EQ(Log("printkit"), "SEE_STOK_JURNAL|1\nPrintDocumsOnSclad|4|1\n");
}

// The prints' failures: a failing journal and a failing report are shown with their own words; without
// the library the journal does nothing and the report raises.
TEST_F(StockWindowTest, ThePrintsReportTheirFailures) {
    InWindow([&](vcl::TCustomForm& window) {
        vcl::TDialogScript script;
        Click(window, 302);
        EXPECT_THROW(Click(window, 331), rtl::Exception);
        Install(PRINTKIT_FILE, "printkit");
        RaiseNext("printkit");
        script.Answer("Исключение: printkit: the report failed", vcl::mrOk);
        Click(window, 302);
        RaiseNext("printkit");
        script.Answer("Exception error: printkit: the report failed", vcl::mrOk);
        Click(window, 331);
        EXPECT_EQ(script.Problems(), "");
    });
}

// In the private mode the settings codes open nothing; code 999 closes the window.
TEST_F(StockWindowTest, ThePrivateModeOpensNoSettingsAnd999Closes) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    bool closed = false;
    script.OnModal("Tfrm_stock", [&](vcl::TCustomForm& window) {
        for (int code : {321, 322, 323, 324, 325}) {
            MenuItemOf(window, code)->Click();
            EXPECT_EQ(Held(window), std::vector<std::string>{}) << code;
        }
        MenuItemOf(window, 999)->Click();
        closed = window.ModalResult() != vcl::mrNone;
    });
    Modal("SeeScladSelf", "admin");
    EXPECT_TRUE(closed);
    EXPECT_EQ(script.Problems(), "");
}

// Maximised, the window keeps below the shell's bar: from y 51 to the bottom of the work area.
TEST_F(StockWindowTest, TheMaximisedWindowKeepsBelowTheBar) {
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
    InWindow([&](vcl::TCustomForm& window) {
        const auto info = window.GetMinMaxInfo();
        EXPECT_EQ(info.ptMaxPosition.X, 0);
        EXPECT_EQ(info.ptMaxPosition.Y, 51);
        EXPECT_EQ(info.ptMaxSize.X, 1920);
        EXPECT_EQ(info.ptMaxSize.Y, 1040 - 51);
    });
}

// The clock shows the stock server's time; a failing server leaves it as it was. F1 opens the help.
TEST_F(StockWindowTest, TheClockShowsTheServersTimeAndF1TheHelp) {
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    auto* pane = dynamic_cast<vcl::TRzStatusPane*>(window->FindComponent("RzClockPane"));
    auto* timer = dynamic_cast<vcl::TTimer*>(window->FindComponent("Timer1"));
    ASSERT_TRUE(pane && timer);
    EXPECT_EQ(timer->Interval(), 10000u);
    timer->OnTimer(timer);
    const std::string shown = pane->Caption();
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2], ':');
    stockHost->Stop(); // the server is gone: the pane keeps its time
    pane->SetCaption("12:34");
    timer->OnTimer(timer);
    EXPECT_EQ(pane->Caption(), "12:34");

    int key = vcl::VK_F1;
    window->OnKeyUp(window, key, {});
    ASSERT_EQ(help.commands.size(), 2u);
    EXPECT_EQ(help.commands[0].rfind("contents ", 0), 0u);
    EXPECT_NE(help.commands[0].find("mkhstock.hlp"), std::string::npos);
    EXPECT_EQ(help.commands[1].substr(help.commands[1].size() - 10), " StockWork");
}

// The resident window's catalogue lists the rows of module 3 and opens the stock's pages by run code.
TEST_F(StockWindowTest, TheCatalogueOpensTheStocksPages) {
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    common::Tfr_listKartsCATALOG* catalogue = nullptr;
    auto* panel = dynamic_cast<vcl::TWinControl*>(window->FindComponent("RzCatalogPanel"));
    for (int i = 0; i < panel->ControlCount(); ++i)
        if (panel->Controls(i)->ClassName() == "Tfr_listKartsCATALOG")
            catalogue = static_cast<common::Tfr_listKartsCATALOG*>(panel->Controls(i));
    ASSERT_TRUE(catalogue);
    std::vector<std::string> rows;
    for (auto* n = catalogue->Menu().Items().GetFirstNode(); n; n = n->GetNext()) rows.push_back(n->Text());
    EXPECT_EQ(rows, (std::vector<std::string>{"Документы складов", "Рабочее место склада", "Единицы измерения",
                                              "Справочник материалов", "Поставщики", "Причины списания",
                                              "Структура складов"}));
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    catalogue->OpenRunCode(301, 301);
    catalogue->OpenRunCode(321, 321);
    catalogue->OpenRunCode(322, 322); // the work area's units page
    ASSERT_TRUE(catalogue->FrameOfRunCode(301));
    EXPECT_EQ(catalogue->FrameOfRunCode(301)->ClassName(), "Tfr_TCONT");
    ASSERT_TRUE(catalogue->FrameOfRunCode(321));
    EXPECT_EQ(catalogue->FrameOfRunCode(321)->ClassName(), "Tfrm_liststocks");
    ASSERT_TRUE(catalogue->FrameOfRunCode(322));
    EXPECT_EQ(catalogue->FrameOfRunCode(322)->ClassName(), "Tfrm_ScladWork");
    EXPECT_EQ(catalogue->RzPageControl1->PageCount(), 3);
}

} // namespace
