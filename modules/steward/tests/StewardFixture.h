#pragma once
// The administration library loaded by name from the build's module folder and called as the shell calls
// it, over the real application server in-process on the reference database (whose rights menus of the
// window come from db/data). Users: "admin" / "pw" (id 1, every row of the window granted), "closed" /
// "pw" (id 2, the window refused). The outside libraries the window calls are looked for in a module
// folder of the test's own (Install copies one there under a library's name); libsteward.so itself stays
// loaded from the build's folder.

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/ModuleFolder.h"

#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/Forms.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Help.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace steward::testing {

// The help commands the window gave.
class RecordingHelp : public vcl::THelpService {
public:
    std::vector<std::string> commands;
    void ShowContents(const std::string& file) override { commands.push_back("contents " + file); }
    void ShowTopic(const std::string& file, const std::string& topic) override {
        commands.push_back("topic " + file + " " + topic);
    }
};

class StewardTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, avlog, mkpas, IDDOCTOR, NameDoc) values "
             "(N'admin', N'admin', N'pw', 42, N'Админ А.А.'), (N'closed', N'closed', N'pw', 43, N'Закрытый')");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc) "
             "values (newid(), " + c + ", 1, 42, N'admin', N'admin', N'Админ А.А.'), "
             "(newid(), " + c + ", 2, 43, N'closed', N'closed', N'Закрытый')");
        // every row of the window for admin, the window refused to closed
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 0 from dbo.mkclasses "
             "where classname = 'Tfr_newadmin'");
        os::SetModuleFolder(std::filesystem::path(STEWARD_FILE).parent_path());
        lib = common::TModuleLibrary::Open("steward", false);
        ASSERT_TRUE(lib);
        modules = root / "modules";
        std::filesystem::create_directories(modules);
        os::SetModuleFolder(modules);
        vcl::SetHelpService(&help);
        savedHandle = vcl::Application->Handle();
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        Call<common::TCloseNM_Modul>("CloseNM_Modul");
        vcl::SetHelpService(nullptr);
        for (const auto& key : registered) common::RegisterFrameMaker(key.first, key.second, {});
        vcl::Application->SetHandle(savedHandle);
        lib.reset();
        os::SetModuleFolder({});
        vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
        ExecutorTest::TearDown();
    }

    template <typename F> F Entry(const char* name) { return lib->Function<F>(name, false); }
    template <typename F, typename... A> void Call(const char* name, A&&... args) {
        Entry<F>(name)(std::forward<A>(args)...);
    }
    void LoadNM(const std::string& login, int top = 40, common::AppHandle app = kShellHandle) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TLoadNM_Modul>("LoadNM_Modul", app, 7, 0, top, &connection, l.c_str(), p.c_str());
    }
    void ShowNM(const std::string& login) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TShowNMApplication>("ShowNMApplication", kShellHandle, &connection, l.c_str(), p.c_str());
    }

    // The module's window among the screen's forms (null when none).
    static vcl::TCustomForm* Window() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_newadmin") return vcl::Screen->Forms(i);
        return nullptr;
    }
    static int WindowCount() {
        int n = 0;
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_newadmin") ++n;
        return n;
    }
    // The window's top menu item of a code (null when none).
    static vcl::TMenuItem* MenuItemOf(vcl::TCustomForm& window, int code) {
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* item = dynamic_cast<vcl::TMenuItem*>(window.Components(i)))
                if (item->Tag() == code && item->Parent() && item->Parent()->Parent()) return item;
        return nullptr;
    }
    // Clicks the top menu's item of a code.
    void ClickCode(int code) {
        auto* window = Window();
        ASSERT_TRUE(window);
        auto* item = MenuItemOf(*window, code);
        ASSERT_TRUE(item) << code;
        item->Click();
    }

    // A maker that makes an empty named panel and records its key and context.
    void RecordMaker(const std::string& family, const std::string& key) {
        registered.emplace_back(family, key);
        common::RegisterFrameMaker(family, key, [this, key](vcl::TWinControl& parent, const common::TFrameContext& c) {
            made.push_back(key + " group=" + std::to_string(c.GroupId) + " login=" + c.Login +
                           (c.Title.empty() ? "" : " title=" + c.Title) + (c.Images ? " images" : ""));
            auto* panel = new vcl::TPanel(&parent);
            panel->SetName("made_" + key);
            panel->SetParent(&parent);
            return static_cast<vcl::TControl*>(panel);
        });
    }

    // Copies a built library into the test's module folder under a library name.
    void Install(const char* file, const std::string& name) { common::testing::InstallLibrary(modules, file, name); }
    std::string Log(const std::string& name) const { return common::testing::StandInLog(name); }
    void RaiseNext(const std::string& name) { common::testing::RaiseNextCall(name); }

    static constexpr common::AppHandle kShellHandle = 0x5E11;
    std::unique_ptr<common::TModuleLibrary> lib;
    std::filesystem::path modules;
    RecordingHelp help;
    common::AppHandle savedHandle = 0;
    std::vector<std::pair<std::string, std::string>> registered;
    std::vector<std::string> made;
};

} // namespace steward::testing
