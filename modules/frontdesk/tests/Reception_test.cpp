// The reception library's entries, main window, rights, clock, host window, menu dispatch and frame
// factory, through libfrontdesk.so loaded by name and called as the shell calls it.

#include "FrontdeskFixture.h"

#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "data/TClientDataSet.h"

#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"
#include "vcl/WindowHandles.h"

#include "textfit/TextFit.h"

namespace {

using frontdesk::testing::FrontdeskTest;

int RightsChecks(const common::testing::ServerProxy& proxy) {
    int n = 0;
    for (const auto& text : proxy.commandTexts)
        if (text.find("V_AA_CLASSES") != std::string::npos && text.find("idobject_p") == std::string::npos) ++n;
    return n;
}

common::Tfr_listKartsCATALOG* CatalogueOf(vcl::TCustomForm& window) {
    auto* area = dynamic_cast<vcl::TWinControl*>(window.FindComponent("RzPlaceFraim"));
    common::Tfr_listKartsCATALOG* found = nullptr;
    for (int i = 0; i < area->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<common::Tfr_listKartsCATALOG*>(area->Components(i))) found = c;
    return found;
}

TEST_F(FrontdeskTest, ExportsTheSixEntries) {
    for (const char* entry :
         {"HideNM_Modul", "CloseNM_Modul", "LoadNM_Modul", "ShowNMApplication", "SeePriceUslug", "AdminPlace"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
}

TEST_F(FrontdeskTest, TheEntryTable) {
    vcl::TDialogScript script;
    Entry<common::THideNM_Modul>("HideNM_Modul")();
    Entry<common::TCloseNM_Modul>("CloseNM_Modul")();
    EXPECT_EQ(WindowCount(), 0);

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    LoadNM("closed");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    LoadNM("reg", 40);
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_EQ(window->Caption(), "Модуль Регистратура");
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(window->Top(), 40);
    EXPECT_EQ(window->Menu(), nullptr);
    EXPECT_EQ(Part<vcl::TMainMenu>("MainMenu1")->Items()->Count(), 0); // this entry builds no menus
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    // the refused call asked too, and so did the search tab for its find server
    EXPECT_EQ(connection.proxy->CountOf("getIDParam"), 3);
    const int checks = RightsChecks(*connection.proxy);
    // the catalogue with its start tab
    auto* catalogue = CatalogueOf(*window);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->RzPageControl1->PageCount(), 1);
    EXPECT_EQ(catalogue->RzPageControl1->Pages(0)->Caption(), "Поиск клиентов и животных");

    LoadNM("reg", 60);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(RightsChecks(*connection.proxy), checks);
    EXPECT_EQ(window->Top(), 40); // not moved: the next maximising uses the offset
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxPosition.Y, 60);

    Entry<common::TCloseNM_Modul>("CloseNM_Modul")();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(FrontdeskTest, TheDockedWindowFillsTheWorkAreaBelowTheBar) {
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1080});
    LoadNM("reg", 40);
    ASSERT_TRUE(Window());
    const auto info = Window()->GetMinMaxInfo();
    EXPECT_EQ(info.ptMaxPosition.X, 0);
    EXPECT_EQ(info.ptMaxPosition.Y, 40);
    EXPECT_EQ(info.ptMaxSize.X, 1920);
    EXPECT_EQ(info.ptMaxSize.Y, 1040);
}

// Under the real fonts the window, docked on the screen the pictures are taken on, shows its captions whole.
TEST_F(FrontdeskTest, TheWindowShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
    LoadNM("reg", 40);
    ASSERT_TRUE(Window());
    const auto report = textfit::CutCaptions(*Window());
    EXPECT_EQ(textfit::Describe(report.cut), "");
}

TEST_F(FrontdeskTest, AnExceptionDoesNotCrossTheEntry) {
    connection.proxy->refused = {"as_getrecords", "makeprovider", "makeproviderr", "makepr", "as_execute",
                                 "getidparam"};
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    script.Answer("Ошибка -> ", vcl::mrOk);
    EXPECT_NO_THROW(LoadNM("reg"));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
}

TEST_F(FrontdeskTest, ShowNMApplicationBuildsTheHiddenMenusAndAdminPlaceItsOwnWindow) {
    const auto l = common::ToEntryText("reg"), p = common::ToEntryText("pw");
    Entry<common::TShowNMApplication>("ShowNMApplication")(kShellHandle, &connection, l.c_str(), p.c_str());
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_EQ(window->Menu(), nullptr); // the rights menus are built but not the window's bar
    EXPECT_GT(Part<vcl::TMainMenu>("MainMenu1")->Items()->Count(), 0);
    ASSERT_TRUE(CatalogueOf(*window));

    vcl::TDialogScript script;
    int shown = 0;
    script.OnModal("Tfrm_Reseption", [&](vcl::TCustomForm& form) {
        ++shown;
        EXPECT_NE(&form, window);
        EXPECT_TRUE(CatalogueOf(form));
        form.SetModalResult(vcl::mrOk);
    });
    Entry<common::TAdminPlace>("AdminPlace")(common::AppHandle(0x99), &connection, l.c_str(), p.c_str());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_EQ(script.Problems(), "");
}

// Each guarded control, granted and refused.
TEST_F(FrontdeskTest, GuardedControlsAskTheirRight) {
    LoadNM("reg");
    const struct {
        const char* control;
        const char* right;
    } guarded[] = {
        {"RzToolButton2", "{34E686F9-0390-4122-A705-FCA629C8DBCB}"},
        {"RzToolButton4", "{D9828701-1E47-4449-9C63-06C7BB7ED964}"},
        {"RzToolButton5", "{183C807C-5D46-4091-8341-9D2377C7CB08}"},
        {"RzToolButton3", "{D47A7C57-FA5F-4A50-BD15-8B26C5AB3300}"},
        {"RzGlyphStatus3", "{A1DC1D15-046E-4449-8C06-F36971C2B2FE}"},
        {"RzGlyphStatus2", "{7803E565-01B6-498D-9239-764286C88839}"},
        {"RzGlyphStatus1", "{F72D6E40-F908-46EA-8075-5F03198F46D5}"},
        {"RzGlyphStatus4", "{A6606368-AD43-465E-B8E9-4D6B14F6F4B5}"},
        {"RzGlyphStatus6", "{AE05FBE9-6CF8-4AFA-8106-AD24AFEBBF11}"},
        {"RzGlyphStatus7", "{1664C6DF-8F61-4E57-8BD9-F3CE8C213B14}"},
        {"RzGlyphStatus8", "{C79D319B-7EF1-4655-833E-F5A776E3F2EF}"},
        {"RzToolButton1", "{0155B5FD-22DA-406C-B635-26870337A724}"},
    };
    for (bool granted : {true, false}) {
        for (const auto& g : guarded) {
            SCOPED_TRACE(std::string(g.control) + (granted ? " granted" : " refused"));
            Exec(std::string("update dbo.MKN_MKOBJCL set isenable=") + (granted ? "1" : "0") +
                 " where idmkobject=N'" + g.right + "'");
            vcl::TDialogScript script;
            script.SetAcceptPlainMessages(true);
            if (!granted) script.Answer("Недостаточно прав  для доступа!", vcl::mrOk);
            const std::string before = CardCalls();
            auto* control = Part<vcl::TControl>(g.control);
            ASSERT_TRUE(control);
            control->OnClick(control);
            EXPECT_EQ(script.Problems(), "");
            const bool refusedBox = !script.Texts().empty() && script.Texts()[0] == "Недостаточно прав  для доступа!";
            EXPECT_EQ(refusedBox, !granted);
            if (std::string(g.control) == "RzToolButton1") {
                EXPECT_EQ(CardCalls().find("|XX-XXX-XXXXXX|R001|") != std::string::npos, granted);
            }
        }
    }
}

TEST_F(FrontdeskTest, TheUdsButtonShowsWhenItsFunctionCannotBeRead) {
    Exec("drop function dbo.fn_canSeeUdsTrialButton");
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    LoadNM("reg");
    EXPECT_TRUE(Part<vcl::TControl>("RzToolButton12")->Visible());
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(FrontdeskTest, TheClockShowsTheServersTimeAndBlinksOnAFailure) {
    LoadNM("reg");
    auto* timer = Part<vcl::TTimer>("Timer1");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->Interval(), 30000u);
    auto* pane = Part<vcl::TRzStatusPane>("RzStatusPane1");
    auto* second = Part<vcl::TRzStatusPane>("rzST1");
    timer->OnTimer(timer);
    EXPECT_EQ(pane->Caption().size(), 5u);
    EXPECT_EQ(pane->Caption()[2], ':');
    EXPECT_EQ(second->Caption(), pane->Caption());
    EXPECT_FALSE(pane->Blinking());

    connection.proxy->refused = {"getsystemdt"};
    timer->OnTimer(timer);
    EXPECT_TRUE(pane->Blinking());
    EXPECT_EQ(pane->BlinkColor(), static_cast<vcl::TColor>(255));
    EXPECT_NE(pane->Caption().find("Unknown name"), std::string::npos) << pane->Caption();

    connection.proxy->refused.clear();
    timer->OnTimer(timer); // the next tick tries again
    EXPECT_FALSE(pane->Blinking());
}

TEST_F(FrontdeskTest, TheHostWindowIsRestoredOrRaisedOnEveryActiveFormChange) {
    vcl::TForm host(nullptr);
    host.SetName("frmHost");
    host.Show();
    const auto handle = vcl::HandleOf(host);
    LoadNM("reg", 40, static_cast<int>(handle));
    host.SetWindowState(vcl::wsMinimized);
    vcl::TForm other(nullptr);
    other.Show();
    other.Activate();
    EXPECT_EQ(host.WindowState(), vcl::wsNormal);
    Window()->Activate();
    EXPECT_EQ(vcl::ForegroundWindow(), handle);
}

TEST_F(FrontdeskTest, TheHelpOfF1) {
    struct Help : vcl::THelpService {
        std::vector<std::string> commands;
        void ShowContents(const std::string& f) override { commands.push_back("contents " + f); }
        void ShowTopic(const std::string& f, const std::string& t) override { commands.push_back(f + " " + t); }
    } help;
    vcl::SetHelpService(&help);
    vcl::Application->SetExeName("/opt/corvalt/bin/corvalt");
    LoadNM("reg");
    int key = vcl::VK_F1;
    Window()->OnKeyDown(Window(), key, 0);
    vcl::SetHelpService(nullptr);
    EXPECT_EQ(help.commands, (std::vector<std::string>{"contents /opt/corvalt/bin/cvtad1.hlp",
                                                       "/opt/corvalt/bin/cvtad1.hlp TKvo_AdminModul"}));
}

// ---- the code table

class DispatchTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        const auto l = common::ToEntryText("reg"), p = common::ToEntryText("pw");
        Entry<common::TShowNMApplication>("ShowNMApplication")(kShellHandle, &connection, l.c_str(), p.c_str());
        ASSERT_TRUE(Window());
    }
    void Click(int code) {
        auto* item = new vcl::TMenuItem(nullptr);
        item->SetTag(code);
        std::unique_ptr<vcl::TMenuItem> keep(item);
        // bound the way BindMenuItems binds the rights menus' items
        for (int i = 0; i < Window()->ComponentCount(); ++i)
            if (auto* bound = dynamic_cast<vcl::TMenuItem*>(Window()->Components(i)))
                if (bound->OnClick) {
                    item->OnClick = bound->OnClick;
                    break;
                }
        ASSERT_TRUE(item->OnClick);
        item->Click();
    }
    vcl::TWinControl* Area() { return Part<vcl::TWinControl>("RzPlaceFraim"); }
};

TEST_F(DispatchTest, FactoryCodesEmptyTheAreaAndPlaceTheirFrame) {
    RecordMaker("frontdesk", "Tfr_newblanks");
    RecordMaker("frontdesk", "Tfr_seeRasp");
    Click(502);
    ASSERT_EQ(Area()->ComponentCount(), 1);
    auto* groups = dynamic_cast<vcl::TControl*>(Area()->Components(0));
    EXPECT_EQ(groups->ClassName(), "Tfr_listgroups");
    EXPECT_EQ(groups->Width(), 500);
    EXPECT_EQ(groups->Height(), 285);
    Click(503); // not a frame of this module
    EXPECT_EQ(Area()->ComponentCount(), 0);
    Click(330);
    EXPECT_EQ(made, std::vector<std::string>{"Tfr_seeRasp run=0"});
    Click(333);
    ASSERT_EQ(Area()->ComponentCount(), 1);
    auto* journals = dynamic_cast<common::Tfr_listKartsCATALOG*>(Area()->Components(0));
    ASSERT_TRUE(journals);
    EXPECT_EQ(journals->Menu().Items().Count(), 0); // its menu is not loaded

    vcl::TDialogScript script;
    script.Answer("Выбрать старую форму?", vcl::mrYes);
    script.Answer("Выбрать старую форму?", vcl::mrNo);
    Click(581);
    EXPECT_EQ(Area()->ComponentCount(), 0);
    Click(581);
    EXPECT_EQ(made.back(), "Tfr_newblanks run=0");
    EXPECT_EQ(script.Problems(), "");

    Click(1799);
    Click(1799);
    EXPECT_EQ(Area()->ComponentCount(), 1);
    EXPECT_TRUE(CatalogueOf(*Window()));

    // after the factory emptied the area a catalogue button places a new catalogue first
    Click(502);
    auto* button = Part<vcl::TControl>("RzToolButton10");
    button->OnClick(button);
    auto* catalogue = CatalogueOf(*Window());
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->Caption(), "Мои записи на прием");

    Click(114); // nothing but the re-check
    Exec("update dbo.MKN_MKOBJCL set isenable=0 where idmkobject=N'{C79D319B-7EF1-4655-833E-F5A776E3F2EF}'");
    Click(156);
    EXPECT_FALSE(Part<vcl::TControl>("RzGlyphStatus9")->Visible());
    Click(999);
    EXPECT_FALSE(Window()->Visible());
}

// The older materials catalogue in the reception's build: its "Редактировать" and Enter open the
// reception's editor of the units and prices.
TEST_F(DispatchTest, TheMaterialsCatalogueIsTheReceptionsBuildWithItsUnitsEditor) {
    Click(506);
    ASSERT_EQ(Area()->ComponentCount(), 1);
    auto* materials = dynamic_cast<common::Tfr_MaterialsVariant*>(Area()->Components(0));
    ASSERT_TRUE(materials);
    EXPECT_EQ(materials->Build(), common::TMaterialsVariantBuild::Frontdesk);
    EXPECT_EQ(materials->btnUnits->Caption(), "Редактировать");
    EXPECT_TRUE(materials->List().Active());
    std::string shown;
    materials->ShowDialog = [&](vcl::TForm& window) {
        shown = window.ClassName() + " " + window.Caption();
        return vcl::mrOk;
    };
    materials->btnUnits->Click();
    EXPECT_EQ(shown, "Tfrm_EditEdMatPrice Установка Ед.измерения -> Цена");
}

TEST_F(DispatchTest, OutsideLibrariesAreCalledWithTheirArguments) {
    Install(PRINTKIT_FILE, "printkit");
    Install(FINDER_FILE, "finder");
    Install(JOURNALS_FILE, "journals");
    const struct {
        int code;
        const char* log;
        const char* line;
    } calls[] = {
        {113, "printkit", "PrintServicePrice|1\n"},
        {115, "printkit", "PrintSvodnykReklama|1\n"},
        {116, "printkit", "PrintSvodnykCallOperators|1\n"},
        {117, "printkit", "PrintFuturesCallsAndVisits|1\n"},
        {118, "printkit", "PrintUniversalDOC|100520|0|1|1\n"},
        {150, "printkit", "SEE_AMBULATOR_JURNAL|reg|pw|1\n"},
        {151, "printkit", "SEE_VACTIN_JURNAL|1\n"},
        {152, "printkit", "SEE_DOCTIME_JURNAL|1\n"},
        {153, "printkit", "SEE_RASPIS_OF_NAPRAVLEN|reg|pw|XXX|XXX|1|1\n"},
        {154, "printkit", "SEE_VACTIN_REESTR|1\n"},
        {157, "printkit", "SEE_KURATORS|reg|pw|1\n"},
        {161, "printkit", "PrintPOSTCARDS|1\n"},
        {320, "printkit", "SEE_DIAGNOSTIC_JURNAL|1\n"},
        {507, "printkit", "EditReports|1\n"},
        {310, "journals", "LoadRaspisPriem|1|reg|pw\n"},
        {777, "finder", "GET_SEACH_SQLCODE|reg|pw|R003|1\n"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.code);
        const std::string before = Log(c.log);
        vcl::TDialogScript script;
        Click(c.code);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_TRUE(script.Texts().empty());
        EXPECT_EQ(Log(c.log).substr(before.size()), c.line);
    }
    // failures: the texts of each library
    std::ofstream(os::DataRoot() / "printkit.raise") << "1";
    {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        Click(161);
        EXPECT_EQ(script.Texts(), std::vector<std::string>{"Ошибка при выполнении : printkit: the report failed"});
    }
    std::filesystem::remove(modules / os::LibraryFileName("finder"));
    std::filesystem::remove(modules / os::LibraryFileName("journals"));
    for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{
             {777, "Библиотек finder.dll отсутствует!"},
             {310, "Библиотека journals.dll не найдена!."},
             {578, "Библиотека exchanger.dll отсутствует!"},
             {592, "Библиотека formsmith.dll отсутствует!"}}) {
        vcl::TDialogScript script;
        script.Answer(text, vcl::mrOk);
        Click(code);
        EXPECT_EQ(script.Problems(), "") << code;
    }
}

} // namespace
