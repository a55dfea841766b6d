// The cash register library's entries (TillState.h).

#include "modules/till/entry/TillState.h"

#include "modules/till/entry/Tfr_kassa.h"

#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_seachUSMAT.h"
#include "common/rights/TCheckData.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace till {

namespace {

// The rights check of a new window; true when it grants the window (the refusal box shown otherwise).
bool CheckRights(common::TEntryWindow<Tfr_kassa>& entry, common::Server server, const std::string& login,
                 const std::string& password) {
    // The check is kept in the entry, not in a local, because BuildMenu later takes the icons and
    // the menu from it.
    entry.Check = common::MakeRightsCheck(*entry.Window, common::TCheckDataBuild::Steward, server, login, password);
    if (entry.Check->Get_GO()) return true;
    common::ShowRefusal(login);
    return false;
}

// Must run before LoadCatalogue, which reads the login, password and server from the window.
void Keep(Tfr_kassa& window, common::Server server, const std::string& login, const std::string& password) {
    window.Login = login;
    window.Password = password;
    window.SetServer(server);
}

// The rights-built top menu as the window's bar, drawn by the item drawer, its coded items bound.
void BuildMenu(Tfr_kassa& window, common::TCheckData& check) {
    common::CopyCheckImages(check, *window.ImageList1);
    // The menu is taken off the window while it is rebuilt and put back once its items and images
    // are in place.
    window.SetMenu(nullptr);
    check.CREATE_MENU_TOP(*window.MainMenu1);
    window.MainMenu1->SetImages(window.ImageList1);
    window.SetMenu(window.MainMenu1);
    window.ItemDrawer1->Activate();
    // Binding comes after CREATE_MENU_TOP because it works on the menu items that exist at that
    // moment.
    window.BindMenuHandlers();
}

// The catalogue's menu; a failure that is not the menu read's own (the user's group) is shown.
void LoadCatalogue(Tfr_kassa& window) {
    try {
        window.SetupCatalogue();
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
}

} // namespace

TTillState& Till() {
    // Created on the first call and shared by the entries and the window's menu handler for the
    // rest of the run.
    static TTillState state;
    return state;
}

// Works on a local entry and leaves state.Main alone, so a resident window can stay open beside
// the modal one.
void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    auto& state = Till();
    state.ModalHandle.Take(app);
    common::TEntryWindow<Tfr_kassa> modal;
    modal.Handle = state.ModalHandle;
    modal.Making([&] {
        // owned here, not by the application: the docked window of the same name may live beside it
        modal.Window = new Tfr_kassa(nullptr);
        if (CheckRights(modal, server, login, password)) {
            BuildMenu(*modal.Window, *modal.Check);
            Keep(*modal.Window, server, login, password);
            LoadCatalogue(*modal.Window);
            modal.Window->SetWindowState(vcl::wsMaximized);
            modal.Window->ShowModal();
        }
        // Reached both after a refusal and after ShowModal returns, which happens only when the
        // user closes the window; until then the window and its check stay alive.
        modal.Release();
    });
}

void SeePriceUslug(common::AppHandle app, common::Server server) {
    auto& state = Till();
    state.ModalHandle.Take(app);
    // The destructor gives the handle back on a normal return and on an exception alike. As back
    // is declared before form, it is destroyed after it, so the form is gone by the time the
    // handle is returned.
    struct Back {
        ~Back() { Till().ModalHandle.GiveBack(); }
    } back;
    vcl::TForm form(vcl::Application);
    // The form owns the frame and frees it when it goes out of scope, so there is no delete here.
    auto* frame = new common::Tfr_seachUSMAT(&form);
    frame->SetRemoteServer(server);
    frame->ReloadPrice();
    form.ShowModal();
}

void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password) {
    auto& state = Till();
    // An existing window is only brought back, restored first to normal size if it was minimised.
    // The server, login and password of this call are not applied to it.
    if (state.Main.Window) {
        state.Main.Window->Show();
        if (state.Main.Window->WindowState() == vcl::wsMinimized) state.Main.Window->SetWindowState(vcl::wsNormal);
        return;
    }
    // The handle is set directly, without Take, so this entry saves no earlier handle of its own
    // in ResidentHandle.
    vcl::Application->SetHandle(app);
    state.Main.Handle = state.ResidentHandle;
    state.Main.Making([&] {
        state.Main.Window = new Tfr_kassa(vcl::Application);
        if (!CheckRights(state.Main, server, login, password)) {
            state.Main.Release();
            return;
        }
        Tfr_kassa& window = *state.Main.Window;
        Keep(window, server, login, password);
        BuildMenu(window, *state.Main.Check);
        LoadCatalogue(window);
        window.SetWindowState(vcl::wsMaximized);
        window.Show();
    });
}

// The two unnamed integers are not used. If the window already exists, only the top offset is
// taken over from the new call; the user and the server remain those it was made with.
void LoadNM_Modul(common::AppHandle app, int, int, int top, common::Server server, const std::string& login,
                  const std::string& password) {
    auto& state = Till();
    if (state.Main.Window) {
        state.Main.Window->TopOffset = top;
        state.Main.Window->Show();
        return;
    }
    state.ResidentHandle.Take(app);
    state.Main.Handle = state.ResidentHandle;
    state.Main.Making([&] {
        state.Main.Window = new Tfr_kassa(vcl::Application);
        Tfr_kassa& window = *state.Main.Window;
        window.SetServer(server);
        window.TopOffset = top;
        window.SetWindowTop();
        window.SetBorderStyle(vcl::bsNone);
        window.SetWindowState(vcl::wsMaximized);
        if (!CheckRights(state.Main, server, login, password)) {
            state.Main.Release();
            return;
        }
        // Keep must come before CheckUserLock, which queries by the stored login and password.
        // That check in turn comes before LoadCatalogue, because it fills the DoctorId handed to
        // the catalogue.
        Keep(window, server, login, password);
        window.SetMenu(nullptr);
        if (window.CheckUserLock()) {
            vcl::MessageDlg(kLockedText, vcl::mtWarning, vcl::mbOK);
            state.Main.Release();
            return;
        }
        BuildMenu(window, *state.Main.Check);
        LoadCatalogue(window);
        window.SetWindowState(vcl::wsMaximized);
        window.Show();
    });
}

void HideNM_Modul() {
    // Hiding keeps the window with its user and open pages, so the next LoadNM_Modul shows it
    // again without a new rights check.
    if (auto* window = Till().Main.Window) window->Hide();
}

void CloseNM_Modul() {
    auto& state = Till();
    if (!state.Main.Window) return;
    state.Main.Window->Close();
    // The saved handle is put into the entry before Release, so that the one current at closing
    // time is given back, not the one from when the window was made.
    state.Main.Handle = state.ResidentHandle;
    state.Main.Release();
}

} // namespace till
