// The entries of libfrontdesk.so, the reception library: six plain C functions by the module entry
// contract (common/entry/ModuleEntry.h), in the order of their ordinals: HideNM_Modul (1), CloseNM_Modul
// (2), LoadNM_Modul (3), ShowNMApplication (4), SeePriceUslug (5), AdminPlace (6). Each runs inside
// common::RunEntry, so no exception leaves it; the texts arrive as Windows-1251 and go on as UTF-8.
// LoadNM_Modul's first integer is the shell's window, which the module keeps in front.

#include "common/entry/ModuleEntry.h"
#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/shell/FrontdeskState.h"

using common::EntryText;

namespace {
// The catalogue's tabs of this library open by their run codes from the moment it is loaded.
const bool listMakersRegistered = (frontdesk::RegisterListMakers(), true);
} // namespace

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] { frontdesk::HideNM_Modul(); });
}

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] { frontdesk::CloseNM_Modul(); });
}

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int host, int value, int top, common::Server server,
                                       common::Text login, common::Text password) {
    common::RunEntry([&] {
        frontdesk::LoadNM_Modul(app, host, value, top, server, EntryText(login), EntryText(password));
    });
}

CORVALT_MODULE_ENTRY void ShowNMApplication(common::AppHandle app, common::Server server, common::Text login,
                                            common::Text password) {
    common::RunEntry([&] { frontdesk::ShowNMApplication(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void SeePriceUslug(common::AppHandle app, common::Server server) {
    common::RunEntry([&] { frontdesk::SeePriceUslug(app, server); });
}

CORVALT_MODULE_ENTRY void AdminPlace(common::AppHandle app, common::Server server, common::Text login,
                                     common::Text password) {
    common::RunEntry([&] { frontdesk::AdminPlace(app, server, EntryText(login), EntryText(password)); });
}
