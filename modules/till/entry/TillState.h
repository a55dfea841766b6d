#pragma once
// The cash register library's globals and the logic of its six entries (TillModule.cpp exports them).
//
// One resident window (Till().Main): ShowNMApplication and LoadNM_Modul make it once and only show it on
// later calls; CloseNM_Modul frees it and gives back the handle LoadNM_Modul saved (0 when it never ran).
// AdminPlace makes a modal window of its own and SeePriceUslug the quick price look-up; both give their
// saved handle back before they return.
//
// Every window entry checks the rights of the window (the steward build of TCheckData: the server's
// prepared providers, the icon table's failure shown and skipped). A granted user gets the rights-built
// top menu, its items bound to the menu handler, and the catalogue's left menu of module 10. A refused
// user sees "Доступ для пользователя <login> закрыт !" and no window stays; at LoadNM_Modul a user whose
// mkuser row is locked or missing sees "У вас нет права! Доступ закрыт!" and no window stays either.
// SeePriceUslug checks nobody.

#include "common/entry/EntryWindow.h"
#include "common/entry/ModuleEntry.h"

#include <string>

namespace till {

class Tfr_kassa;

struct TTillState {
    common::TEntryWindow<Tfr_kassa> Main; // the resident window of ShowNMApplication and LoadNM_Modul
    common::TSavedHandle ModalHandle;     // saved by AdminPlace and SeePriceUslug
    common::TSavedHandle ResidentHandle;  // saved by LoadNM_Modul, given back by CloseNM_Modul
    // the module's current user, kept by the window's menu handler
    std::string Login, Password;
    int GroupId = 0;
};

TTillState& Till();

inline constexpr const char* kLockedText = "У вас нет права! Доступ закрыт!";

void AdminPlace(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void SeePriceUslug(common::AppHandle app, common::Server server);
void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password);
void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                  const std::string& login, const std::string& password);
void HideNM_Modul();
void CloseNM_Modul();

// The catalogue's pages of the module by run code (1100101..1100105, family "till.catalogue").
void RegisterTillPages();

} // namespace till
