// The stock library's entries, main window and code dispatcher, through libstoreroom.so loaded by name and
// called as the shell calls it, with the stock server a second session of the server on loopback.

#include "StoreroomFixture.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/entry/StoreroomState.h"

#include "common/reception/Tfr_listKartsCATALOG.h"

#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::testing::StoreroomTest;

int RightsChecks(const common::testing::ServerProxy& proxy) {
    int n = 0;
    for (const auto& text : proxy.commandTexts)
        if (text.find("V_AA_CLASSES") != std::string::npos && text.find("classname='Tfrm_stock'") != std::string::npos)
            ++n;
    return n;
}

vcl::TRzPanel* Container(vcl::TCustomForm& window) {
    return dynamic_cast<vcl::TRzPanel*>(window.FindComponent("RzPlaceFraim"));
}

// The class names of what the window's container holds.
std::vector<std::string> Held(vcl::TCustomForm& window) {
    std::vector<std::string> out;
    vcl::TRzPanel* place = Container(window);
    for (int i = 0; i < place->ControlCount(); ++i) out.push_back(place->Controls(i)->ClassName());
    return out;
}

TEST_F(StoreroomTest, ExportsTheEightEntries) {
    for (const char* entry : {"SeeScladMain", "SeeScladSelf", "ShowNMApplication", "LoadNM_Modul", "HideNM_Modul",
                              "CloseNM_Modul", "LOAD_NAKLAD_SPISANIE", "LOAD_NAKLAD_SPISANIESTOM"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
}

// The resident window: nothing before it; made once with one stock connection and one rights check, its
// later calls only keep the new top; the shell's handle while it lives and the saved one after it.
TEST_F(StoreroomTest, TheResidentWindowIsMadeOnceAndGivesTheHandleBack) {
    Call<common::THideNM_Modul>("HideNM_Modul");
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    LoadNM("admin", 40);
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), "Склад - Общий режим работы ");
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(window->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(window->Top(), 40);
    EXPECT_FALSE(window->Menu());
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_EQ(stockConnections.load(), 1);
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    EXPECT_EQ(dynamic_cast<vcl::TRzGlyphStatus*>(window->FindComponent("RzUserStatus"))->Caption(), "Кладовщик А.А.");
    // the resident layout is the page catalogue of module 3
    auto* catalogue = dynamic_cast<vcl::TControl*>(window->FindComponent("RzCatalogPanel"));
    EXPECT_TRUE(catalogue->Visible());

    Call<common::THideNM_Modul>("HideNM_Modul");
    EXPECT_FALSE(window->Visible());
    LoadNM("closed", 60); // a repeated call checks nobody
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(stockConnections.load(), 1);
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxPosition.Y, 60);

    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
}

// A refused user of a non-modal entry still gets the window, without menus; the modal entries free theirs.
TEST_F(StoreroomTest, ARefusedUserSeesTheBoxAndTheNonModalWindowWithoutMenus) {
    vcl::TDialogScript script;
    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    LoadNM("closed");
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Window()->Visible());
    EXPECT_FALSE(MenuItemOf(*Window(), 301));
    Call<common::TCloseNM_Modul>("CloseNM_Modul");

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    Modal("SeeScladMain", "closed");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    const auto l = common::ToEntryText("closed"), p = common::ToEntryText("pw");
    Call<common::TShowNMApplication>("ShowNMApplication", kShellHandle, &connection, l.c_str(), p.c_str());
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Window()->Visible());
    EXPECT_FALSE(MenuItemOf(*Window(), 301));
    EXPECT_EQ(script.Problems(), "");
}

// The modal entries: the library's own handle returns at once; each makes, runs and frees a window of its
// own in its mode, connected to the stock server, below a bar of 51; the handle is theirs meanwhile.
TEST_F(StoreroomTest, TheModalEntriesRunAWindowOfTheirOwnInTheirMode) {
    vcl::TDialogScript script;
    Modal("SeeScladMain", "admin", savedHandle);
    EXPECT_EQ(stockConnections.load(), 0);
    EXPECT_EQ(script.Shown().size(), 0u);

    const struct {
        const char* entry;
        const char* caption;
        bool general;
    } entries[] = {{"SeeScladMain", "Склад - Общий режим работы ", true},
                   {"SeeScladSelf", "Склад - Частный режим работы ", false}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        const int before = stockConnections.load();
        std::vector<std::string> held;
        common::AppHandle during = 0;
        script.OnModal("Tfrm_stock", [&](vcl::TCustomForm& window) {
            during = vcl::Application->Handle();
            EXPECT_EQ(window.Caption(), e.caption);
            EXPECT_EQ(window.Top(), 51);
            EXPECT_EQ(window.WindowState(), vcl::wsMaximized);
            EXPECT_FALSE(window.Menu());
            EXPECT_TRUE(dynamic_cast<vcl::TControl*>(window.FindComponent("RzGroupLayout"))->Visible());
            ASSERT_TRUE(MenuItemOf(window, 321));
            MenuItemOf(window, 321)->Click(); // the stocks: general mode only
            held = Held(window);
            MenuItemOf(window, 999)->Click();
        });
        Modal(e.entry, "admin");
        EXPECT_EQ(during, kShellHandle);
        EXPECT_EQ(stockConnections.load(), before + 1);
        EXPECT_EQ(held, e.general ? std::vector<std::string>{"Tfrm_liststocks"} : std::vector<std::string>{});
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    }
    EXPECT_EQ(script.Problems(), "");

    // after a modal entry the non-modal one makes a fresh window
    const auto l = common::ToEntryText("admin"), p = common::ToEntryText("pw");
    Call<common::TShowNMApplication>("ShowNMApplication", kShellHandle, &connection, l.c_str(), p.c_str());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Window()->Caption(), "Склад - Общий режим работы ");
}

// The stock server opens at the first attempt, or again after 2000 ms, or at a third attempt; when that
// one fails too the entry ends with its error, the window made for it freed and the handle given back.
TEST_F(StoreroomTest, TheStockServerIsTriedThreeTimes) {
    const struct {
        int failures;
        int attempts;
        long long waited; // ms
        bool window;
    } cases[] = {{0, 1, 0, true}, {1, 2, 2000, true}, {2, 3, 2000, true}, {3, 3, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        stockConnections = 0;
        FailStockConnections(c.failures);
        const auto start = clock.Monotonic();
        LoadNM("admin");
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start).count();
        EXPECT_EQ(stockConnections.load(), c.attempts);
        EXPECT_GE(waited, c.waited);
        EXPECT_LT(waited, c.waited + 1000);
        EXPECT_EQ(WindowCount(), c.window ? 1 : 0);
        if (!c.window) {
            EXPECT_EQ(vcl::Application->Handle(), savedHandle);
            EXPECT_EQ(script.Texts().size(), 1u); // the entry's error
        }
        Call<common::TCloseNM_Modul>("CloseNM_Modul");
        FailStockConnections(0);
    }
}

// The write-off entries open the editor of an expense to clients on their server, on the stock the
// mode, the flag and the kind choose (the chooser when they ask for one; its cancel opens nothing). They
// are called here through the entries' logic linked into the test, whose editor the test can read.
TEST_F(StoreroomTest, TheWriteOffEntriesChooseTheirStock) {
    const struct {
        const char* entry;
        int mode, flag, kind;
        int chooser; // 0 not shown, 1 accepted on the pharmacy, 2 cancelled
        int stock;   // -1: no editor
    } cases[] = {
        {"LOAD_NAKLAD_SPISANIE", 0, 0, 0, 0, 0},     {"LOAD_NAKLAD_SPISANIE", 1, 0, 0, 1, 3},
        {"LOAD_NAKLAD_SPISANIE", 1, 0, 0, 2, -1},    {"LOAD_NAKLAD_SPISANIESTOM", 0, 0, 1, 0, 0},
        {"LOAD_NAKLAD_SPISANIESTOM", 0, 1, 1, 0, 2}, {"LOAD_NAKLAD_SPISANIESTOM", 0, 1, 2, 1, 3},
        {"LOAD_NAKLAD_SPISANIESTOM", 0, 1, 2, 2, -1}, {"LOAD_NAKLAD_SPISANIESTOM", 0, 1, 3, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " mode " + std::to_string(c.mode) + " flag " + std::to_string(c.flag) +
                     " kind " + std::to_string(c.kind));
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        bool chooserShown = false;
        script.OnModal("Tfrm_ListStokov", [&](vcl::TCustomForm& form) {
            chooserShown = true;
            EXPECT_EQ(form.Caption(), "Выбор склада для работы");
            EXPECT_EQ(form.ClientWidth(), 305);
            EXPECT_EQ(form.ClientHeight(), 219);
            if (c.chooser == 2) {
                form.SetModalResult(vcl::mrCancel);
                return;
            }
            auto* tree = dynamic_cast<vcl::TTreeView*>(form.FindComponent("TreeStocks"));
            ASSERT_TRUE(tree);
            vcl::TTreeNode* pharmacy = nullptr;
            for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
                if (n->Text() == "Аптека") pharmacy = n;
            ASSERT_TRUE(pharmacy);
            tree->SetSelected(pharmacy);
            int enter = vcl::VK_RETURN;
            tree->OnKeyDown(tree, enter, {});
        });
        int editorStock = -1;
        std::string tag;
        int cardMode = -1;
        script.OnModal("Tfrm_mkdocum", [&](vcl::TCustomForm& form) {
            auto* editor = dynamic_cast<storeroom::Tfrm_mkdocum*>(&form);
            ASSERT_TRUE(editor);
            editorStock = editor->StockId;
            tag = editor->TagDocument;
            cardMode = editor->IsCardMode;
            EXPECT_EQ(editor->TypeDoc, 2);
            EXPECT_EQ(editor->SubTypeDoc, 5);
            form.SetModalResult(vcl::mrCancel);
        });
        const bool visit = std::string(c.entry) == "LOAD_NAKLAD_SPISANIE";
        if (visit)
            storeroom::LOAD_NAKLAD_SPISANIE(kShellHandle, "ДОК-7", c.mode, &connection);
        else
            storeroom::LOAD_NAKLAD_SPISANIESTOM(kShellHandle, "К-12", 77, 2, c.flag, c.kind, &connection);
        EXPECT_EQ(chooserShown, c.chooser != 0);
        EXPECT_EQ(editorStock, c.stock);
        if (c.stock >= 0) {
            EXPECT_EQ(tag, visit ? "ДОК-7" : "77");
            EXPECT_EQ(cardMode, visit ? 0 : 1);
        }
        EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    }
}

// The chooser accepts a clinic node as "no stock".
TEST_F(StoreroomTest, TheStockChooserGivesNoStockForAClinic) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    script.OnModal("Tfrm_ListStokov", [&](vcl::TCustomForm& form) {
        auto* tree = dynamic_cast<vcl::TTreeView*>(form.FindComponent("TreeStocks"));
        ASSERT_TRUE(tree && tree->Items().GetFirstNode());
        tree->SetSelected(tree->Items().GetFirstNode());
        tree->OnDblClick(tree);
    });
    int stock = -1;
    script.OnModal("Tfrm_mkdocum", [&](vcl::TCustomForm& form) {
        stock = dynamic_cast<storeroom::Tfrm_mkdocum&>(form).StockId;
        form.SetModalResult(vcl::mrCancel);
    });
    storeroom::LOAD_NAKLAD_SPISANIE(kShellHandle, "ДОК-8", 1, &connection);
    EXPECT_EQ(stock, 0);
}

} // namespace
