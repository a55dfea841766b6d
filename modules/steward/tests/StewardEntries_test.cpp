// The administration library's entries, main window, menu dispatch and frame factory, through
// libsteward.so loaded by name and called as the shell calls it.

#include "StewardFixture.h"

#include "common/foundation/LeftMenu.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_WorkModules.h"

#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace {

using steward::testing::StewardTest;

int RightsChecks(const common::testing::ServerProxy& proxy) {
    int n = 0;
    for (const auto& text : proxy.commandTexts)
        if (text.find("V_AA_CLASSES") != std::string::npos && text.find("classname='TMainMenu'") != std::string::npos)
            ++n;
    return n;
}

TEST_F(StewardTest, ExportsTheSixEntries) {
    for (const char* entry :
         {"HideNM_Modul", "CloseNM_Modul", "LoadNM_Modul", "ShowNMApplication", "SeePriceUslug", "AdminPlace"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
}

// The life of the docked window: nothing before it, a refusal that keeps no window, one check for many
// calls, the handle the shell's while the window lives and the module's again after it.
TEST_F(StewardTest, TheEntryTable) {
    vcl::TDialogScript script;
    Call<common::THideNM_Modul>("HideNM_Modul");
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);

    script.Answer("Доступ для пользователя closed закрыт !", vcl::mrOk);
    LoadNM("closed");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);

    LoadNM("admin", 40);
    ASSERT_EQ(WindowCount(), 1);
    auto* window = Window();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), "Администратор клиники");
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(window->WindowState(), vcl::wsMaximized);
    EXPECT_EQ(window->Top(), 40);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle);
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    ASSERT_TRUE(window->Menu()); // the rights-built top menu is the window's bar
    EXPECT_TRUE(MenuItemOf(*window, 501));

    Call<common::THideNM_Modul>("HideNM_Modul");
    EXPECT_FALSE(window->Visible());
    LoadNM("admin", 60);
    LoadNM("closed", 60); // the login of a repeated call is not checked
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(RightsChecks(*connection.proxy), 1);
    EXPECT_EQ(window->GetMinMaxInfo().ptMaxPosition.Y, 60); // the next maximising uses the new offset

    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    EXPECT_EQ(script.Problems(), "");

    // a window that is gone is checked again, and ShowNMApplication restores a minimised one
    ShowNM("admin");
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(RightsChecks(*connection.proxy), 2);
    Window()->SetWindowState(vcl::wsMinimized);
    ShowNM("admin");
    EXPECT_EQ(Window()->WindowState(), vcl::wsNormal);
    EXPECT_EQ(RightsChecks(*connection.proxy), 2);
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
}

TEST_F(StewardTest, TheDockedWindowFillsTheWorkAreaBelowTheBar) {
    vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1080});
    LoadNM("admin", 40);
    ASSERT_TRUE(Window());
    const auto info = Window()->GetMinMaxInfo();
    EXPECT_EQ(info.ptMaxPosition.X, 0);
    EXPECT_EQ(info.ptMaxPosition.Y, 40);
    EXPECT_EQ(info.ptMaxSize.X, 1920);
    EXPECT_EQ(info.ptMaxSize.Y, 1040);
}

// Under the real fonts the window, docked on the screen the pictures are taken on, shows its captions whole.
TEST_F(StewardTest, TheWindowShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
    LoadNM("admin", 40);
    ASSERT_TRUE(Window());
    const auto report = textfit::CutCaptions(*Window());
    EXPECT_EQ(textfit::Describe(report.cut), "");
}

TEST_F(StewardTest, AnExceptionEndsTheEntryWithoutCrossingItAndGivesTheHandleBack) {
    // the server answers nothing: the rights check's query fails inside the entry
    connection.proxy->refused = {"as_getrecords", "makeprovider", "makeproviderr", "makepr", "as_execute"};
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    EXPECT_NO_THROW(LoadNM("admin"));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(vcl::Application->Handle(), savedHandle);
    connection.proxy->refused.clear();
    LoadNM("admin"); // the next call makes the window
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(StewardTest, AdminPlaceRunsItsOwnWindowModallyAndLeavesTheDockedOneAlone) {
    LoadNM("admin");
    auto* docked = Window();
    vcl::TDialogScript script;
    int shown = 0;
    common::AppHandle during = 0;
    script.OnModal("Tfr_newadmin", [&](vcl::TCustomForm& form) {
        ++shown;
        during = vcl::Application->Handle();
        EXPECT_NE(&form, docked);
        EXPECT_TRUE(form.Menu());
        form.SetModalResult(vcl::mrOk);
    });
    const auto l = common::ToEntryText("admin"), p = common::ToEntryText("pw");
    Call<common::TAdminPlace>("AdminPlace", common::AppHandle(0x77), &connection, l.c_str(), p.c_str());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(during, 0x77);
    EXPECT_EQ(vcl::Application->Handle(), kShellHandle); // the docked window's handle again
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Window(), docked);
    EXPECT_EQ(script.Problems(), "");
}

// ---- the module menu

TEST_F(StewardTest, TheModuleMenuOpensOneTabPerItemAndTheBuiltScreens) {
    RecordMaker("steward.menu", "111001");
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    auto* place = dynamic_cast<vcl::TWinControl*>(window->FindComponent("RzPlaceFraim"));
    ASSERT_TRUE(place);
    common::TmkLeftMenu* menu = nullptr;
    vcl::TRzPageControl* pages = nullptr;
    for (int i = 0; i < place->ComponentCount(); ++i)
        if (auto* frame = dynamic_cast<vcl::TFrame*>(place->Components(i))) {
            for (int k = 0; k < frame->ComponentCount(); ++k) {
                if (auto* m = dynamic_cast<common::TmkLeftMenu*>(frame->Components(k))) menu = m;
                if (auto* p = dynamic_cast<vcl::TRzPageControl*>(frame->Components(k))) pages = p;
            }
        }
    ASSERT_TRUE(menu);
    ASSERT_TRUE(pages);
    ASSERT_EQ(menu->Items().Count(), 7); // the seven items of module 11
    auto choose = [&](const std::string& caption) {
        for (int i = 0; i < menu->Items().Count(); ++i)
            if (menu->Items().Item(i)->Text() == caption) {
                menu->SetSelected(menu->Items().Item(i));
                menu->OnClick(menu);
                return;
            }
        ADD_FAILURE() << caption;
    };
    choose("Пользователи");
    choose("Системные настройки"); // the system settings window, built by its own maker
    choose("Пользователи");
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage()->Caption(), "Пользователи");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], "111001 group=1 login=admin title=Админ А.А.");
    ASSERT_EQ(pages->Pages(1)->ControlCount(), 1);
    EXPECT_EQ(pages->Pages(1)->Controls(0)->ClassName(), "Tfr_FormSystemSettings");

    choose("Прайс-лист услуг");
    ASSERT_EQ(pages->PageCount(), 3);
    ASSERT_EQ(pages->Pages(2)->ControlCount(), 1);
    EXPECT_EQ(pages->Pages(2)->Controls(0)->ClassName(), "Tfr_uslugiPriceWork");
}

// ---- the dispatcher and the factory

TEST_F(StewardTest, EveryCodeOpensItsFrameOrDoesNothing) {
    const struct {
        int code;
        const char* maker; // the maker the factory asks, "" for none
    } frames[] = {
        {501, "Tfr_listUsers"}, {502, "Tfr_listgroups"}, {503, "Tfr_listprav"}, {504, "Tfr_listcabs"},
        {508, "Tfrm_SpravList"}, {510, "TfrEconomicDelta"}, {582, "Tfr_usergraf"}, {583, "Tfr_svodstat"},
        {584, "Tfr_userskid"}, {585, "Tfr_userbonus"}, {586, "Tfr_global_conf_conteiner"},
        {587, "Tfr_useraction"}, {588, "Tfr_listshablons"}, {589, "Tfr_listshablonsdocum"}, {590, "Tfr_mailset"},
        {600, "Tfr_sinhron_modul"},
    };
    for (const auto& f : frames) RecordMaker("steward", f.maker);
    LoadNM("admin");
    auto* window = Window();
    ASSERT_TRUE(window);
    auto* place = dynamic_cast<vcl::TWinControl*>(window->FindComponent("RzPlaceFraim"));
    for (const auto& f : frames) {
        SCOPED_TRACE(f.code);
        made.clear();
        ClickCode(f.code);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].substr(0, made[0].find(' ')), f.maker);
        // the menu frame and the one dispatched frame share the panel
        EXPECT_EQ(place->ControlCount(), 2);
        EXPECT_NE(place->FindComponent(std::string("made_") + f.maker), nullptr);
    }
    // what the frames are given: the group, the login, the schedule's title, the remembered images
    made.clear();
    ClickCode(586);
    ClickCode(502);
    EXPECT_EQ(made, (std::vector<std::string>{"Tfr_global_conf_conteiner group=1 login=admin title=График работы персонала",
                                              "Tfr_listgroups group=1 login=admin images"}));
    // the caption strip shows the chosen item
    EXPECT_EQ(dynamic_cast<vcl::TLabel*>(window->FindComponent("RzLabel1"))->Caption(), "Группы пользователей");

    // the built frames of this library
    ClickCode(505);
    ASSERT_EQ(place->ControlCount(), 2);
    EXPECT_EQ(place->Controls(1)->ClassName(), "Tfr_uslugiPriceWork");
    ClickCode(506);
    EXPECT_EQ(place->Controls(1)->ClassName(), "Tfr_MaterialsVariant");
    EXPECT_EQ(place->ControlCount(), 2);

    // a frame whose screen is not built leaves only the menu frame
    common::RegisterFrameMaker("steward", "Tfr_listprav", {});
    ClickCode(503);
    EXPECT_EQ(place->ControlCount(), 1);
    EXPECT_EQ(place->Controls(0)->ClassName(), "TadminMenu");
}

TEST_F(StewardTest, TheOldOrNewBlanksAndTheWindowsClose) {
    RecordMaker("steward", "TFrBlankKvoFin");
    RecordMaker("steward", "Tfr_newblanks");
    LoadNM("admin");
    vcl::TDialogScript script;
    script.Answer("Выбрать старую форму?", vcl::mrNo);
    script.Answer("Выбрать старую форму?", vcl::mrYes);
    ClickCode(581);
    ClickCode(581);
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].rfind("Tfr_newblanks", 0), 0u);
    EXPECT_EQ(made[1].rfind("TFrBlankKvoFin", 0), 0u);

    ClickCode(999);
    EXPECT_FALSE(Window()->Visible());
}

TEST_F(StewardTest, TheHelpAndTheAboutBox) {
    vcl::Application->SetExeName("/opt/corvalt/bin/corvalt");
    LoadNM("admin");
    ClickCode(591);
    EXPECT_EQ(help.commands, (std::vector<std::string>{"contents /opt/corvalt/bin/cvtad1.hlp",
                                                       "topic /opt/corvalt/bin/cvtad1.hlp TKvo_AdminModul"}));
    vcl::TDialogScript script;
    std::string batch;
    script.OnModal("TAboutBox", [&](vcl::TCustomForm& box) {
        connection.proxy->commandTexts.clear();
        auto* version = dynamic_cast<vcl::TControl*>(box.FindComponent("Version"));
        version->OnDblClick(version);
        if (!connection.proxy->commandTexts.empty()) batch = connection.proxy->commandTexts.back();
        box.SetModalResult(vcl::mrOk);
    });
    script.SetAcceptPlainMessages(true);
    ClickCode(577);
    EXPECT_EQ(batch.rfind("CREATE TABLE [dbo].[mksq] (", 0), 0u) << batch;
    EXPECT_NE(batch.find("CONSTRAINT [DF_mksq_idsq] DEFAULT (newid())"), std::string::npos);
    EXPECT_NE(batch.find("TEXTIMAGE_ON [PRIMARY]"), std::string::npos);
    EXPECT_EQ(connection.proxy->CountOf("MakeProvider") > 0, true);
}

// The outside libraries: what each call receives, and the messages when a library or its function is
// missing or the call fails.
TEST_F(StewardTest, TheOutsideLibraries) {
    LoadNM("admin");
    struct Case {
        const char* what;
        int code;
        const char* install;     // file to install ("" none)
        const char* installAs;   // under that library name
        const char* raise;       // "" or the recorder that raises next
        const char* message;     // "" for none
        const char* log;         // the recorder's log
        const char* logged;      // its new line ("" none)
    } cases[] = {
        {"no exchanger", 578, "", "", "", "Библиотека exchanger.dll отсутствует!", "exchanger", ""},
        {"exchanger without the function", 580, FORMSMITH_FILE, "exchanger", "",
         "Процедура LOAD_FORM_OF_VISIBILITY в библиотеки exchanger.dll отсутствует!", "exchanger", ""},
        {"exchanger", 578, EXCHANGER_FILE, "exchanger", "", "", "exchanger", "LOAD_IMPORT_DATA|1\n"},
        {"exchanger visibility", 580, EXCHANGER_FILE, "exchanger", "", "", "exchanger", "LOAD_FORM_OF_VISIBILITY|1\n"},
        {"exchanger failing", 578, EXCHANGER_FILE, "exchanger", "exchanger",
         "Ошибка в выполнении процедуры LOAD_IMPORT_DATA.", "exchanger", "LOAD_IMPORT_DATA|1\n"},
        {"no formsmith", 592, "", "", "", "Библиотека formsmith.dll отсутствует!", "formsmith", ""},
        {"formsmith without the function", 592, EXCHANGER_FILE, "formsmith", "",
         "Процедура EditorSee в библиотеки formsmith.dll отсутствует!", "formsmith", ""},
        {"formsmith failing", 592, FORMSMITH_FILE, "formsmith", "formsmith",
         "Ошибка в выполнении процедуры EditorSee в библиотеке formsmith.dll.", "formsmith",
         "EditorSee|24081|1|admin|pw\n"},
        {"no printkit", 507, "", "", "", "", "printkit", ""},
        {"printkit", 507, PRINTKIT_FILE, "printkit", "", "", "printkit", "EditReports|1\n"},
        {"printkit failing", 507, PRINTKIT_FILE, "printkit", "printkit",
         "Exception error: printkit: the report failed", "printkit", "EditReports|1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const char* name : {"exchanger", "formsmith"})
            std::filesystem::remove(modules / os::LibraryFileName(name), ec);
        if (*c.install) Install(c.install, c.installAs);
        if (*c.raise) RaiseNext(c.raise);
        const std::string before = Log(c.log);
        vcl::TDialogScript script;
        if (*c.message) script.Answer(c.message, vcl::mrOk);
        ClickCode(c.code);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Texts().size(), *c.message ? 1u : 0u);
        std::string logged = Log(c.log).substr(before.size());
        if (std::string(c.log) == "formsmith") { // the application handle as a number
            const auto first = logged.find('|'), second = logged.find('|', first + 1);
            if (first != std::string::npos) logged.replace(first + 1, second - first - 1, "24081");
        }
        EXPECT_EQ(logged, c.logged);
    }
}

// ---- the executor's additions and the date texts

TEST_F(StewardTest, TheExecutorsAdditions) {
    EXPECT_EQ(common::CleanText("он сказал \"да\"\r\nи ушёл"), "он сказал #да#и ушёл");
    EXPECT_EQ(common::CleanText("a\rb\nc\n\rd"), "a\rb\nc\n\rd");

    EXPECT_EQ(common::ExecSQLResponse(*work, "select 200 as ResponseCode"), 200);
    EXPECT_EQ(common::ExecSQLResponse(*work, "select 1 as other"), 404);
    ASSERT_EQ(ErrorList().size(), 1u);
    EXPECT_NE(ErrorList()[0].find(" select 1 as other"), std::string::npos);

    std::string clinic;
    EXPECT_EQ(common::GetClinicIDAlt(*work, clinic), 0);
    EXPECT_TRUE(rtl::SameText(clinic, kClinic)) << clinic;

    std::string key = "x";
    common::GetUserClinicKey(*work, "admin", kClinic, key);
    EXPECT_EQ(key.size(), 38u);
    common::GetUserClinicKey(*work, "nobody", kClinic, key);
    EXPECT_EQ(key, "");
    connection.proxy->refused = {"as_getrecords"};
    EXPECT_THROW(common::GetUserClinicKey(*work, "admin", kClinic, key), rtl::Exception);
}

TEST_F(StewardTest, TheDayBoundsOfAPeriod) {
    const rtl::TDateTime at = rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(14, 30, 0, 0).Value();
    EXPECT_EQ(common::SQLDateBegin(at), "'20260305 00:00:00'");
    EXPECT_EQ(common::SQLDateEnd(at), "'20260305 23:59:59.996'");
    EXPECT_EQ(common::PeriodEnd(at), rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(23, 59, 59, 996).Value());
}

} // namespace
