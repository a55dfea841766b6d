// The designer library's entries (FormsmithState.h).

#include "modules/formsmith/entry/FormsmithState.h"

#include "modules/formsmith/entry/Tfr_neweditor.h"

#include "common/rights/TCheckData.h"

#include "vcl/Forms.h"

#include <memory>

namespace formsmith {

namespace {

// Called only after the rights check has passed, so a refused window never receives the login and
// password.
void Keep(Tfr_neweditor& window, common::Server server, const std::string& login, const std::string& password) {
    window.Login = login;
    window.Password = password;
    window.SetRemoteServer(server);
}

} // namespace

TFormsmithState& State() {
    static TFormsmithState state;
    return state;
}

void EditorSee(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    common::TSavedHandle saved;
    saved.Take(app);
    // Declared before the window, so it is destroyed after it: the window goes first, then the
    // handle is given back. This holds for the refusal's early return and for exceptions too.
    struct Back {
        common::TSavedHandle& saved;
        ~Back() { saved.GiveBack(); }
    } back{saved};
    // owned here: the resident window of the same class may live beside it
    auto window = std::make_unique<Tfr_neweditor>(nullptr);
    auto* check = common::MakeRightsCheck(*window, common::TCheckDataBuild::Steward, server, login, password);
    if (!check->Get_GO()) {
        common::ShowRefusal(login);
        return;
    }
    window->SetMenu(nullptr);
    // Must precede PrepareMenu, which copies the server, login and password from the window into
    // the menu.
    Keep(*window, server, login, password);
    window->PrepareMenu();
    window->SetWindowState(vcl::wsMaximized);
    window->ShowModal();
}

void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                  const std::string& login, const std::string& password) {
    auto& designer = State().Designer;
    // For a living window the server, login, password and application handle of this call are
    // ignored and the rights are not checked again. Another user needs CloseNM_Modul first.
    if (designer.Window) {
        designer.Window->ShellValue1 = value1;
        designer.Window->ShellValue2 = value2;
        designer.Window->TopOffset = top;
        designer.Window->Show();
        return;
    }
    designer.Handle.Take(app);
    designer.Making([&] {
        designer.Window = new Tfr_neweditor(vcl::Application);
        Tfr_neweditor& window = *designer.Window;
        window.ShellValue1 = value1;
        window.ShellHandle = app;
        window.SetRemoteServer(server);
        window.ShellValue2 = value2;
        // Set before the window is maximised, because WMGetMinMaxInfo works out the maximised
        // position and height from TopOffset.
        window.TopOffset = top;
        window.ApplyTopOffset();
        window.SetBorderStyle(vcl::bsNone);
        window.SetWindowState(vcl::wsMaximized);
        designer.Check = common::MakeRightsCheck(window, common::TCheckDataBuild::Steward, server, login, password);
        if (designer.Check->Get_GO()) {
            Keep(window, server, login, password);
            window.SetMenu(nullptr);
            window.PrepareMenu();
        } else {
            // The window stays alive after a refusal, but PrepareMenu is not run, so its menu is
            // never loaded.
            common::ShowRefusal(login);
        }
        window.Show();
    });
}

// Only hides: the window stays in the state, so the next LoadNM_Modul takes its short path.
void HideNM_Modul() {
    if (auto* window = State().Designer.Window) window->Hide();
}

void CloseNM_Modul() {
    auto& designer = State().Designer;
    if (!designer.Window) return;
    designer.Window->Close();
    designer.Release();
}

} // namespace formsmith
