// The designer library's entries, main window and menu dispatch, through libformsmith.so loaded by name
// and called as the shell calls it.

#include "FormsmithFixture.h"

#include "common/foundation/LeftMenu.h"
#include "common/frames/Tfr_UniversalMenuModul.h"

#include "vcl/ComCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace {

using formsmith::testing::LibraryTest;

int RightsChecks(const common::testing::ServerProxy& proxy) {
    int n = 0;
    for (const auto& text : proxy.commandTexts)
        if (text.find("V_AA_CLASSES") != std::string::npos && text.find("Tfr_neweditor") != std::string::npos) ++n;
    return n;
}

// The module menu frame of the window (found by class among the window's components).
common::Tfr_UniversalMenuModul* MenuOf(vcl::TComponent& window) {
    for (int i = 0; i < window.ComponentCount(); ++i) {
        if (auto* m = dynamic_cast<common::Tfr_UniversalMenuModul*>(window.Components(i))) return m;
        if (auto* found = MenuOf(*window.Components(i))) return found;
    }
    return nullptr;
}

TEST_F(LibraryTest, ExportsTheFourEntries) {
    for (const char* entry : {"EditorSee", "LoadNM_Modul", "HideNM_Modul", "CloseNM_Modul"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
}

// The resident window: nothing before it, one window and one check for many calls (also after a refusal,
// which keeps the window with an empty menu), the three integers refreshed, the shell's handle while it
// lives and the module's again after it.
TEST_F(LibraryTest, TheResidentWindow) {
    vcl::TDialogScript script;
    Call<common::THideNM_Modul>("HideNM_Modul");
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);

    LoadNM("admin", 40);
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), "Модуль Редактор Форм");
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(window->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(window->Top(), 40);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    auto* menu = MenuOf(*window);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->ModuleNumber, 12);
    EXPECT_EQ(menu->Menu().Items().Count(), 7); // the seven rows of module 12

    Call<common::THideNM_Modul>("HideNM_Modul");
    EXPECT_FALSE(window->Visible());
    LoadNM("closed", 80); // a repeated call checks nobody
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    vcl::Screen->SetSize(1280, 1024, {0, 0, 1280, 1000});
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxPosition.Y, 80);
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxSize.Y, 1000 - 80);
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxSize.X, 1280);

    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    LoadNM("closed");
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(Window()->Visible());
    EXPECT_EQ(MenuOf(*Window())->Menu().Items().Count(), 0);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(LibraryTest, EditorSeeRunsTheDesignerModallyAndFreesIt) {
    vcl::TDialogScript script;
    int shown = 0;
    common::AppHandle during = 0;
    script.OnModal("Tfr_neweditor", [&](vcl::TCustomForm& form) {
        ++shown;
        during = vcl::Application->Handle();
        EXPECT_EQ(form.WindowState(), vcl::wsMaximized);
        EXPECT_FALSE(form.Menu());
        EXPECT_EQ(MenuOf(form)->Menu().Items().Count(), 7);
        form.SetModalResult(vcl::mrOk);
    });
    EditorSee("admin", 0x77);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(during, 0x77);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    EditorSee("closed", 0x78);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(LibraryTest, F1OpensTheHelpAndTheClockIgnoresErrors) {
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    int key = vcl::VK_F1;
    window->KeyUp(key, 0);
    ASSERT_EQ(help.commands.size(), 2u);
    EXPECT_NE(help.commands[0].find("contents "), std::string::npos);
    EXPECT_NE(help.commands[0].find("mkmrasp.hlp"), std::string::npos);
    EXPECT_NE(help.commands[1].find("mkmrasp.hlp raspismain"), std::string::npos);

    auto* timer = vcl::FindAs<vcl::TTimer>(*window, "Timer1");
    EXPECT_EQ(timer->Interval(), 1000);
    connection.proxy->calls.clear();
    timer->OnTimer(timer);
    EXPECT_EQ(connection.proxy->CountOf("GetSystemDT"), 1);
    connection.proxy->refused.insert("getsystemdt");
    timer->OnTimer(timer); // the refusal goes nowhere
}

// Menu dispatch by run code: the catalogue of kinds for 121001, the template documents for 121002, the
// questionnaires for 121003, the laboratory worksheets, e-mail templates, mandatory-field objects and
// direction types for 121004–121007, an empty page for any other code; a chosen item again activates its
// page.
TEST_F(LibraryTest, MenuDispatchByRunCode) {
    LoadNM("admin");
    // the library's own classes are not the test's: the frame is reached through its base
    auto* base = MenuOf(*Window());
    ASSERT_TRUE(base);
    struct Case {
        int code;
        const char* frameClass; // the class of the page's content, "" for an empty page
    } cases[] = {{121001, "Tfr_listgroups"}, {121002, "Tfr_ListShablDocuments"}, {121003, "Tfr_listAnkets"}, {121004, "Tmk_WorkSheets"}, {121005, "Tmk_ListEmailShablones"},
                   {121006, "Tmk_CfgObjects"}, {121007, "Tmk_typeDirections"}, {0, ""}, {555, ""}};
    int number = 100;
    for (const auto& c : cases) {
        base->RunMenuItem(++number, c.code, 0);
        auto* page = base->RzPageControl1->ActivePage();
        ASSERT_TRUE(page) << c.code;
        EXPECT_EQ(page->Tag(), number);
        const std::string content = page->ControlCount() ? page->Controls(0)->ClassName() : "";
        EXPECT_EQ(content, c.frameClass) << c.code;
    }
    const int pages = base->RzPageControl1->PageCount();
    base->RunMenuItem(101, 121001, 0);
    EXPECT_EQ(base->RzPageControl1->PageCount(), pages);
    EXPECT_EQ(base->RzPageControl1->ActivePage()->Tag(), 101);
}

TEST_F(LibraryTest, TheWindowFitsItsTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    MenuOf(*window)->RunMenuItem(1, 121001, 0);
    const auto report = textfit::CutCaptions(*window);
    EXPECT_EQ(textfit::Describe(report.cut), "");
    EXPECT_EQ(textfit::Describe(report.blank), "");
}

} // namespace
