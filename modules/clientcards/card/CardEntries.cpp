/*
 * Opens the card windows behind the library's entries, in two ways. The modal pair, KartaSee and
 * KartaSee_Global, builds a window for the one call, checks the user's rights, fills the window,
 * runs SET_REZHIM_WORK and then shows it. They differ in the connection: the first works over the
 * caller's, the second opens its own and closes it at the end. The non-modal functions share
 * g_list, which the first OpenNonModalListKarts makes; ShowNM_KartSee keeps a separate window of
 * its own.
 */
#include "modules/clientcards/card/CardEntries.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/card/Tfrm_ListK.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TCheckData.h"

#include "com/Dispatch.h"
#include "os/Clock.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>
#include <memory>

namespace clientcards {

namespace {

void ErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

std::string ErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// The result holds a plain pointer to the window, so callers declare it after the window and it is
// destroyed first. Get_GO is asked only once server, name and password are set.
std::unique_ptr<common::TCheckData> MakeRights(TnewMorda& window, remote::TCustomRemoteServer* server,
                                                const std::string& login, const std::string& password) {
    auto rights = std::make_unique<common::TCheckData>(vcl::Application, common::TCheckDataBuild::ClientCards);
    rights->Window = &window;
    rights->mk_GetRSS(server);
    rights->Set_US_NAME(login);
    rights->Set_US_PASS(password);
    return rights;
}

void AccessDenied(const std::string& login) { ErrorBox("Доступ для пользователя " + login + " закрыт !"); }

// The lock check, then the modal window when it is ready.
void CheckAndShowModal(TnewMorda& window, const std::string& login) {
    // A lock wins over Ready. A window that is neither locked nor ready is not shown, and no
    // message is given here.
    if (window.IsUserLocked())
        ErrorBox("Действия пользователя : " + login + " с картой заблокированы!");
    else if (window.Ready)
        window.ShowModal();
}

Tfrm_ListK* g_list = nullptr;

} // namespace

void KartaSee(const std::string& login, const std::string& password, const std::string& card,
              const std::string& openCode, common::Server server) {
    // the window is the entry's own (a second card window cannot share the application as owner: the
    // names of the components of one owner are unique)
    auto window = std::make_unique<TnewMorda>(nullptr);
    auto rights = MakeRights(*window, server, login, password);
    // A refused user leaves before the window is given a server or a card.
    if (!rights->Get_GO()) {
        AccessDenied(login);
        return;
    }
    window->Login = login;
    window->Password = password;
    window->IsGlobalMode = false;
    window->SetRemoteServer(server);
    window->IdKart = card;
    window->RezhimCode = openCode;
    window->IdGlobalClinic = window->Worker().GetClinicID();
    window->SET_REZHIM_WORK();
    CheckAndShowModal(*window, login);
}

void KartaSee_Global(const std::string& login, const std::string& password, const std::string& card,
                     const std::string& openCode, const std::string& clinic, const std::string& document,
                     common::Server server, common::AppHandle app) {
    // 1. the configuration index of the caller's session
    rtl::Variant index = 0;
    // A failure here does not stop the opening: it is shown, and SetConnectString below gets index
    // 0.
    try {
        server->AppServer()->Call("getIDParam", {com::ByRef(index)});
    } catch (const std::exception& e) {
        ErrorBox(" -> " + ErrorText(e));
        index = 0;
    }
    // 2. the card server, with one retry
    auto cards = std::make_unique<remote::TDCOMConnection>();
    cards->SetServerGUID(kCardServerClsid);
    cards->SetServerName(kCardServerProgId);
    try {
        cards->Open();
    } catch (const std::exception&) {
        os::Sleep(2000);
        try {
            cards->Open();
        } catch (const std::exception&) {
            // reported by the calls below
        }
    }
    try {
        // 3.
        rtl::Variant out;
        cards->AppServer()->Call("SetConnectString", {index, com::ByRef(out)});
        for (const char* name : {"clExe", "clListNNN", "clInfoViewCL", "clRentDocum"}) {
            rtl::Variant result;
            cards->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
        }
        if (!cards->Connected()) cards->Open();
        // 4.-10.
        vcl::TApplicationHandleScope handle(app);
        // Locals go in reverse order: rights, window, then the handle scope. All are gone before
        // the connection they use is closed below.
        auto window = std::make_unique<TnewMorda>(nullptr);
        window->IsGlobalMode = true;
        auto rights = MakeRights(*window, cards.get(), login, password);
        if (!rights->Get_GO()) {
            AccessDenied(login);
        } else {
            window->Login = login;
            window->Password = password;
            window->SetRemoteServer(cards.get());
            window->IdKart = card;
            window->IdGlobalClinic = clinic;
            window->ShareServerWithJournal();
            window->RezhimCode = openCode;
            window->SetDocumentToEdit(document);
            // Caught here so that a failure still reaches the lock and Ready checks instead of
            // ending in the outer handler.
            try {
                window->SET_REZHIM_WORK();
            } catch (const std::exception& e) {
                ErrorBox("в процедуре SET_REZHIM_WORK " + ErrorText(e));
            }
            CheckAndShowModal(*window, login);
        }
    } catch (const std::exception& e) {
        ErrorBox("Не могу запустить ZiZUVIVerir.ServerName " + ErrorText(e));
    }
    // 12.
    try {
        // Reached after a denial or an error too, since nothing above returns early. A failure to
        // close is dropped.
        cards->Close();
    } catch (...) {
    }
}

void OpenNonModalListKarts(const std::string& login, const std::string& password, const std::string& card,
                           common::Server server) {
    // Server, login and password are taken only when the list is made; later calls use just their
    // card.
    if (!g_list) {
        g_list = new Tfrm_ListK(vcl::Application);
        g_list->Server = server;
        g_list->Login = login;
        g_list->Password = password;
    }
    g_list->OpenCard(card);
}

void SeeMyKarta(const std::string& card) {
    if (g_list) g_list->OpenCard(card); // before the first list there is nothing to open it in
}

void HideShowPanelOfMainListKarts(int show) {
    if (!g_list) return;
    // For example, 256 (0x100) has a zero low byte and hides the list, while 257 and -1 show it.
    if (show & 0xFF) // the low byte counts
        g_list->Show();
    else
        g_list->Hide();
}

void ShowNM_KartSee() {
    // one empty window, kept and shown again (restored when minimised)
    static TnewMorda* window = nullptr;
    // This window gets no server, login or card here, and neither HideShowPanelOfMainListKarts nor
    // FreeOpenCardList touches it.
    if (!window) window = new TnewMorda(vcl::Application);
    if (window->WindowState() == vcl::wsMinimized) window->SetWindowState(vcl::wsNormal);
    window->Show();
}

Tfrm_ListK* OpenCardList() { return g_list; }

// Clearing the pointer lets the next OpenNonModalListKarts build a new list. Pointers got earlier
// from OpenCardList are invalid after this; a call with no list does nothing.
void FreeOpenCardList() {
    delete g_list;
    g_list = nullptr;
}

} // namespace clientcards
