#pragma once
// The designer library's state (one per loaded library) and the logic of its four entries, which
// FormsmithModule.cpp exports as plain C functions.
//
//   EditorSee(app, server, login, password)        the designer modally, its rights checked; freed after
//   LoadNM_Modul(app, v1, v2, top, server, l, p)   the resident window under the shell's bar: made and
//                                                  checked once, later calls keep the three integers and
//                                                  show it (also after a refusal, with an empty menu)
//   HideNM_Modul(), CloseNM_Modul()                hide / free the resident window; nothing without one
//
// A refused user sees "Доступ для пользователя " + login + " закрыт !". The application handle is the
// caller's while a window lives and the saved one again when EditorSee returns and when CloseNM_Modul
// frees the window (or when the making of a window fails).

#include "common/entry/EntryWindow.h"
#include "common/entry/ModuleEntry.h"

#include <string>

namespace formsmith {

class Tfr_neweditor;

struct TFormsmithState {
    common::TEntryWindow<Tfr_neweditor> Designer; // the resident window, its rights and its saved handle
};

TFormsmithState& State();

void EditorSee(common::AppHandle app, common::Server server, const std::string& login, const std::string& password);
void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                  const std::string& login, const std::string& password);
void HideNM_Modul();
void CloseNM_Modul();

} // namespace formsmith
