/*
 * Runs a module library through its exported entry points and lets tests inspect the window that
 * results. SetUp seeds the database, starts the search host, loads the libraries and finally
 * clears the recorded calls, so a test sees just its own traffic. A test then calls LoadNM and
 * reaches the window and its parts through the global screen object. Client settings, module
 * folder, application handle and frame makers are process-wide, so TearDown has to put them back
 * for the next test.
 */
#pragma once
// The reception library loaded by name from the build's module folder and called as the shell calls it,
// over the real application server in-process on the reference database (the window's menus and the
// catalogue's items come from db/data). Users: "reg" / "pw" (id 1, the window and every guarded action
// granted), "closed" / "pw" (id 2, the window refused). The workstation is clinic 1 with two cabinets.
// The card library is the recording stand-in, installed with the other outside libraries in a module
// folder of the test's own; libfrontdesk.so stays loaded from the build's folder. The client-search
// server's stand-in (seekhost) serves the same database on loopback, as the search tab expects.

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/ModuleFolder.h"
#include "outside/seekhost/TcoSeekHost.h"

#include "os/Paths.h"
#include "os/TLibrary.h"
#include "os/TRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace frontdesk::testing {

// SetUp grants each of these identifiers to user 1. A newly guarded action needs its identifier
// here, or "reg" will not hold the right.
inline const std::vector<const char*>& GuardedRights() {
    static const std::vector<const char*> rights = {
        "{0155B5FD-22DA-406C-B635-26870337A724}", "{34E686F9-0390-4122-A705-FCA629C8DBCB}",
        "{D9828701-1E47-4449-9C63-06C7BB7ED964}", "{183C807C-5D46-4091-8341-9D2377C7CB08}",
        "{D47A7C57-FA5F-4A50-BD15-8B26C5AB3300}", "{A1DC1D15-046E-4449-8C06-F36971C2B2FE}",
        "{7803E565-01B6-498D-9239-764286C88839}", "{F72D6E40-F908-46EA-8075-5F03198F46D5}",
        "{A6606368-AD43-465E-B8E9-4D6B14F6F4B5}", "{AE05FBE9-6CF8-4AFA-8106-AD24AFEBBF11}",
        "{1664C6DF-8F61-4E57-8BD9-F3CE8C213B14}", "{C79D319B-7EF1-4655-833E-F5A776E3F2EF}"};
    return rights;
}

class FrontdeskTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // The rights below refer to these users as 1 and 2, so "reg" has to stay the first row.
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'reg', N'pw', 42, N'Регистратор Р.Р.'), "
             "(N'closed', N'pw', 43, N'Закрытый')");
        // Already quoted, ready to be spliced into the inserts that follow.
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
             "(newid(), " + c + ", 1, 42, N'reg', N'Регистратор Р.Р.'), (newid(), " + c + ", 2, 43, N'closed', N'Закрытый')");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        // User 2 gets a single row, which disables the window's class; user 1 has every class
        // enabled above.
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 0 from dbo.mkclasses "
             "where classname = 'Tfrm_Reseption'");
        for (const char* right : GuardedRights())
            Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'") + right + "', 1, 1)");
        // The third cabinet has Clinik 2 and so is not one of the workstation's. The first two go
        // in as 2 then 1, so insertion order differs from number order.
        Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "(newid(), 2, N'Хирургия', 1, " + c + "), (newid(), 1, N'Терапия', 1, " + c + "), "
             "(newid(), 9, N'Чужой', 2, " + c + ")");
        {
            // The inner block ends the registry object's life as soon as the clinic number is
            // written.
            os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
            reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
            reg.WriteInteger("IDF", 1);
        }
        {
            remote::HostOptions o;
            // The client settings below must carry the same key as the host.
            o.installationKey = "frontdesk-seek-key";
            o.timerThread = false;
            // Port 0 lets the system pick a free port, so the real address is known only after
            // Start, from Bound(). That is why the activation entry is registered after it.
            o.listen.push_back({"127.0.0.1", 0, ""});
            seekHost = std::make_unique<remote::RemoteHost>(o);
            seekHost->AddClass(outside::TcoSeekHost::ClassInfoFor(outside::TQueryHostModule::EmbeddedConnectionString(
                "clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
            seekHost->Start();
            remote::ActivationRegistry::Default().Register(
                outside::TcoSeekHost::ActivationEntryAt(seekHost->Bound().at(0)));
            // Starts from a copy, so only the key changes and savedClient stays intact for
            // TearDown.
            remote::ClientSettings s = savedClient;
            s.installationKey = "frontdesk-seek-key";
            remote::SetClientSettings(s);
        }
        os::SetModuleFolder(std::filesystem::path(FRONTDESK_FILE).parent_path());
        lib = common::TModuleLibrary::Open("frontdesk", false);
        ASSERT_TRUE(lib);
        modules = root / "modules";
        std::filesystem::create_directories(modules);
        os::SetModuleFolder(modules);
        // The file must be in the folder before the load on the next line can find it.
        Install(FAKECLIENTCARDS_FILE, "clientcards");
        cards = os::TLibrary::Load("clientcards");
        // Kept because the tests hand the library a shell handle of their own; TearDown restores
        // this one.
        savedHandle = vcl::Application->Handle();
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // Closes the module first, while its library, the search host and the connection are all
        // still there.
        Entry<common::TCloseNM_Modul>("CloseNM_Modul")();
        // An empty function replaces each recording maker. Those makers capture this fixture and
        // would otherwise outlive it.
        for (const auto& key : registered) common::RegisterFrameMaker(key.first, key.second, {});
        vcl::Application->SetHandle(savedHandle);
        cards.reset();
        lib.reset();
        os::SetModuleFolder({});
        seekHost.reset();
        remote::SetClientSettings(savedClient);
        // Puts back a 1920 by 1080 screen with a work area 1040 high, in case a test changed the
        // size.
        vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
        ExecutorTest::TearDown();
    }

    // Looks the export up on every call. F is taken on trust, so it must match the function's real
    // signature.
    template <typename F> F Entry(const char* name) { return lib->Function<F>(name, false); }
    // Both users have the password "pw", so only the login varies. The converted texts are named
    // locals because the c_str() pointers must stay valid throughout the call.
    void LoadNM(const std::string& login, int top = 40, int host = 0) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Entry<common::TLoadNM_Modul>("LoadNM_Modul")(kShellHandle, host, 5, top, &connection, l.c_str(), p.c_str());
    }

    // Matches by class name, so the test needs no declaration of the window's type. Returns the
    // first match, or null when no such window is open.
    static vcl::TCustomForm* Window() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfrm_Reseption") return vcl::Screen->Forms(i);
        return nullptr;
    }
    static int WindowCount() {
        int n = 0;
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfrm_Reseption") ++n;
        return n;
    }
    // Null when there is no window, no component of that name, or one of another type, so a test
    // should assert the result before using it.
    template <typename T> static T* Part(const char* name) {
        auto* window = Window();
        return window ? dynamic_cast<T*>(window->FindComponent(name)) : nullptr;
    }

    // Registers a maker that notes its context as one line and returns an empty panel. Run code
    // 70007 with cabinet 2 and the find server, under key 70007, gives "70007 run=70007 cab=2
    // find"; optional parts appear only when set.
    void RecordMaker(const std::string& family, const std::string& key) {
        registered.emplace_back(family, key);
        common::RegisterFrameMaker(family, key, [this, key](vcl::TWinControl& parent, const common::TFrameContext& c) {
            std::string line = key + " run=" + std::to_string(c.RunCode);
            if (c.HasCabinet) line += " cab=" + std::to_string(c.CabinetId);
            if (c.UseFindServer) line += " find";
            if (!c.TableKey.empty()) line += " table=" + c.TableKey;
            if (c.ButtonsSet) {
                line += " buttons=";
                // One digit per button in order, so on, off, on is written as 101.
                for (bool b : c.Buttons) line += b ? "1" : "0";
            }
            if (c.ShowAccountPanes) line += " panes";
            made.push_back(line);
            // The whole context is kept as well, so a test can check or call what the line leaves
            // out.
            contexts.push_back(c);
            // The parent owns the panel, so nobody here deletes it.
            auto* panel = new vcl::TPanel(&parent);
            panel->SetParent(&parent);
            return static_cast<vcl::TControl*>(panel);
        });
    }

    void Install(const char* file, const std::string& name) { common::testing::InstallLibrary(modules, file, name); }
    std::string Log(const std::string& name) const { return common::testing::StandInLog(name); }
    // The card library's calls since the last look, one line each.
    std::string CardCalls() {
        // The journal holds everything since the start, and seenCards marks how much was already
        // returned: with 40 characters seen and 65 present, the last 25 come back. With nothing
        // new the result is empty.
        const std::string all = cards->Function<const char* (*)()>("FakeClientCardsJournal")();
        std::string fresh = all.substr(seenCards);
        seenCards = all.size();
        return fresh;
    }

    static constexpr common::AppHandle kShellHandle = 0x5E12;
    std::unique_ptr<remote::RemoteHost> seekHost;
    // Read when the fixture is constructed, before SetUp changes the settings.
    remote::ClientSettings savedClient = remote::GetClientSettings();
    std::unique_ptr<common::TModuleLibrary> lib;
    std::unique_ptr<os::TLibrary> cards;
    std::size_t seenCards = 0;
    std::filesystem::path modules;
    common::AppHandle savedHandle = 0;
    // The keys RecordMaker has taken, kept so that TearDown can clear exactly those.
    std::vector<std::pair<std::string, std::string>> registered;
    std::vector<std::string> made;
    std::vector<common::TFrameContext> contexts;
};

} // namespace frontdesk::testing
