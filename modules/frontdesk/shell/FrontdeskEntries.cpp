// The reception library's entries (FrontdeskState.h).

#include "modules/frontdesk/shell/FrontdeskState.h"

#include "modules/frontdesk/shell/Tfrm_Reseption.h"

#include "common/entry/EntryWindow.h"
#include "common/entry/FrameMakers.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_seachUSMAT.h"
#include "common/rights/TCheckData.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace frontdesk {

namespace {

void TakeHandle(common::AppHandle app) {
    Reception().SavedAppHandle = vcl::Application->Handle();
    vcl::Application->SetHandle(app);
}

void GiveHandleBack() {
    vcl::Application->SetHandle(Reception().SavedAppHandle);
}

common::TCheckData* MakeCheck(Tfrm_Reseption& window, common::Server server, const std::string& login,
                              const std::string& password) {
    return common::MakeRightsCheck(window, common::TCheckDataBuild::Frontdesk, server, login, password);
}

void Refuse(const std::string& login) {
    common::ShowRefusal(login);
}

void Keep(Tfrm_Reseption& window, common::Server server, const std::string& login, const std::string& password) {
    window.Login = login;
    window.Password = password;
    window.SetServer(server);
}

// The rights-built menus into the hidden group bar and MainMenu1 (not the window's bar), bound.
void BuildMenus(Tfrm_Reseption& window, common::TCheckData& check, bool copyImages) {
    if (copyImages) common::CopyCheckImages(check, *window.ImageList1);
    check.CREATE_MENU_LEFT(*window.RzGroupBar1);
    window.SetMenu(nullptr);
    check.CREATE_MENU_TOP_(*window.MainMenu1);
    window.ItemDrawer1->Activate();
    window.BindMenuItems();
}

void ReleaseWindow() {
    auto& state = Reception();
    if (!state.Window) return;
    Tfrm_Reseption* window = state.Window;
    state.Window = nullptr;
    state.Check = nullptr;
    delete window;
    GiveHandleBack();
}

template <typename F> void Making(F&& body) {
    try {
        body();
    } catch (...) {
        if (Reception().Window)
            ReleaseWindow();
        else
            GiveHandleBack();
        throw;
    }
}

} // namespace

TReceptionState& Reception() {
    static TReceptionState state;
    return state;
}

void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    TakeHandle(app);
    struct Back {
        ~Back() { GiveHandleBack(); }
    } back;
    // owned here, not by the application: the docked window of the same name may live beside it
    auto window = std::make_unique<Tfrm_Reseption>(nullptr);
    auto* check = MakeCheck(*window, server, login, password);
    if (!check->Get_GO()) {
        Refuse(login);
        return;
    }
    BuildMenus(*window, *check, true);
    Keep(*window, server, login, password);
    window->ApplyUserRights();
    window->SetWindowState(vcl::wsMaximized);
    auto item = std::make_unique<vcl::TMenuItem>(nullptr);
    item->SetCaption("123");
    item->SetTag(1799);
    item->OnClick = [w = window.get()](vcl::TObject* sender) { w->DispatchMenuCode(sender); };
    item->Click();
    window->ShowModal();
}

void SeePriceUslug(common::AppHandle app, common::Server server) {
    TakeHandle(app);
    struct Back {
        ~Back() { GiveHandleBack(); }
    } back;
    vcl::TForm form(vcl::Application);
    auto* frame = new common::Tfr_seachUSMAT(&form);
    frame->SetRemoteServer(server);
    frame->ReloadPrice();
    form.ShowModal();
}

void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password) {
    auto& state = Reception();
    if (state.Window) {
        state.Window->Show();
        if (state.Window->WindowState() == vcl::wsMinimized) state.Window->SetWindowState(vcl::wsNormal);
        return;
    }
    TakeHandle(app);
    Making([&] {
        state.Window = new Tfrm_Reseption(vcl::Application);
        state.Check = MakeCheck(*state.Window, server, login, password);
        if (!state.Check->Get_GO()) {
            Refuse(login);
            ReleaseWindow();
            return;
        }
        Keep(*state.Window, server, login, password);
        BuildMenus(*state.Window, *state.Check, false);
        state.Window->ApplyUserRights();
        state.Window->ClickCatalogueItem("Картотека");
        state.Window->SetWindowState(vcl::wsMaximized);
        state.Window->Show();
    });
}

void LoadNM_Modul(common::AppHandle app, int host, int value, int top, common::Server server, const std::string& login,
                  const std::string& password) {
    auto& state = Reception();
    if (state.Window) {
        state.Window->HostWindow = host;
        state.Window->ShellValue = value;
        state.Window->TopOffset = top;
        state.Window->Show();
        return;
    }
    TakeHandle(app);
    Making([&] {
        state.Window = new Tfrm_Reseption(vcl::Application);
        Tfrm_Reseption& window = *state.Window;
        window.HostWindow = host;
        window.SetServer(server);
        window.ShellValue = value;
        window.TopOffset = top;
        window.SetTop(top);
        window.SetBorderStyle(vcl::bsNone);
        window.SetWindowState(vcl::wsMaximized);
        try {
            rtl::Variant param;
            server->AppServer()->Call("getIDParam", {com::ByRef(param)});
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Ошибка -> " + e.Message(), vcl::mtError, vcl::mbOK);
        }
        state.Check = MakeCheck(window, server, login, password);
        if (!state.Check->Get_GO()) {
            Refuse(login);
            ReleaseWindow();
            return;
        }
        Keep(window, server, login, password);
        window.RefreshInfoPanel(); // the information page once, failures ignored
        window.SetMenu(nullptr);
        window.ItemDrawer1->Activate();
        try {
            window.ApplyUserRights();
        } catch (const rtl::Exception&) {
            vcl::MessageDlg("Err 100.001", vcl::mtWarning, vcl::mbOK);
        }
        try {
            window.ClickCatalogueItem("Картотека");
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg(e.Message() + "\r\nErr 100.002", vcl::mtWarning, vcl::mbOK);
        }
        window.Show();
        try {
            if (auto maker = common::FindFrameMaker("frontdesk.info", "load")) {
                common::TFrameContext context;
                context.Server = server;
                context.Host = &window;
                maker(*window.RzPlaceFraim, context);
            }
        } catch (const std::exception&) {
        }
    });
}

void HideNM_Modul() {
    if (auto* window = Reception().Window) window->Hide();
}

void CloseNM_Modul() {
    auto& state = Reception();
    if (!state.Window) return;
    state.Window->Close();
    ReleaseWindow();
}

} // namespace frontdesk
