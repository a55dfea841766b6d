#pragma once
// The administration library's state (one per loaded library) and the logic of its six entries, which
// StewardModule.cpp exports as plain C functions.
//
//   AdminPlace(app, server, login, password)   modal window of its own, rights-built menus, freed after
//   SeePriceUslug(app, server)                 the quick price look-up in a plain modal form, no check
//   ShowNMApplication(app, server, l, p)       the non-modal AdminWindow (shown again when it exists)
//   LoadNM_Modul(app, v1, v2, top, server, l, p)  AdminWindow docked under the shell's bar, module menu
//   HideNM_Modul(), CloseNM_Modul()            hide / free AdminWindow; nothing before one exists
//
// A refused user sees "Доступ для пользователя " + login + " закрыт !" and no window is kept: the next
// call checks again. A repeated ShowNMApplication or LoadNM_Modul never checks again. The application
// handle is the caller's while a window lives and SavedAppHandle again when AdminPlace and SeePriceUslug
// return, when CloseNM_Modul frees the window, after a refusal and when an exception ends an entry.
// All three window entries load the module menu frame.

#include "common/entry/ModuleEntry.h"

#include <cstdint>
#include <string>

namespace vcl {
class TCustomImageList;
}
namespace common {
class TCheckData;
}

namespace steward {

class Tfr_newadmin;

struct TAdminState {
    Tfr_newadmin* AdminWindow = nullptr;
    common::TCheckData* AdminRightsCheck = nullptr; // owned by AdminWindow
    std::intptr_t SavedAppHandle = 0;
    int AdminGroupId = 0;
    std::string AdminLogin, AdminPassword;
    vcl::TCustomImageList* RememberedImages = nullptr; // the group bar's, remembered by code 502
};

TAdminState& Admin();

void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void SeePriceUslug(common::AppHandle app, common::Server server);
void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password);
void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                  const std::string& login, const std::string& password);
void HideNM_Modul();
void CloseNM_Modul();

// "Доступ для пользователя " + login + " закрыт !"
std::string RefusalText(const std::string& login);

} // namespace steward
