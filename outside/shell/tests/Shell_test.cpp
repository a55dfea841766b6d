// The shell against the real application server on loopback (in-process host listening on 127.0.0.1,
// found through the activation registry) and the test module libraries copied into a module folder
// under the names of the bar's modules.
#include "outside/shell/TModuleHost.h"
#include "outside/shell/TShellSession.h"
#include "outside/shell/TfrmLogin.h"
#include "outside/shell/TfrmShell.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/TLibrary.h"
#include "os/TRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using outside::TShellSession;

// Gives each test its own database, an application server host inside the test process and an
// empty module folder. A test then sets the shift flag with WorkShifts and copies the libraries it
// needs with Install, both before it creates the session and the bar.
class ShellTest : public pelmora::testing::DataRootTest {
protected:
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    ado::TADOConnection db;
    std::filesystem::path modules;
    // Kept in the order of the Install calls; the test of missing libraries relies on that when it
    // erases the first element.
    std::vector<std::unique_ptr<os::TLibrary>> held;

    void SetUp() override {
        // The base class goes first because root, used below for the module folder, comes from it.
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();
        db.SetConnectionString(cd.ConnectionString);
        db.Open();
        Exec("insert into dbo.mkuser (mklog, mkpas, NameDoc) values (N'admin', N'pass', N'Администратор')");
        // The doubled quotes are SQL escapes: the stored login is o'brien and the password q'1,
        // which exercises the quoting of both values.
        Exec("insert into dbo.mkuser (mklog, mkpas, NameDoc) values (N'o''brien', N'q''1', N'О''Брайен')");
        // A Cyrillic login and password show that text beyond ASCII survives the way to the server
        // and into a module.
        Exec("insert into dbo.mkuser (mklog, mkpas, NameDoc) values (N'Иванова', N'пароль', N'Иванова')");

        const std::string key = "shell-test-key";
        remote::HostOptions o;
        o.installationKey = key;
        o.timerThread = false;
        // Port 0 lets the system pick a free port. The real one is known after Start(), which is
        // why the registration below reads it from Bound().
        o.listen.push_back({"127.0.0.1", 0, ""});
        host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
        host->Start();
        remote::ActivationRegistry::Default().Register(pelmora::PelmoActivationEntry(host->Bound().at(0)));
        std::ofstream(os::MapPath("C:\\CORVALT\\SERVER\\install.key")) << key << '\n';

        modules = root / "modules";
        std::filesystem::create_directories(modules);
        os::SetModuleFolder(modules);
    }
    // Undoes SetUp backwards: libraries first, then the host, and the database connection after
    // the host. The module folder is a process-wide setting, so it is cleared for the next test.
    void TearDown() override {
        held.clear();
        os::SetModuleFolder({});
        host.reset();
        db.Close();
        DataRootTest::TearDown();
    }

    void Exec(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText(sql);
        q.ExecSQL();
    }
    // Reads the first field of the first row as an integer, so the statement has to return a
    // number there, as select count(*) does.
    int Count(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText(sql);
        q.Open();
        return q.Fields()[0].AsInteger();
    }
    // Stores the flag as the text "1" or "0" under the shell's registry key, creating the key when
    // it is missing. A failing ASSERT_TRUE leaves this helper but not the test that called it.
    void WorkShifts(bool on) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(outside::kShellKey, true));
        reg.WriteString("WorkShifts", on ? "1" : "0");
    }
    // Copies a test library into the module folder as lib<name>.so and keeps it loaded, so that its
    // journal can be read after the shell frees it.
    void Install(const std::string& name, const char* file = TESTMODULE_FILE) {
        // Two names give two separate files, so steward and till load as two libraries with a
        // journal each, although both come from the same test module.
        std::filesystem::copy_file(file, modules / os::LibraryFileName(name),
                                   std::filesystem::copy_options::overwrite_existing);
        held.push_back(os::TLibrary::Load(name));
    }
    // Throws rather than returning null, so a name that was not installed ends the test with that
    // name in the message.
    os::TLibrary& Held(const std::string& name) {
        for (auto& l : held)
            if (l->Name() == name) return *l;
        throw std::runtime_error("not installed: " + name);
    }
    // Asks the library itself for its journal through an exported function. The result is a copy,
    // so a later call into the module does not change it.
    std::string Journal(const std::string& name) {
        return Held(name).Function<const char* (*)()>("TestModuleJournal")();
    }
    // Returns the first form on the screen list with that name. Null is how the tests see that a
    // module's window is gone or was never created.
    vcl::TCustomForm* FormNamed(const std::string& name) {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->Name() == name) return vcl::Screen->Forms(i);
        return nullptr;
    }
};

// Covers a refused log-in, an accepted one and the log-out, checking the session object against
// the rows in the database each time.
TEST_F(ShellTest, LogInChecksThePasswordAndRecordsTheSession) {
    WorkShifts(false);
    TShellSession session;
    EXPECT_FALSE(session.LogIn("", "admin", "wrong"));
    EXPECT_EQ(session.Error(), "Неверное имя пользователя или пароль");
    // A refused log-in must leave neither a connection nor a session row behind.
    EXPECT_EQ(session.Connection(), nullptr);
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions"), 0);

    ASSERT_TRUE(session.LogIn("", "o'brien", "q'1")) << session.Error();
    EXPECT_NE(session.Connection(), nullptr);
    // The row has to match on three points at once: the login with its quote intact, no end time
    // yet, and the id that the session object reports.
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where loginus = N'o''brien' and dtend is null and "
                    "idsession = N'" + session.SessionId() + "'"),
              1);
    EXPECT_TRUE(session.ShiftId().empty()) << "no shifts in this clinic";
    EXPECT_EQ(Count("select count(*) from dbo.aa_worksm"), 0);
    session.LogOut();
    // Logging out fills in the end time and keeps the row, so the count is still 1.
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where dtend is not null"), 1);
    EXPECT_FALSE(session.LoggedIn());

    // Both texts would change the meaning of a query they were pasted into: the first cuts off the
    // rest of the line, the second adds a condition that is true. Treated as plain values they
    // match no user.
    EXPECT_FALSE(session.LogIn("", "o'brien' --", "x"));
    EXPECT_FALSE(session.LogIn("", "admin", "' or '1'='1"));
}

// Follows a shift from log-in to exit, then logs in a second user who already has an open shift.
TEST_F(ShellTest, AClinicInShiftsOpensTheShiftAndClosesItAtExit) {
    WorkShifts(true);
    std::string shift;
    {
        // The inner block destroys the session without an explicit LogOut, so the checks after it
        // show that the destructor closes both the shift and the session row.
        TShellSession session;
        ASSERT_TRUE(session.LogIn("127.0.0.1", "Иванова", "пароль")) << session.Error();
        shift = session.ShiftId();
        ASSERT_FALSE(shift.empty());
        EXPECT_EQ(Count("select count(*) from dbo.aa_worksm where login = N'Иванова' and dtwend is null and "
                        "idwork = N'" + shift + "'"),
                  1);
    } // leaving the shell
    EXPECT_EQ(Count("select count(*) from dbo.aa_worksm where dtwend is not null and idwork = N'" + shift + "'"), 1);
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where loginus = N'Иванова' and dtend is not null"), 1);

    // a shift still open (the shell ended without closing it) is taken up again, not doubled
    Exec("insert into dbo.aa_worksm (idwork, login, dtwbegin) values (N'{open-shift}', N'admin', getdate())");
    // The row just inserted names no dtwend, which leaves it null, the same mark of an open shift
    // that the query above looks for.
    TShellSession session;
    ASSERT_TRUE(session.LogIn("", "admin", "pass"));
    EXPECT_EQ(session.ShiftId(), "{open-shift}");
    EXPECT_EQ(Count("select count(*) from dbo.aa_worksm where login = N'admin'"), 1);
}

// Drives the window through one wrong and one right password within a single ShowModal call.
TEST_F(ShellTest, TheLogInWindowStaysOpenOnAWrongPassword) {
    WorkShifts(false);
    TShellSession session;
    vcl::TDialogScript script;
    script.Answer("Неверное имя пользователя или пароль", vcl::mrOk);
    // The handler runs while ShowModal is waiting, so it plays the user: it fills the fields and
    // presses the button before the call returns.
    script.OnModal("frmLogin", [](vcl::TCustomForm& f) {
        auto& login = static_cast<outside::TfrmLogin&>(f);
        login.edLogin->SetText("admin");
        login.edPassword->SetText("nope");
        login.btnOk->Click();
        // mrNone means that the window is still in its modal loop. The password field has been
        // emptied but the login has not, so the second attempt sets the password alone.
        EXPECT_EQ(login.ModalResult(), vcl::mrNone);
        EXPECT_EQ(login.edPassword->Text(), "");
        login.edPassword->SetText("pass");
        login.btnOk->Click();
    });
    outside::TfrmLogin form(nullptr);
    form.edServer->SetText(TShellSession::DefaultServer());
    EXPECT_EQ(form.edServer->Text(), "127.0.0.1") << "the server's host from the activation registry";
    form.OnLogIn = [&](const std::string& s, const std::string& l, const std::string& p, std::string& why) {
        if (session.LogIn(s, l, p)) return true;
        why = session.Error();
        return false;
    };
    // Returns mrOk because of the second click in the handler above.
    EXPECT_EQ(form.ShowModal(), vcl::mrOk);
    EXPECT_TRUE(session.LoggedIn());
    EXPECT_EQ(script.Problems(), "");
}

// Takes two modules through opening, switching, returning and closing, and compares the windows on
// screen with the journals the modules keep.
TEST_F(ShellTest, TheBarDocksShowsHidesAndClosesTheModules) {
    WorkShifts(false);
    // Installed in the reverse of the bar's order, so the order checked below cannot come from the
    // order of installation.
    Install("till");
    Install("steward");
    TShellSession session;
    ASSERT_TRUE(session.LogIn("", "Иванова", "пароль"));
    vcl::TDialogScript script;
    auto* shell = new outside::TfrmShell(nullptr, session);
    // Declared after the session and therefore destroyed before it, as the form keeps a reference
    // to the session. The form has no owner, so this pointer is what frees it.
    std::unique_ptr<outside::TfrmShell> owned(shell);

    auto present = outside::PresentModules();
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].library, "steward") << "the bar's fixed order, not the folder's";
    EXPECT_EQ(present[1].library, "till");
    ASSERT_NE(shell->ButtonOf("steward"), nullptr);
    EXPECT_EQ(shell->ButtonOf("frontdesk"), nullptr);
    EXPECT_LT(shell->ButtonOf("steward")->Left(), shell->ButtonOf("till")->Left());
    // The bar is 86 high; less 28 for caption and frame and 20 for the menu, 38 remain. A button
    // at 4 with height 30 ends at 34, exactly 4 above the bottom.
    for (const char* library : {"steward", "till"})
        EXPECT_LE(shell->ButtonOf(library)->BoundsRect().Bottom, shell->ClientRect().Bottom - 4)
            << library << ": the whole button shows under the menu";

    shell->ButtonOf("steward")->Click();
    // Both libraries are the same test module, so their windows share this name. The pointer is
    // taken while steward's is the one open and is reused after till has opened.
    auto* window = FormNamed("frmTestModule");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Top(), shell->Height()) << "docked below the bar";
    EXPECT_EQ(window->Top(), outside::TfrmShell::kBarHeight);
    EXPECT_EQ(window->BorderStyle(), vcl::bsNone);
    // The module receives its texts in code page 1251 and writes them to the journal unchanged, so
    // the expected login must be converted before the search.
    const std::string login1251 = rtl::Utf8ToCp1251("Иванова");
    std::string j = Journal("steward");
    EXPECT_NE(
        j.find("top=" + std::to_string(outside::TfrmShell::kBarHeight) + " login=" + login1251 + " group="),
        std::string::npos)
        << j;
    EXPECT_EQ(j.find("group=-1"), std::string::npos) << "the server found the user from the module's texts";
    EXPECT_NE(j.find("create"), std::string::npos);

    shell->ButtonOf("till")->Click();
    EXPECT_EQ(shell->Modules().Active(), "till");
    // Steward's window is hidden, not destroyed, so the pointer stays valid for the checks that
    // follow.
    EXPECT_FALSE(window->Visible()) << "switching hid the previous module";
    EXPECT_NE(Journal("steward").find("HideNM_Modul"), std::string::npos);

    shell->ButtonOf("steward")->Click();
    j = Journal("steward");
    // The first and the last occurrence are at the same position, so the journal holds "create"
    // once.
    EXPECT_EQ(j.find("create"), j.rfind("create")) << "shown again without a second creation: " << j;
    EXPECT_TRUE(window->Visible());
    // Hiding a module does not unload it: both still count while one is in view.
    EXPECT_EQ(shell->Modules().LoadedCount(), 2);

    shell->Leave();
    // The shell has released its modules by now; the journals can still be read because the
    // fixture holds the libraries loaded.
    EXPECT_NE(Journal("steward").find("CloseNM_Modul"), std::string::npos);
    EXPECT_NE(Journal("till").find("CloseNM_Modul"), std::string::npos);
    EXPECT_EQ(FormNamed("frmTestModule"), nullptr);
    EXPECT_EQ(shell->Modules().LoadedCount(), 0);
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where dtend is null"), 0);
    EXPECT_EQ(script.Problems(), "");
}

// Runs three modal entries through their menu items and checks the captions, the windows shown and
// the journal.
TEST_F(ShellTest, ModalEntriesFromTheMenu) {
    WorkShifts(false);
    Install("steward");
    TShellSession session;
    ASSERT_TRUE(session.LogIn("", "admin", "pass"));
    vcl::TDialogScript script;
    int shown = 0;
    // The handler is registered three times, once for each entry clicked below.
    for (int i = 0; i < 3; ++i)
        script.OnModal("frmTestModal", [&](vcl::TCustomForm& f) {
            ++shown;
            // Setting a result ends the window's modal loop; without it the Click() that opened
            // the window would not return.
            f.SetModalResult(vcl::mrOk);
        });
    outside::TfrmShell shell(nullptr, session);
    // LoadNM_Modul is what the bar's button calls, so it has no menu item.
    ASSERT_EQ(shell.MenuItemOf("steward", "LoadNM_Modul"), nullptr);
    // A caption is the module's caption, a colon and the entry's caption, as the form's
    // constructor joins them.
    const std::pair<const char*, const char*> entries[] = {
        {"AdminPlace", "Администрирование: Окно модуля (модальное)"},
        {"ShowNMApplication", "Администрирование: Окно модуля"},
        {"SeePriceUslug", "Администрирование: Быстрый Счет (Просмотр прайс листа)"}};
    for (const auto& [entry, caption] : entries) {
        auto* item = shell.MenuItemOf("steward", entry);
        ASSERT_NE(item, nullptr) << entry;
        EXPECT_EQ(item->Caption(), caption) << "the module's and the window's caption, not the export's name";
        item->Click();
        // The "closed" line shows that the entry got past its window and that the click waited for
        // it.
        EXPECT_NE(Journal("steward").find(std::string(entry) + " closed"), std::string::npos) << entry;
    }
    EXPECT_EQ(shown, 3);
    EXPECT_NE(Journal("steward").find("AdminPlace app=0 login=admin group="), std::string::npos)
        << Journal("steward");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ShellTest, MissingLibrariesAndEntriesGiveTheirMessages) {
    WorkShifts(false);
    Install("till");
    // This library has neither LoadNM_Modul nor EditorSee, yet it is present in the folder, so it
    // still gets its button and menu item.
    Install("formsmith", TESTBARE_FILE);
    TShellSession session;
    ASSERT_TRUE(session.LogIn("", "admin", "pass"));
    vcl::TDialogScript script;
    // One answer for each failing click below, in the same order: entry missing, library missing,
    // modal entry missing.
    script.Answer("Функция LoadNM_Modul в библиотеки formsmith.dll отсутствует!", vcl::mrOk);
    script.Answer("Библиотек till.dll отсутствует!", vcl::mrOk);
    script.Answer("Функция EditorSee в библиотеки formsmith.dll отсутствует!", vcl::mrOk);
    // The bar is built while both files exist. Later changes to the folder do not remove a button,
    // which is how a click can meet a missing library.
    outside::TfrmShell shell(nullptr, session);
    shell.ButtonOf("formsmith")->Click();
    // A failed opening must not leave the module marked as the active one.
    EXPECT_EQ(shell.Modules().Active(), "");

    // Install("till") came first, so it is the front element; this gives up the test's own hold on
    // the library before its file is deleted.
    held.erase(held.begin()); // till: gone from the folder after the bar was made
    std::filesystem::remove(modules / os::LibraryFileName("till"));
    shell.ButtonOf("till")->Click();
    EXPECT_FALSE(shell.Modules().IsLoaded("till"));
    shell.MenuItemOf("formsmith", "EditorSee")->Click();
    EXPECT_EQ(script.Problems(), "");

    // The messages name the library with .dll whatever the file in the module folder is called.
    EXPECT_EQ(common::MissingLibraryText("clientcards"), "Библиотек clientcards.dll отсутствует!");
    EXPECT_EQ(common::MissingFunctionText("KartaSee", "clientcards.dll"),
              "Функция KartaSee в библиотеки clientcards.dll отсутствует!");
    // A name that leads out of the module folder yields null instead of a library.
    EXPECT_EQ(common::TModuleLibrary::Open("../till", false), nullptr) << "the module folder only";
    auto bare = common::TModuleLibrary::Open("formsmith", false);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->Has("CloseNM_Modul"));
    EXPECT_FALSE(bare->Has("TestModuleHidden")) << "only the entry points are exported";
}

TEST_F(ShellTest, AnExceptionInsideAnEntryDoesNotCrossIt) {
    WorkShifts(false);
    Install("steward");
    TShellSession session;
    ASSERT_TRUE(session.LogIn("", "admin", "pass"));
    vcl::TDialogScript script;
    script.Answer("Сбой в LoadNM_Modul", vcl::mrOk);
    script.Answer("Сбой в AdminPlace", vcl::mrOk);
    outside::TfrmShell shell(nullptr, session);
    // The shell and the fixture share one loaded copy of the library, so arming the failure
    // through the held one affects the entry that the shell calls.
    auto throwNext = Held("steward").Function<void (*)(int)>("TestModuleThrowNext");
    // Arms a single failure, so it is repeated before every click that is meant to fail.
    throwNext(1);
    EXPECT_NO_THROW(shell.ButtonOf("steward")->Click());
    EXPECT_EQ(FormNamed("frmTestModule"), nullptr);
    throwNext(1);
    EXPECT_NO_THROW(shell.MenuItemOf("steward", "AdminPlace")->Click());
    // Two failures, two message boxes: the exception's text reaches the user although the click
    // itself does not throw.
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);

    // the application's own handler, when there is one, gets it
    std::string handled;
    // With a handler set, the text goes there and no box appears; the script has no third answer
    // to give.
    vcl::Application->OnException = [&](vcl::TObject*, const std::exception& e) { handled = e.what(); };
    throwNext(1);
    shell.ButtonOf("steward")->Click();
    // The handler refers to a local variable, while Application lives on after the test, so it has
    // to be removed here.
    vcl::Application->OnException = nullptr;
    EXPECT_EQ(handled, "Сбой в LoadNM_Modul");
    // Nothing is armed this time, so the same button now creates the window.
    shell.ButtonOf("steward")->Click();
    EXPECT_NE(FormNamed("frmTestModule"), nullptr) << "the module works after the failure";
    EXPECT_EQ(script.Problems(), "");
}

// Checks the helpers that module entries are built on: text conversion both ways, and the guard
// that swaps the application handle and stops exceptions.
TEST(ModuleEntryTest, TextsAndTheGuard) {
    EXPECT_EQ(common::EntryText(nullptr), "");
    // One byte per character: eight characters give eight bytes, and the conversion back restores
    // the text. A null text reads as empty.
    const std::string bytes = common::ToEntryText("Ёлка «ё»");
    EXPECT_EQ(bytes, std::string("\xA8\xEB\xEA\xE0 \xAB\xB8\xBB"));
    EXPECT_EQ(common::EntryText(bytes.c_str()), "Ёлка «ё»");

    // 7 stands for the handle in force before the call. The body must see 4242, and 7 must be back
    // afterwards, whether the body returns or throws.
    vcl::Application->SetHandle(7);
    std::intptr_t inside = 0;
    common::RunEntry(4242, [&] { inside = vcl::Application->Handle(); });
    EXPECT_EQ(inside, 4242);
    EXPECT_EQ(vcl::Application->Handle(), 7);
    // nothing leaves, not even what the handler throws (a box nobody expected)
    EXPECT_NO_THROW(common::RunEntry(4242, [] { throw std::runtime_error("x"); }));
    EXPECT_EQ(vcl::Application->Handle(), 7) << "restored after a failure";
    // An int is not a std::exception, so this shows that the guard stops other thrown types too,
    // here in the form without a handle.
    EXPECT_NO_THROW(common::RunEntry([] { throw 5; }));
    // Application is shared by the whole test program, so the handle goes back to 0 for the tests
    // that follow.
    vcl::Application->SetHandle(0);
}

} // namespace
