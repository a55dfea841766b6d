// A module library for the tests of the shell and of the entry contract: it exports the entry points of
// a resident module and keeps a journal of its calls that the tests read (TestModuleJournal).
//
// LoadNM_Modul creates one borderless window, maximised below the top offset, and shows it; a repeated
// call stores the integers and shows it again. HideNM_Modul hides it, CloseNM_Modul frees it.
// ShowNMApplication, AdminPlace and SeePriceUslug run a modal window named "frmTestModal".
// TestModuleThrowNext(1) makes the next entry throw from its body. Built as "testbare" it exports
// CloseNM_Modul only.

#include "common/entry/ModuleEntry.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Forms.h"

#include <string>

namespace {

class TTestModuleWindow : public vcl::TForm {
public:
    explicit TTestModuleWindow(vcl::TComponent* owner) : vcl::TForm(owner) {
        SetName("frmTestModule");
        SetBorderStyle(vcl::bsNone);
        DoCreate();
    }
    int top = 0;
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override {
        info.ptMaxPosition.Y += top;
        info.ptMaxSize.Y -= top;
    }
};

struct State {
    std::string journal;
    TTestModuleWindow* window = nullptr;
    bool throwNext = false;
};

State& S() {
    static State s;
    return s;
}

void Log(const std::string& line) {
    S().journal += line;
    S().journal += '\n';
}

#ifndef TESTMODULE_BARE
void MaybeThrow(const char* entry) {
    if (!S().throwNext) return;
    S().throwNext = false;
    throw rtl::Exception(std::string("Сбой в ") + entry);
}

// The user's group by the server's GetUserPas: the connection works and the texts decode.
int GroupOf(common::Server server, const std::string& login, const std::string& password) {
    if (!server) return -2;
    rtl::Variant group;
    server->AppServer()->Call("GetUserPas", {login, password, com::ByRef(group)});
    return group.AsInteger();
}

void Modal(const char* entry, common::AppHandle app, common::Server server, common::Text login,
           common::Text password) {
    common::RunEntry(app, [&] {
        Log(std::string(entry) + " app=" + std::to_string(vcl::Application->Handle()) +
            " login=" + (login ? login : "") + " group=" +
            std::to_string(login ? GroupOf(server, common::EntryText(login), common::EntryText(password)) : 0));
        MaybeThrow(entry);
        vcl::TForm form(nullptr);
        form.SetName("frmTestModal");
        form.ShowModal();
        Log(std::string(entry) + " closed");
    });
}
#endif

} // namespace

#ifndef TESTMODULE_BARE

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top,
                                       common::Server server, common::Text login, common::Text password) {
    common::RunEntry(app, [&] {
        Log("LoadNM_Modul app=" + std::to_string(vcl::Application->Handle()) + " values=" +
            std::to_string(value1) + "," + std::to_string(value2) + " top=" + std::to_string(top) +
            " login=" + (login ? login : "") +
            " group=" + std::to_string(GroupOf(server, common::EntryText(login), common::EntryText(password))));
        MaybeThrow("LoadNM_Modul");
        auto& s = S();
        if (!s.window) {
            s.window = new TTestModuleWindow(nullptr); // the module owns it: freed by CloseNM_Modul
            Log("create");
        }
        s.window->top = top;
        s.window->SetWindowState(vcl::wsNormal);
        s.window->SetWindowState(vcl::wsMaximized);
        s.window->Show();
    });
}

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] {
        Log("HideNM_Modul");
        if (S().window) S().window->Hide();
    });
}

CORVALT_MODULE_ENTRY void ShowNMApplication(common::AppHandle app, common::Server server, common::Text login,
                                            common::Text password) {
    Modal("ShowNMApplication", app, server, login, password);
}

CORVALT_MODULE_ENTRY void AdminPlace(common::AppHandle app, common::Server server, common::Text login,
                                     common::Text password) {
    Modal("AdminPlace", app, server, login, password);
}

CORVALT_MODULE_ENTRY void SeePriceUslug(common::AppHandle app, common::Server server) {
    Modal("SeePriceUslug", app, server, nullptr, nullptr);
}

CORVALT_MODULE_ENTRY void TestModuleThrowNext(int on) {
    S().throwNext = on != 0;
}

#endif

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] {
        Log("CloseNM_Modul");
        delete S().window;
        S().window = nullptr;
    });
}

CORVALT_MODULE_ENTRY const char* TestModuleJournal() {
    return S().journal.c_str();
}

// Not an entry: hidden, so a look-up by name finds nothing.
void TestModuleHidden() {}
