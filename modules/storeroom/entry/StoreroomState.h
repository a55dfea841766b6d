#pragma once
// The stock library's globals and the logic of its eight entries (StoreroomModule.cpp exports them).
//
// One main window at a time (Stock().MainWindow): the modal entries SeeScladMain and SeeScladSelf make
// a window of their own, run it and free it before they return; ShowNMApplication and LoadNM_Modul make
// the shared one once and show it again on later calls; CloseNM_Modul frees it. Each entry gives back the
// application handle it took: the modal ones (and the two write-off entries) theirs, CloseNM_Modul the one
// LoadNM_Modul took (0 when it never ran).
//
// Every window entry reaches the stock server ("bayhost.coBayHost"): LoadNM_Modul hands it the value of
// getIDParam on the host connection, the others the value of getIDParam on their server; the connection
// is opened, again after 2000 ms when that failed (a second failure is absorbed), and a third time, whose
// failure ends the entry with its error (the window made for it is freed first). The rights check, the
// user's name and the doctor id come from the application server. A refused window entry shows
// "Доступ для пользователя <login> закрыт !"; the modal entries then return, the non-modal ones still
// show the window without menus. The write-off entries open the document editor on their server without
// a rights check.

#include "common/entry/EntryWindow.h"
#include "common/entry/ModuleEntry.h"

#include <string>

namespace storeroom {

class Tfrm_stock;

struct TStockState {
    common::TEntryWindow<Tfrm_stock> Main;  // the shared window of ShowNMApplication and LoadNM_Modul
    common::TSavedHandle ModalHandle;       // saved by the modal entries
    common::TSavedHandle ResidentHandle;    // saved by LoadNM_Modul, given back by CloseNM_Modul
};

TStockState& Stock();

// The window entries.
void SeeScladMain(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void SeeScladSelf(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void ShowNMApplication(common::AppHandle app, common::Server server, const std::string& login,
                       const std::string& password);
void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server host, common::Server server,
                  const std::string& login, const std::string& password);
void HideNM_Modul();
void CloseNM_Modul();
// The write-off entries.
void LOAD_NAKLAD_SPISANIE(common::AppHandle app, const std::string& docCode, int mode, common::Server server);
void LOAD_NAKLAD_SPISANIESTOM(common::AppHandle app, const std::string& card, int number, int stock, int flag, int kind,
                              common::Server server);

// The stock a write-off entry works on: 0 for "no stock" (the editor asks), -1 when the entry stops.
//   SPISANIE:     mode 1 the chooser (cancel stops), any other mode 0
//   SPISANIESTOM: flag other than 1 gives 0; flag 1 with kind 1 the stock argument, kind 2 the chooser
//                 (cancel stops), any other kind stops
int WriteOffStock(int mode, common::Server server);
int CardWriteOffStock(int stock, int flag, int kind, common::Server server);

} // namespace storeroom
