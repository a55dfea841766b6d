#pragma once
// The entry points of a module library, as the client shell and the other modules call them.
//
// A module library exports plain C functions and nothing else (the library is built with hidden
// symbols; CORVALT_MODULE_ENTRY marks the exports). Every entry takes the caller's application handle
// as a pointer-sized integer, the caller's connection to the application server as
// remote::TCustomRemoteServer* (the object the module's client datasets take as RemoteServer; the caller
// owns it) and its texts as zero-terminated Windows-1251 strings. No exception leaves an entry: an
// entry body runs inside common::RunEntry, which shows an escaping exception through the application's
// exception handler and returns. While the entry runs the caller's application handle is the module's
// (vcl::TApplicationHandleScope); a non-modal entry keeps it for as long as its window lives.
//
// Non-modal (resident) module:  LoadNM_Modul, then HideNM_Modul / LoadNM_Modul again, CloseNM_Modul.
// Modal entries (create the window, run it, free it): AdminPlace, ShowNMApplication (non-modal in the
// modules that keep one window), EditorSee, Reports, CallCenter, SeeCabinetDoctora, SeeScladMain,
// SeeScladSelf, SeeModulDDS; the card entries of clientcards; sheetimport's LoadXLSDataToTempTable.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace remote {
class TCustomRemoteServer;
}
namespace rtl {
class Variant;
}
namespace vcl {
class TComponent;
}

#define CORVALT_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace common {

using AppHandle = std::intptr_t;
using Server = remote::TCustomRemoteServer*;
using Text = const char*; // zero-terminated Windows-1251

// ---- the signatures, by export name

// LoadNM_Modul: application handle, two integers of the shell (the first its window in frontdesk),
// the top offset (the height of the shell's bar: the window docks below it), server, login, password.
using TLoadNM_Modul = void (*)(AppHandle app, int value1, int value2, int top, Server server, Text login,
                               Text password);
// storeroom's LoadNM_Modul: a host connection (whose getIDParam the module passes on) before the server.
using TLoadNM_ModulStock = void (*)(AppHandle app, int value1, int value2, int top, Server host,
                                    Server server, Text login, Text password);
// ShowNMApplication, AdminPlace and the modal entries with the same arguments: EditorSee, Reports,
// CallCenter, SeeCabinetDoctora, SeeScladMain, SeeScladSelf, SeeModulDDS.
using TShowNMApplication = void (*)(AppHandle app, Server server, Text login, Text password);
using TAdminPlace = TShowNMApplication;
using TModalEntry = TShowNMApplication;
// SeePriceUslug: application handle, server.
using TSeePriceUslug = void (*)(AppHandle app, Server server);
// HideNM_Modul, CloseNM_Modul.
using THideNM_Modul = void (*)();
using TCloseNM_Modul = void (*)();
// CreateOther: application handle, the owner component the module's frame docks into.
using TCreateOther = void (*)(AppHandle app, vcl::TComponent* owner);
// clientcards: KartaSee (application handle, login, password, card id, open code, server).
using TKartaSee = void (*)(AppHandle app, Text login, Text password, Text card, Text openCode, Server server);
// KartaSee_Global (application handle, login, password, card id, open code, clinic GUID, document code,
// server).
using TKartaSee_Global = void (*)(AppHandle app, Text login, Text password, Text card, Text openCode,
                                  Text clinic, Text document, Server server);
// refbooks: LoadSpravN_User (application handle, book name, flag, server, user id): edits one reference
// book for the user.
using TLoadSpravN_User = void (*)(AppHandle app, Text book, bool flag, Server server, int userId);
// OpenNonModalListKarts (application handle, login, password, card id, server).
using TOpenNonModalListKarts = void (*)(AppHandle app, Text login, Text password, Text card, Server server);
using TSeeMyKarta = void (*)(Text card);
using THideShowPanelOfMainListKarts = void (*)(int show);
using TShowNM_KartSee = void (*)(AppHandle app, Text text1, Text text2, Text text3, Text text4);
// storeroom: LOAD_NAKLAD_SPISANIE (application handle, document code, mode, server),
// LOAD_NAKLAD_SPISANIESTOM (application handle, card text, number, stock, flag, kind, server).
using TLOAD_NAKLAD_SPISANIE = void (*)(AppHandle app, Text docCode, int mode, Server server);
using TLOAD_NAKLAD_SPISANIESTOM = void (*)(AppHandle app, Text card, int number, int stock, int flag, int kind,
                                           Server server);
// sheetimport: LoadXLSDataToTempTable (application handle, mode, author, stock, layout kind, server,
// batch GUID text).
using TLoadXLSDataToTempTable = void (*)(AppHandle app, int mode, int author, int stock, int layout,
                                         Server server, Text batch);

// the outside reference book library refbooks: LoadSpravN as LoadSpravN_User (application handle, book
// name, flag, server, user id), LoadSprav without the user id.
using TLoadSpravN = TLoadSpravN_User;
using TLoadSprav = void (*)(AppHandle app, Text book, bool flag, Server server);
// the outside print library printkit: PrintClientBill (application handle, server, client id, bill id),
// PrintMAIN_LIST (application handle, card code, list kind "AMB", server), PrintUniversalDOC (application
// handle, server, document kind, mode, the card code as a variant holding a text).
using TPrintClientBill = void (*)(AppHandle app, Server server, Text client, int bill);
using TPrintMAIN_LIST = void (*)(AppHandle app, Text card, Text kind, Server server);
using TPrintUniversalDOC = void (*)(AppHandle app, Server server, int kind, int mode, rtl::Variant card);
// docexport: DocumBegin (application handle, card code, document code, mode name, user id, login, server):
// opens a document of the card in the outside document library.
using TDocumBegin = void (*)(AppHandle app, Text card, Text code, Text mode, int userId, Text login, Server server);

// ---- texts across an entry

// A text the caller handed in (Windows-1251, null allowed) as the program's UTF-8.
std::string EntryText(Text text);
// A text to hand to an entry: the Windows-1251 bytes of a UTF-8 text (keep it alive for the call).
std::string ToEntryText(std::string_view utf8);

// ---- the entry guard

// Runs an entry body with the caller's application handle as the application's; an exception that
// escapes the body is shown through the application's exception handler (Application->HandleException)
// and the entry returns normally. Nothing thrown, not even by the handler, leaves RunEntry.
void RunEntry(AppHandle app, const std::function<void()>& body);
// The same without the handle swap (entries without an application handle).
void RunEntry(const std::function<void()>& body);

} // namespace common
