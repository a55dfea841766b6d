#pragma once
// The stock library loaded by name from the build's module folder and called as the shell calls it, over
// the real application server in-process on the reference database. The stock server is the same server
// under its second class, listening on loopback and registered in the activation registry as the
// installation writes it; every connection to it is a session of its own over the same database, and the
// fixture can make its next connections fail (FailStockConnections). The fake clock runs on its own, so
// the entries' wait between two attempts costs nothing. Users: "admin" / "pw" (id 1, doctor 42, every row
// of the window granted), "closed" / "pw" (id 2, doctor 43, the window refused). The outside libraries
// the window calls are looked for in a module folder of the test's own (Install copies one there).

#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/ModuleFolder.h"

#include "os/Clock.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Help.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace storeroom::testing {

using TLoadNM_Modul = common::TLoadNM_ModulStock;

class RecordingHelp : public vcl::THelpService {
public:
    std::vector<std::string> commands;
    void ShowContents(const std::string& file) override { commands.push_back("contents " + file); }
    void ShowTopic(const std::string& file, const std::string& topic) override {
        commands.push_back("topic " + file + " " + topic);
    }
};

class StoreroomTest : public common::testing::ExecutorTest {
protected:
    static constexpr const char* kOtherClinic = "{B2C4D6E8-1A3B-4C5D-8E9F-0A1B2C3D4E5F}";

    void SetUp() override {
        ExecutorTest::SetUp();
        clock.SetAutoAdvance(true);
        scoped = std::make_unique<os::ScopedClock>(clock);
        Exec("insert into dbo.mkuser (mklog, avlog, mkpas, IDDOCTOR, NameDoc) values "
             "(N'admin', N'admin', N'pw', 42, N'Кладовщик А.А.'), (N'closed', N'closed', N'pw', 43, N'Закрытый')");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc) "
             "values (newid(), " + c + ", 1, 42, N'admin', N'admin', N'Кладовщик А.А.'), "
             "(newid(), " + c + ", 2, 43, N'closed', N'closed', N'Закрытый')");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 0 from dbo.mkclasses "
             "where classname = 'Tfrm_stock'");
        // the stocks: under this clinic's root "Склад" the main stock 2 and the pharmacy 3; another clinic
        // with its own two
        const std::string o = std::string("'") + kOtherClinic + "'";
        Exec(std::string("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values (") + o +
             ", 2, N'Клиника на Лесной')");
        Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values "
             "(" + c + ", 1, null, N'Склад', 0), (" + c + ", 2, 1, N'Основной склад', 0), (" + c +
             ", 3, 1, N'Аптека', 0), (" + o + ", 1, null, N'Склад Лесной', 0), (" + o +
             ", 2, 1, N'Процедурная Лесная', 0)");
        StartStockServer();
        os::SetModuleFolder(std::filesystem::path(STOREROOM_FILE).parent_path());
        lib = common::TModuleLibrary::Open("storeroom", false);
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
        if (lib) Call<common::TCloseNM_Modul>("CloseNM_Modul");
        vcl::SetHelpService(nullptr);
        for (const auto& key : registered) common::RegisterFrameMaker(key.first, key.second, {});
        vcl::Application->SetHandle(savedHandle);
        lib.reset();
        os::SetModuleFolder({});
        vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
        remote::ActivationRegistry::Default().Unregister(kStockProgId);
        if (stockHost) stockHost->Stop();
        stockHost.reset();
        remote::SetClientSettings(savedClient);
        scoped.reset();
        ExecutorTest::TearDown();
    }

    // The stock server on loopback, registered under its class.
    void StartStockServer() {
        remote::HostOptions o;
        o.installationKey = kKey;
        o.timerThread = false;
        o.listen.push_back({"127.0.0.1", 0, ""});
        stockHost = std::make_unique<remote::RemoteHost>(o);
        com::ClassInfo info = pelmora::TPelmoServer::StockClassInfoFor(state);
        auto inner = info.factory;
        info.factory = [this, inner]() -> com::DispatchPtr {
            ++stockConnections;
            if (failuresLeft > 0) {
                --failuresLeft;
                throw rtl::Exception("The stock server is not running");
            }
            return inner();
        };
        stockHost->AddClass(std::move(info));
        stockHost->Start();
        remote::ActivationRegistry::Default().Register(pelmora::StockActivationEntry(stockHost->Bound().at(0)));
        savedClient = remote::GetClientSettings();
        remote::ClientSettings s = savedClient;
        s.installationKey = kKey;
        remote::SetClientSettings(s);
    }
    // The next `n` connections to the stock server fail.
    void FailStockConnections(int n) { failuresLeft = n; }

    template <typename F> F Entry(const char* name) { return lib->Function<F>(name, false); }
    template <typename F, typename... A> void Call(const char* name, A&&... args) {
        Entry<F>(name)(std::forward<A>(args)...);
    }
    void LoadNM(const std::string& login, int top = 40, common::AppHandle app = kShellHandle) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<TLoadNM_Modul>("LoadNM_Modul", app, 7, 0, top, &connection, &connection, l.c_str(), p.c_str());
    }
    void Modal(const char* entry, const std::string& login, common::AppHandle app = kShellHandle) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TModalEntry>(entry, app, &connection, l.c_str(), p.c_str());
    }

    static vcl::TCustomForm* Window() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfrm_stock") return vcl::Screen->Forms(i);
        return nullptr;
    }
    static int WindowCount() {
        int n = 0;
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfrm_stock") ++n;
        return n;
    }
    // A menu item of the window's top menu with a code (null when none).
    static vcl::TMenuItem* MenuItemOf(vcl::TCustomForm& window, int code) {
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* item = dynamic_cast<vcl::TMenuItem*>(window.Components(i)))
                if (item->Tag() == code && item->Parent() && item->Parent()->Parent()) return item;
        return nullptr;
    }

    // A maker that makes an empty named panel and records its key.
    void RecordMaker(const std::string& family, const std::string& key) {
        registered.emplace_back(family, key);
        common::RegisterFrameMaker(family, key, [this, key](vcl::TWinControl& parent, const common::TFrameContext& c) {
            made.push_back(key + " doctor=" + std::to_string(c.DoctorId) + " login=" + c.Login);
            auto* panel = new vcl::TPanel(&parent);
            panel->SetName("made_" + key);
            panel->SetParent(&parent);
            return static_cast<vcl::TControl*>(panel);
        });
    }
    void Install(const char* file, const std::string& name) { common::testing::InstallLibrary(modules, file, name); }
    std::string Log(const std::string& name) const { return common::testing::StandInLog(name); }
    void RaiseNext(const std::string& name) { common::testing::RaiseNextCall(name); }
    // Rows of a select on the application server, fields joined by "|".
    std::vector<std::string> Select(const std::string& sql, std::vector<std::string> fields) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clTestSelect", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        std::vector<std::string> rows;
        if (!ds.Active()) return rows;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            std::string row;
            for (std::size_t i = 0; i < fields.size(); ++i)
                row += (i ? "|" : "") + (ds.FieldByName(fields[i]).IsNull() ? std::string("NULL")
                                                                             : ds.FieldByName(fields[i]).AsString());
            rows.push_back(row);
        }
        return rows;
    }

    static constexpr common::AppHandle kShellHandle = 0x5E11;
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 17, 9, 30, 0)};
    std::unique_ptr<os::ScopedClock> scoped;
    std::unique_ptr<remote::RemoteHost> stockHost;
    remote::ClientSettings savedClient;
    std::atomic<int> failuresLeft{0};
    std::atomic<int> stockConnections{0};
    std::unique_ptr<common::TModuleLibrary> lib;
    std::filesystem::path modules;
    RecordingHelp help;
    common::AppHandle savedHandle = 0;
    std::vector<std::pair<std::string, std::string>> registered;
    std::vector<std::string> made;
};

} // namespace storeroom::testing
