// The entries of libtill.so, the cash register library: six plain C functions by the module entry
// contract (common/entry/ModuleEntry.h): AdminPlace, SeePriceUslug, ShowNMApplication, LoadNM_Modul,
// HideNM_Modul, CloseNM_Modul. Each runs inside common::RunEntry, so no exception leaves it; the texts
// arrive as Windows-1251 and go on as UTF-8. The logic is in entry/TillEntries.cpp.

#include "modules/till/entry/TillState.h"

#include "common/entry/ModuleEntry.h"

#include "vcl/VendorClasses.h"

using common::EntryText;

namespace {
// The library's screens read the vendor classes from their form files; its catalogue pages are known
// to the catalogue once it is loaded.
[[maybe_unused]] const bool kClassesRegistered = (vcl::RegisterVendorClasses(), till::RegisterTillPages(), true);
} // namespace

CORVALT_MODULE_ENTRY void AdminPlace(common::AppHandle app, common::Server server, common::Text login,
                                     common::Text password) {
    common::RunEntry([&] { till::AdminPlace(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void SeePriceUslug(common::AppHandle app, common::Server server) {
    common::RunEntry([&] { till::SeePriceUslug(app, server); });
}

CORVALT_MODULE_ENTRY void ShowNMApplication(common::AppHandle app, common::Server server, common::Text login,
                                            common::Text password) {
    common::RunEntry([&] { till::ShowNMApplication(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server server,
                                       common::Text login, common::Text password) {
    common::RunEntry([&] {
        till::LoadNM_Modul(app, value1, value2, top, server, EntryText(login), EntryText(password));
    });
}

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] { till::HideNM_Modul(); });
}

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] { till::CloseNM_Modul(); });
}
