// The stock library's entries (StoreroomState.h).

#include "modules/storeroom/entry/StoreroomState.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/entry/Tfrm_ListStokov.h"
#include "modules/storeroom/window/Tfrm_stock.h"

#include "common/frames/ItemDrawer.h"
#include "common/rights/TCheckData.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

// Carries out the calls by which a host program opens the stock window or the write-off editor.
// The modal and non-modal window calls share one state object holding the window, its rights check
// and the saved application handles, and most of them build the window through one common routine,
// while the resident call builds its own borderless variant. The write-off calls leave that window
// alone: they settle on a stock number first, stop on a negative one, and run a document editor
// that lives for the call. In each case the application handle is switched before any of these
// windows is made.
constexpr int kModalTop = 51;

// getIDParam of an application server: the configuration the stock server is handed; 0 after the error box.
int ConfigurationOf(common::Server server) {
    // The server writes its answer into the local variant through the by-reference argument. A
    // failure is reported here and becomes 0, so callers carry on and connect with configuration
    // 0.
    try {
        rtl::Variant value;
        server->AppServer()->Call("getIDParam", {com::ByRef(value)});
        return value.AsInteger();
    } catch (const std::exception& e) {
        vcl::MessageDlg(std::string(" -> ") + e.what(), vcl::mtError, vcl::mbOK);
        return 0;
    }
}

// Has no guard of its own: a failing call leaves through the caller, and LoadNM_Modul therefore
// wraps it.
int DoctorIdOf(common::Server server, const std::string& login) {
    rtl::Variant id;
    server->AppServer()->Call("GetIDFromLog", {login, com::ByRef(id)});
    return id.AsInteger();
}

enum class TWindowEntry { Main, Self, NonModal };

// Makes the shared window with its connection and rights; false when the user is refused.
bool SetUpWindow(TWindowEntry entry, common::Server server, const std::string& login, const std::string& password) {
    auto& main = Stock().Main;
    main.Window = new Tfrm_stock(vcl::Application);
    Tfrm_stock& window = *main.Window;
    window.GeneralMode = true;
    window.ShowCatalogueLayout(false);
    window.ConnectStockServer(ConfigurationOf(server));
    main.Check = common::MakeRightsCheck(window, common::TCheckDataBuild::Storeroom, server, login, password);
    // Refusal leaves a window that is made and connected but has no login, menus, caption or top
    // offset. The caller decides whether to show or free it.
    if (!main.Check->Get_GO()) {
        common::ShowRefusal(login);
        return false;
    }
    window.Login = login;
    window.Password = password;
    main.Check->CREATE_MENU_LEFT(*window.RzGroupBar1);
    window.SetMenu(nullptr);
    // The modal entries take the id the rights check already holds; the non-modal one asks the
    // server by login.
    window.DoctorId = entry == TWindowEntry::NonModal ? DoctorIdOf(server, login) : main.Check->Get_DOCTOR_ID();
    common::CopyCheckImages(*main.Check, *window.ImageList1);
    window.RzGroupBar1->SetImages(window.ImageList1);
    main.Check->CREATE_MENU_TOP(*window.MainMenu1);
    window.MainMenu1->SetImages(window.ImageList1);
    window.ItemDrawer1->Activate();
    window.BindMenuItems();
    // The private mode is switched on only after the menus are built and bound, so those steps run
    // with GeneralMode still true.
    if (entry == TWindowEntry::Self) {
        window.GeneralMode = false;
        window.DoctorId = main.Check->Get_DOCTOR_ID();
    }
    window.SetCaption(entry == TWindowEntry::Self ? "Склад - Частный режим работы " : "Склад - Общий режим работы ");
    window.TopOffset = kModalTop;
    window.SetWindowState(vcl::wsMaximized);
    window.ApplyTop();
    window.ShowUserName(*server);
    return true;
}

void RunModal(TWindowEntry entry, common::AppHandle app, common::Server server, const std::string& login,
              const std::string& password) {
    auto& state = Stock();
    state.ModalHandle.Save();
    // When the application already runs under this handle the call ends without a window. Nothing
    // has been switched yet, so nothing has to be given back.
    if (app == state.ModalHandle.Value()) return;
    vcl::Application->SetHandle(app);
    state.Main.Handle = state.ModalHandle;
    state.Main.Making([&] {
        // Release follows in both cases: after the modal loop ends, or at once for a refused user,
        // whose window is not shown.
        if (SetUpWindow(entry, server, login, password)) state.Main.Window->ShowModal();
        state.Main.Release();
    });
}

// The write-off editor of one document, modal.
void ShowWriteOff(const std::string& caption, int cardMode, const std::string& tag, common::Server server, int stock,
                  int openMode) {
    // The editor is a local without an owner, so it is destroyed when this function returns. Its
    // properties must be set before SET_MAIN_PROPERTES_OF_DOCUMENT, which builds the document from
    // them.
    Tfrm_mkdocum editor(nullptr);
    editor.SetCaption(caption);
    editor.IsCardMode = cardMode;
    editor.TagDocument = tag;
    editor.TypeDoc = 2;
    editor.SubTypeDoc = 5;
    editor.SetConnection(server);
    editor.StockId = stock;
    editor.OpenMode = openMode;
    editor.SET_MAIN_PROPERTES_OF_DOCUMENT();
    editor.ShowModal();
}

} // namespace

TStockState& Stock() {
    // Built on the first call and kept until the program ends, so all entries work on the same
    // object.
    static TStockState state;
    return state;
}

void SeeScladMain(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    RunModal(TWindowEntry::Main, app, server, login, password);
}

void SeeScladSelf(common::AppHandle app, common::Server server, const std::string& login, const std::string& password) {
    RunModal(TWindowEntry::Self, app, server, login, password);
}

void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password) {
    auto& state = Stock();
    // An existing window is shown as it stands; the handle, server and login passed this time are
    // not used.
    if (state.Main.Window) {
        state.Main.Window->Show();
        return;
    }
    vcl::Application->SetHandle(app);
    state.Main.Handle = state.ResidentHandle;
    state.Main.Making([&] {
        SetUpWindow(TWindowEntry::NonModal, server, login, password);
        // a refused user still gets the window, without menus
        state.Main.Window->Show();
    });
}

void LoadNM_Modul(common::AppHandle app, int, int, int top, common::Server host, common::Server server,
                  const std::string& login, const std::string& password) {
    const int configuration = ConfigurationOf(host);
    auto& state = Stock();
    if (state.Main.Window) {
        state.Main.Window->TopOffset = top;
        state.Main.Window->Show();
        return;
    }
    state.ResidentHandle.Take(app);
    state.Main.Handle = state.ResidentHandle;
    state.Main.Making([&] {
        state.Main.Window = new Tfrm_stock(vcl::Application);
        Tfrm_stock& window = *state.Main.Window;
        window.GeneralMode = true;
        window.ShowCatalogueLayout(true);
        window.ConnectStockServer(configuration);
        window.TopOffset = top;
        window.ApplyTop();
        window.SetBorderStyle(vcl::bsNone);
        window.SetWindowState(vcl::wsMaximized);
        state.Main.Check = common::MakeRightsCheck(window, common::TCheckDataBuild::Storeroom, server, login, password);
        if (!state.Main.Check->Get_GO()) {
            common::ShowRefusal(login);
        } else {
            window.Login = login;
            window.Password = password;
            window.SetMenu(nullptr);
            window.ItemDrawer1->Activate();
            // A failed id lookup is shown and set-up goes on; without this guard the caption, the
            // catalogue and the final Show would be skipped. The catalogue step below is guarded
            // for the same reason.
            try {
                window.DoctorId = DoctorIdOf(server, login);
            } catch (const std::exception& e) {
                vcl::ShowMessage(e.what());
            }
            window.SetCaption("Склад - Общий режим работы ");
            window.ShowUserName(*server);
            try {
                window.SetupCatalogue();
            } catch (const std::exception& e) {
                vcl::ShowMessage(std::string("->") + e.what());
            }
        }
        window.Show();
    });
}

// Only hides: the window, its rights check and the handle stay, so a later LoadNM_Modul shows the
// same window again.
void HideNM_Modul() {
    if (auto* window = Stock().Main.Window) window->Hide();
}

void CloseNM_Modul() {
    auto& state = Stock();
    if (!state.Main.Window) return;
    state.Main.Window->Close();
    // Main.Handle may have been set by another entry, so the resident handle is selected before
    // Release.
    state.Main.Handle = state.ResidentHandle;
    state.Main.Release();
}

int WriteOffStock(int mode, common::Server server) {
    if (mode != 1) return 0;
    int stock = 0;
    // Accepting a clinic yields 0, which the caller treats like "no stock" and continues; only
    // cancelling gives -1.
    return ChooseStock(server, stock) ? stock : -1;
}

int CardWriteOffStock(int stock, int flag, int kind, common::Server server) {
    // The kind counts only for flag 1: flag 2 with kind 9 gives 0, flag 1 with kind 1 and stock 12
    // gives 12, flag 1 with kind 3 gives -1.
    if (flag != 1) return 0;
    if (kind == 1) return stock;
    if (kind == 2) {
        int chosen = 0;
        return ChooseStock(server, chosen) ? chosen : -1;
    }
    return -1;
}

void LOAD_NAKLAD_SPISANIE(common::AppHandle app, const std::string& docCode, int mode, common::Server server) {
    auto& state = Stock();
    state.ModalHandle.Save();
    if (app == state.ModalHandle.Value()) return;
    vcl::Application->SetHandle(app);
    // The destructor gives the handle back on each way out from here, including a cancelled
    // chooser or an exception. It is declared after the equal-handle return, which has switched
    // nothing.
    struct Back {
        ~Back() { Stock().ModalHandle.GiveBack(); }
    } back;
    const int stock = WriteOffStock(mode, server);
    if (stock < 0) return;
    ShowWriteOff("Документ: " + docCode, 0, docCode, server, stock, mode);
}

void LOAD_NAKLAD_SPISANIESTOM(common::AppHandle app, const std::string& card, int number, int stock, int flag, int kind,
                              common::Server server) {
    auto& state = Stock();
    state.ModalHandle.Save();
    if (app == state.ModalHandle.Value()) return;
    vcl::Application->SetHandle(app);
    struct Back {
        ~Back() { Stock().ModalHandle.GiveBack(); }
    } back;
    const int chosen = CardWriteOffStock(stock, flag, kind, server);
    if (chosen < 0) return;
    // The flag doubles as the editor's open mode, so flag 1 both settles the stock and starts a
    // new document. The card appears only in the caption; the number travels as the tag.
    ShowWriteOff("Списание на Пациента, карточка " + card, 1, std::to_string(number), server, chosen, flag);
}

} // namespace storeroom
