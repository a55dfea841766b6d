// The entries of libsteward.so, the administration library: six plain C functions by the module entry
// contract (common/entry/ModuleEntry.h), exported by ordinal in this order: HideNM_Modul (1),
// CloseNM_Modul (2), LoadNM_Modul (3), ShowNMApplication (4), SeePriceUslug (5), AdminPlace (6). Each
// runs inside common::RunEntry, so no exception leaves it; the texts arrive as Windows-1251 and go on as
// UTF-8. The entries keep and give back the application handle themselves (shell/StewardState.h).

#include "common/entry/ModuleEntry.h"
#include "modules/steward/access/RightsScreens.h"
#include "modules/steward/shell/StewardState.h"

using common::EntryText;

namespace {

// The screens this library builds are known to the main window's factory once the library is loaded.
[[maybe_unused]] const bool kScreensRegistered = (steward::RegisterRightsScreens(), true);

} // namespace

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] { steward::HideNM_Modul(); });
}

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] { steward::CloseNM_Modul(); });
}

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                                       common::Text login, common::Text password) {
    common::RunEntry([&] {
        steward::LoadNM_Modul(app, value1, value2, top, server, EntryText(login), EntryText(password));
    });
}

CORVALT_MODULE_ENTRY void ShowNMApplication(common::AppHandle app, common::Server server, common::Text login,
                                            common::Text password) {
    common::RunEntry([&] { steward::ShowNMApplication(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void SeePriceUslug(common::AppHandle app, common::Server server) {
    common::RunEntry([&] { steward::SeePriceUslug(app, server); });
}

CORVALT_MODULE_ENTRY void AdminPlace(common::AppHandle app, common::Server server, common::Text login,
                                     common::Text password) {
    common::RunEntry([&] { steward::AdminPlace(app, server, EntryText(login), EntryText(password)); });
}
