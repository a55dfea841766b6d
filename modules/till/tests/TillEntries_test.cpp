// The cash register library's entries, main window and catalogue, through libtill.so loaded by name and
// called as the shell calls it; the window's own checks on the linked class.

#include "TillFixture.h"

#include "modules/till/entry/Tfr_kassa.h"
#include "modules/till/entry/TillState.h"

#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "os/TRegistry.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace {

using till::testing::TillTest;

// Starts each test with the library loaded and no window open. The helpers reach the library's
// window from outside, through the shared screen's form list and through component names, since
// the entries hand back no object.
class TillEntriesTest : public TillTest {
protected:
    // The base set-up goes first because it records savedHandle, the application handle the tests
    // expect back once the window is closed or refused.
    void SetUp() override {
        TillTest::SetUp();
        LoadLibrary();
    }
    // The catalogue on the module's window.
    static common::Tfr_listKartsCATALOG* Catalogue() {
        // Each step of the look-up can end in nullptr, so a test can assert on the result before
        // it uses the catalogue.
        auto* window = Window();
        if (!window) return nullptr;
        auto* place = dynamic_cast<vcl::TWinControl*>(window->FindComponent("rzPlaceFrame"));
        if (!place) return nullptr;
        return Child<common::Tfr_listKartsCATALOG>(*place);
    }
    // Returns the first node with that caption, or nullptr. Cabinet nodes are in the same list as
    // page nodes, so captions used here have to be distinct.
    static vcl::TTreeNode* Node(common::Tfr_listKartsCATALOG& c, const std::string& caption) {
        auto& items = c.Menu().Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text() == caption) return items.Item(i);
        return nullptr;
    }
    // Imitates a user's click: the selection is set first, then the handler is called by hand. A
    // missing node fails the assertion, which leaves this helper but not the calling test.
    static void Choose(common::Tfr_listKartsCATALOG& c, vcl::TTreeNode* node) {
        ASSERT_TRUE(node);
        c.Menu().SetSelected(node);
        c.Menu().OnClick(&c.Menu());
    }
    // Gives the class name of the first control on the active tab. An empty tab gives an empty
    // string, which is what the table of pages expects for a run code without a page.
    static std::string PageClass(common::Tfr_listKartsCATALOG& c) {
        auto* page = c.RzPageControl1->ActivePage();
        if (!page || page->ControlCount() == 0) return "";
        return page->Controls(0)->ClassName();
    }
};

TEST_F(TillEntriesTest, ExportsTheSixEntries) {
    // EXPECT rather than ASSERT lets the loop go on, so one run names every missing entry.
    for (const char* entry :
         {"HideNM_Modul", "CloseNM_Modul", "LoadNM_Modul", "ShowNMApplication", "SeePriceUslug", "AdminPlace"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
}

// The life of the docked window: nothing before it, refused, locked and mismatched users keep no window,
// one window for many calls, the handle the shell's while it lives and the module's again after it.
TEST_F(TillEntriesTest, TheEntryTable) {
    // Both entries are called before a window exists: they must do nothing and must not create
    // one.
    Call<common::THideNM_Modul>("HideNM_Modul");
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);

    const struct {
        const char* login;
        const char* password;
        const char* box;
    } refused[] = {
        {"closed", "pw", "Доступ для пользователя closed закрыт !"},
        {"locked", "pw", "У вас нет права! Доступ закрыт!"},
        {"admin", "wrong", "Доступ для пользователя admin закрыт !"}, // the rights check knows the password
    };
    // Texts are cleared for each user and All() ends each text with a line break, so the
    // comparison demands exactly one box, with nothing before or after it.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.login + std::string("/") + r.password);
        dialogs.texts.clear();
        LoadNM(r.login, 40, r.password);
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_EQ(vcl::Application->Handle(), savedHandle);
        EXPECT_EQ(dialogs.All(), r.box + std::string("\n"));
    }

    dialogs.texts.clear();
    // From here the password is the helper's default "pw", the same admin that "wrong" kept out
    // above.
    LoadNM("admin", 40);
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), "Модуль КАССА");
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(window->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(window->Top(), 40);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_TRUE(window->Menu());
    ASSERT_TRUE(Catalogue());
    EXPECT_EQ(Catalogue()->Menu().Items().Count(), 5); // the pages of module 10
    EXPECT_EQ(dialogs.All(), "");

    // Hiding keeps the form, so the next load has to show the same object again; the pointer
    // comparison below proves that it was not rebuilt.
    Call<common::THideNM_Modul>("HideNM_Modul");
    EXPECT_FALSE(window->Visible());
    LoadNM("admin", 60);
    LoadNM("closed", 60); // a repeated call checks nobody
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->Visible());
    // The window was made with a top of 40; the repeated calls passed 60, and the maximised
    // position has to follow the new value.
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxPosition.Y, 60);

    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    // ShowNMApplication makes the window without the lock check and restores a minimised one
    ShowNM("locked");
    ASSERT_EQ(WindowCount(), 1);
    // Minimised by hand so that the second call has something to restore. It comes back as
    // wsNormal, not as maximised.
    Window()->SetWindowState(vcl::wsMinimized);
    ShowNM("locked");
    EXPECT_EQ(Window()->WindowState(), vcl::wsNormal);
    EXPECT_EQ(WindowCount(), 1);
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    dialogs.texts.clear();
    // Skipping the lock check does not skip the rights check: the user without rights still gets
    // the box and no window.
    ShowNM("closed");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(dialogs.All(), "Доступ для пользователя closed закрыт !\n");
}

TEST_F(TillEntriesTest, AnExceptionEndsTheEntryWithoutCrossingItAndGivesTheHandleBack) {
    // With these server calls refused the load fails part way. The entry must swallow the
    // exception, drop the window and restore the handle by itself.
    connection.proxy->refused = {"as_getrecords", "makeprovider", "makeproviderr", "makepr", "as_execute"};
    EXPECT_NO_THROW(LoadNM("admin"));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    // The second load shows that the failed one left nothing behind that blocks a new window.
    connection.proxy->refused.clear();
    LoadNM("admin");
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(TillEntriesTest, AdminPlaceAndThePriceLookUpRunModallyAndGiveTheirHandleBack) {
    LoadNM("admin");
    // With the docked window alive the handle in force is kShellHandle, so that value, not
    // savedHandle, is what the modal entries below must restore.
    auto* docked = Window();
    common::AppHandle during = 0;
    vcl::TCustomForm* modal = nullptr;
    // The handler runs inside the AdminPlace call, while the form is modal, so it sees the handle
    // in force at that moment. The form's address is kept for comparison and is not used to reach
    // the form afterwards.
    dialogs.forms["fr_kassa"] = [&](vcl::TCustomForm& form) {
        during = vcl::Application->Handle();
        modal = &form;
        EXPECT_TRUE(form.Menu());
        EXPECT_EQ(form.WindowState(), vcl::wsMaximized);
        form.SetModalResult(vcl::mrOk);
    };
    // The converted texts are named variables so that the pointers from c_str() stay valid for the
    // whole call.
    const auto l = common::ToEntryText("admin"), p = common::ToEntryText("pw");
    Call<common::TAdminPlace>("AdminPlace", common::AppHandle(0x77), &connection, l.c_str(), p.c_str());
    EXPECT_EQ(during, 0x77);
    EXPECT_NE(modal, docked);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_EQ(WindowCount(), 1);

    // a refused user sees the box and no modal window
    dialogs.formsShown.clear();
    const auto c = common::ToEntryText("closed");
    Call<common::TAdminPlace>("AdminPlace", common::AppHandle(0x78), &connection, c.c_str(), p.c_str());
    EXPECT_TRUE(dialogs.formsShown.empty());
    EXPECT_EQ(dialogs.Count("Доступ для пользователя closed закрыт !"), 1);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);

    // the price look-up: no user, the prices loaded
    std::string shown;
    dialogs.forms.clear();
    dialogs.formsShown.clear();
    common::AppHandle priceHandle = 0;
    // With no handler left by name, anyForm looks at the form and the dialog service then cancels
    // it, which ends the modal call. The class names gathered are those of the form's direct
    // components.
    dialogs.anyForm = [&](vcl::TCustomForm& form) {
        priceHandle = vcl::Application->Handle();
        for (int i = 0; i < form.ComponentCount(); ++i) shown += form.Components(i)->ClassName() + " ";
    };
    Call<common::TSeePriceUslug>("SeePriceUslug", common::AppHandle(0x79), &connection);
    EXPECT_EQ(priceHandle, 0x79);
    EXPECT_NE(shown.find("Tfr_seachUSMAT"), std::string::npos) << shown;
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
}

TEST_F(TillEntriesTest, TheDockedWindowFillsTheWorkAreaBelowTheBarAndF1ShowsTheHelp) {
    // The work area is the whole screen here, so the expected height is 1080 less the bar's 40,
    // that is 1040.
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1080});
    // The help file is expected in the folder of this executable, so the path is fixed before the
    // keys are pressed.
    vcl::Application->SetExeName("/opt/corvalt/bin/corvalt");
    LoadNM("admin", 40);
    ASSERT_TRUE(Window());
    const auto info = Window()->GetMinMaxInfo();
    EXPECT_EQ(info.ptMaxPosition.X, 0);
    EXPECT_EQ(info.ptMaxPosition.Y, 40);
    EXPECT_EQ(info.ptMaxSize.X, 1920);
    EXPECT_EQ(info.ptMaxSize.Y, 1040);
    // F1 asks for the contents and F2 for a topic of the same file. The recorder keeps the
    // commands in order, so one comparison checks both.
    int key = vcl::VK_F1;
    Window()->OnKeyUp(Window(), key, 0);
    key = vcl::VK_F2;
    Window()->OnKeyUp(Window(), key, 0);
    EXPECT_EQ(help.commands, (std::vector<std::string>{"contents /opt/corvalt/bin/cvtad1.hlp",
                                                       "topic /opt/corvalt/bin/cvtad1.hlp TKvo_AdminModul"}));
    // The screen object is shared by the whole process, so a work area 1040 high is set for
    // whatever runs next.
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
}

// The user's row: login and password are the query's parameters (a quote in them is data), no row is
// locked, a row's Lock says the rest.
TEST_F(TillEntriesTest, TheLockCheckReadsTheUsersRow) {
    // The doubled quotes are SQL escapes: the stored login is o'neil and the password p'w, as the
    // cases below pass them.
    Exec("insert into dbo.mkuser (mklog, avlog, mkpas, IDDOCTOR, NameDoc, Lock, HaveDopusk) values "
         "(N'o''neil', N'o''neil', N'p''w', 45, N'О''Нил', 0, 1)");
    // No matching row means locked with doctor 0, while a row that is locked still gives its
    // doctor, 44. The last case would match rows if its text were pasted into the query; as
    // parameters it matches nobody.
    const struct {
        const char* login;
        const char* password;
        bool locked;
        int doctor;
    } cases[] = {
        {"admin", "pw", false, 42}, {"locked", "pw", true, 44}, {"admin", "wrong", true, 0},
        {"nobody", "pw", true, 0},  {"o'neil", "p'w", false, 45}, {"admin' or '1'='1", "x' or '1'='1", true, 0},
    };
    // A new window for each case keeps the doctor found for one user from showing up in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        till::Tfr_kassa window(nullptr);
        window.SetServer(&connection);
        window.Login = c.login;
        window.Password = c.password;
        work->Errors().Clear();
        EXPECT_EQ(window.CheckUserLock(), c.locked);
        EXPECT_EQ(window.DoctorId, c.doctor);
    }
    // Besides its answer the check fills in the user's fields. The fixture gives admin ID 1 in
    // repl_mkuser and HaveDopusk 1 in mkuser.
    till::Tfr_kassa window(nullptr);
    window.SetServer(&connection);
    window.Login = "admin";
    window.Password = "pw";
    window.CheckUserLock();
    EXPECT_EQ(window.UserName, "Админ А.А.");
    EXPECT_EQ(window.UserId, 1);
    EXPECT_TRUE(window.Admission);
}

// Coded menu items run the menu handler, which keeps the user as the module's current one; uncoded ones
// lose their click.
TEST_F(TillEntriesTest, TheMenuHandlersKeepTheCurrentUser) {
    till::Tfr_kassa window(nullptr);
    window.SetServer(&connection);
    window.Login = "admin";
    window.Password = "pw";
    auto* coded = new vcl::TMenuItem(&window);
    // A nonzero tag is what makes an item coded; the other item keeps its default tag.
    coded->SetTag(7);
    auto* plain = new vcl::TMenuItem(&window);
    bool plainClicked = false;
    // Set before the binding, so that the test can see the click being taken away.
    plain->OnClick = [&](vcl::TObject*) { plainClicked = true; };
    window.MainMenu1->Items()->Add(coded);
    window.MainMenu1->Items()->Add(plain);
    window.BindMenuHandlers();
    // The module's state is shared, so it is emptied first; what is read below can then come only
    // from the clicks.
    till::Till() = {};
    coded->Click();
    plain->Click();
    EXPECT_FALSE(plainClicked);
    EXPECT_EQ(till::Till().Login, "admin");
    EXPECT_EQ(till::Till().Password, "pw");
    EXPECT_EQ(till::Till().GroupId, 1); // the group of the login (GetUserGroup)
}

// The catalogue of module 10: a page per run code, one tab per node, the clinic's cabinets under a node
// that has them, a cabinet opening nothing, a run code without a page an empty tab.
TEST_F(TillEntriesTest, TheCatalogueOpensTheModulesPages) {
    // Turns on cabinets for one run code, the one whose node, "Сессии ККМ", is expected to have
    // children below.
    Exec("update dbo.mkrt_rg_menu_left set is_havecabs=1 where idmodul=10 and idrun=1100103");
    // The first row belongs to module 10 but has no page for its run code; the second has a known
    // run code but belongs to module 11, so it must not appear in the tree.
    Exec("insert into dbo.mkrt_rg_menu_left (idmenu, nmenu, idpos, is_havecabs, idrun, idmodul, idconf, idtable) "
         "values (newid(), N'Без страницы', 9, 0, 1100199, 10, 1, NULL), "
         "(newid(), N'Другой модуль', 1, 0, 1100101, 11, 1, NULL)");
    const std::string c = std::string("'") + kClinic + "'";
    // The cabinets go in as 2, then 1, and are expected the other way round, so insertion order
    // cannot pass. The third shares the clinic's global id but has Clinik 2, and must be left out.
    Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
         "(newid(), 2, N'Хирургия', 1, " + c + "), (newid(), 1, N'Терапия', 1, " + c + "), "
         "(newid(), 9, N'Чужой', 2, " + c + ")");
    SetMainInt("IDF", 1);
    LoadNM("admin");
    auto* catalogue = Catalogue();
    ASSERT_TRUE(catalogue);
    auto& items = catalogue->Menu().Items();
    std::vector<std::string> top;
    // The list holds child nodes too, so cabinets are filtered out by their parent.
    for (int i = 0; i < items.Count(); ++i)
        if (!items.Item(i)->Parent()) top.push_back(items.Item(i)->Text());
    EXPECT_EQ(top, (std::vector<std::string>{"Кассовые аппараты", "История чеков", "Сессии ККМ", "Настройки ККМ",
                                              "Модели ККМ", "Без страницы"}));
    auto* sessions = Node(*catalogue, "Сессии ККМ");
    ASSERT_EQ(sessions->Count(), 2);
    EXPECT_EQ(sessions->Item(0)->Text(), "Терапия");
    EXPECT_EQ(sessions->Item(1)->Text(), "Хирургия");

    const struct {
        const char* node;
        const char* page;
    } pages[] = {{"Кассовые аппараты", "Tfr_ListKKMs"}, {"История чеков", "Tfr_HistoryOper"},
                 {"Сессии ККМ", "Tfr_OptionKassa"},     {"Настройки ККМ", "Tfr_kkmSettingsPR"},
                 {"Модели ККМ", "Tfr_SettingsKKMList"},  {"Без страницы", ""}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.node);
        Choose(*catalogue, Node(*catalogue, p.node));
        EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->Caption(), p.node);
        EXPECT_EQ(PageClass(*catalogue), p.page);
    }
    // Six nodes chosen, six tabs, the empty one included.
    EXPECT_EQ(catalogue->RzPageControl1->PageCount(), 6);
    // Choosing an open node brings its tab forward without adding one. It also makes a tab other
    // than the cabinet's parent active, so a cabinet that opened or switched anything would show
    // in the checks below.
    Choose(*catalogue, Node(*catalogue, "История чеков"));
    Choose(*catalogue, sessions->Item(1));
    EXPECT_EQ(catalogue->RzPageControl1->PageCount(), 6);
    EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->Caption(), "История чеков");
    EXPECT_EQ(dialogs.All(), "");
}

// Under the real fonts the docked window shows its captions whole.
TEST_F(TillEntriesTest, TheWindowShowsItsCaptionsWholeUnderTheRealFonts) {
    // Created before the window, so that the form is built and measured under these fonts.
    textfit::RealFonts fonts;
    vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
    LoadNM("admin", 40);
    ASSERT_TRUE(Window());
    const auto report = textfit::CutCaptions(*Window());
    // Comparing the description with an empty string, rather than testing a count, makes a failure
    // print the captions that were cut.
    EXPECT_EQ(textfit::Describe(report.cut), "");
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
}

} // namespace
