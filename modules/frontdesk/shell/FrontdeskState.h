#pragma once
// The reception library's state (one per loaded library) and the logic of its six entries, which
// FrontdeskModule.cpp exports as plain C functions.
//
//   AdminPlace(app, server, login, password)     a window of its own, rights-built menus, the catalogue,
//                                                 modal, freed after
//   SeePriceUslug(app, server)                   the quick price look-up in a plain modal form
//   ShowNMApplication(app, server, l, p)         the non-modal window (shown again when it exists)
//   LoadNM_Modul(app, host, value, top, server, l, p)  the window docked under the shell's bar; asks
//                                                 getIDParam, builds no menus; host = the shell's window
//   HideNM_Modul(), CloseNM_Modul()              hide / free the window; nothing before one exists
//
// A refused user sees "Доступ для пользователя " + login + " закрыт !" and no window is kept. The
// application handle is the caller's while the window lives and the module's again afterwards.

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <string>

namespace common {
class TCheckData;
}

namespace frontdesk {

class Tfrm_Reseption;

struct TReceptionState {
    Tfrm_Reseption* Window = nullptr;
    common::TCheckData* Check = nullptr; // owned by Window
    std::intptr_t SavedAppHandle = 0;
};

TReceptionState& Reception();

void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void SeePriceUslug(common::AppHandle app, common::Server server);
void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password);
void LoadNM_Modul(common::AppHandle app, int host, int value, int top, common::Server server, const std::string& login,
                  const std::string& password);
void HideNM_Modul();
void CloseNM_Modul();

} // namespace frontdesk
