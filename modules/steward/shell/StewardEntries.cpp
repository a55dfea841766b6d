// The administration library's entries (StewardState.h).

#include "modules/steward/shell/StewardState.h"

#include "modules/steward/pricelist/Tfr_seachUSMAT.h"
#include "modules/steward/shell/TadminMenu.h"
#include "modules/steward/shell/Tfr_newadmin.h"

#include "common/entry/EntryWindow.h"
#include "common/frames/ItemDrawer.h"
#include "common/rights/TCheckData.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace steward {

namespace {

void TakeHandle(common::AppHandle app) {
    auto& state = Admin();
    state.SavedAppHandle = vcl::Application->Handle();
    vcl::Application->SetHandle(app);
}

void GiveHandleBack() {
    vcl::Application->SetHandle(Admin().SavedAppHandle);
}

common::TCheckData* MakeCheck(Tfr_newadmin& window, common::Server server, const std::string& login,
                              const std::string& password) {
    return common::MakeRightsCheck(window, common::TCheckDataBuild::Steward, server, login, password);
}

// The rights-built menus of a granted user, bound to the dispatcher; the top menu is the window's bar.
void BuildMenus(Tfr_newadmin& window, common::TCheckData& check) {
    common::CopyCheckImages(check, *window.ImageList1);
    check.CREATE_MENU_LEFT(*window.RzGroupBar1);
    window.RzGroupBar1->SetImages(window.ImageList1);
    window.SetMenu(nullptr);
    check.CREATE_MENU_TOP(*window.MainMenu1);
    window.MainMenu1->SetImages(window.ImageList1);
    window.SetMenu(window.MainMenu1);
    window.ItemDrawer1->Activate();
    window.BindMenuItems();
}

void Keep(Tfr_newadmin& window, common::Server server, const std::string& login, const std::string& password) {
    window.Login = login;
    window.Password = password;
    window.SetServer(server);
}

void Refuse(const std::string& login) {
    common::ShowRefusal(login);
}

// Frees AdminWindow with its checker and gives the handle back.
void ReleaseWindow() {
    auto& state = Admin();
    if (!state.AdminWindow) return;
    Tfr_newadmin* window = state.AdminWindow;
    state.AdminWindow = nullptr;
    state.AdminRightsCheck = nullptr;
    delete window;
    GiveHandleBack();
}

// Runs the making of AdminWindow; an exception releases the window and goes on to the entry's guard.
template <typename F> void Making(F&& body) {
    try {
        body();
    } catch (...) {
        if (Admin().AdminWindow)
            ReleaseWindow();
        else
            GiveHandleBack();
        throw;
    }
}

} // namespace

TAdminState& Admin() {
    static TAdminState state;
    return state;
}

std::string RefusalText(const std::string& login) {
    return common::RefusalText(login);
}

void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    TakeHandle(app);
    struct Back {
        ~Back() { GiveHandleBack(); }
    } back;
    // owned here, not by the application: the docked window of the same name may live beside it
    auto window = std::make_unique<Tfr_newadmin>(nullptr);
    auto* check = MakeCheck(*window, server, login, password);
    if (check->Get_GO()) {
        BuildMenus(*window, *check);
        Keep(*window, server, login, password);
        window->LoadModuleMenu();
        window->SetWindowState(vcl::wsMaximized);
        window->ShowModal();
    } else {
        Refuse(login);
    }
}

void SeePriceUslug(common::AppHandle app, common::Server server) {
    TakeHandle(app);
    struct Back {
        ~Back() { GiveHandleBack(); }
    } back;
    ShowQuickPriceList(server);
}

void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password) {
    auto& state = Admin();
    if (state.AdminWindow) {
        state.AdminWindow->Show();
        if (state.AdminWindow->WindowState() == vcl::wsMinimized) state.AdminWindow->SetWindowState(vcl::wsNormal);
        return;
    }
    TakeHandle(app);
    Making([&] {
        state.AdminWindow = new Tfr_newadmin(vcl::Application);
        state.AdminRightsCheck = MakeCheck(*state.AdminWindow, server, login, password);
        if (!state.AdminRightsCheck->Get_GO()) {
            Refuse(login);
            ReleaseWindow();
            return;
        }
        Keep(*state.AdminWindow, server, login, password);
        BuildMenus(*state.AdminWindow, *state.AdminRightsCheck);
        state.AdminWindow->LoadModuleMenu();
        state.AdminWindow->SetWindowState(vcl::wsMaximized);
        state.AdminWindow->Show();
    });
}

void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                  const std::string& login, const std::string& password) {
    auto& state = Admin();
    if (state.AdminWindow) {
        state.AdminWindow->Value1 = value1;
        state.AdminWindow->Value2 = value2;
        state.AdminWindow->TopOffset = top;
        state.AdminWindow->Show();
        return;
    }
    TakeHandle(app);
    Making([&] {
        state.AdminWindow = new Tfr_newadmin(vcl::Application);
        Tfr_newadmin& window = *state.AdminWindow;
        window.Value1 = value1;
        window.SetServer(server);
        window.Value2 = value2;
        window.TopOffset = top;
        window.SetTop(top);
        window.SetBorderStyle(vcl::bsNone);
        window.SetWindowState(vcl::wsMaximized);
        state.AdminRightsCheck = MakeCheck(window, server, login, password);
        if (!state.AdminRightsCheck->Get_GO()) {
            Refuse(login);
            ReleaseWindow();
            return;
        }
        Keep(window, server, login, password);
        BuildMenus(window, *state.AdminRightsCheck);
        window.LoadModuleMenu();
        window.Show();
    });
}

void HideNM_Modul() {
    if (auto* window = Admin().AdminWindow) window->Hide();
}

void CloseNM_Modul() {
    auto& state = Admin();
    if (!state.AdminWindow) return;
    state.AdminWindow->Close();
    ReleaseWindow();
}

} // namespace steward
