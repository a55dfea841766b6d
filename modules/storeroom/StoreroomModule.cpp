// The entries of libstoreroom.so, the stock library: eight plain C functions by the module entry contract
// (common/entry/ModuleEntry.h): SeeScladMain, SeeScladSelf, ShowNMApplication, LoadNM_Modul,
// HideNM_Modul, CloseNM_Modul, LOAD_NAKLAD_SPISANIE, LOAD_NAKLAD_SPISANIESTOM. Each runs inside
// common::RunEntry, so no exception leaves it; the texts arrive as Windows-1251 and go on as UTF-8. The
// logic is in entry/StoreroomEntries.cpp.

#include "modules/storeroom/entry/StoreroomState.h"
#include "modules/storeroom/exchange/AutoNakl.h"
#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"
#include "modules/storeroom/inventory/Tfr_INVENT.h"
#include "modules/storeroom/shelves/ShelfMaterials.h"
#include "modules/storeroom/window/Tfrm_stock.h"
#include "modules/storeroom/workarea/Tfrm_ScladWork.h"

#include "common/entry/ModuleEntry.h"

#include "print/QuickRep.h"
#include "vcl/VendorClasses.h"

using common::EntryText;

namespace {

// The library's screens read the vendor classes and the price tags' report classes from their form files;
// its catalogue pages are known to the catalogue once it is loaded, its exchange screens to their openers.
[[maybe_unused]] const bool kClassesRegistered =
    (vcl::RegisterVendorClasses(), print::RegisterReportClasses(), storeroom::RegisterStockCataloguePages(),
     storeroom::RegisterExchangeScreens(), storeroom::RegisterSheetInvoiceScreens(), storeroom::RegisterShelfScreens(),
     storeroom::RegisterWorkAreaPages(), storeroom::RegisterInventoryScreens(), true);

} // namespace

CORVALT_MODULE_ENTRY void SeeScladMain(common::AppHandle app, common::Server server, common::Text login,
                                       common::Text password) {
    common::RunEntry([&] { storeroom::SeeScladMain(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void SeeScladSelf(common::AppHandle app, common::Server server, common::Text login,
                                       common::Text password) {
    common::RunEntry([&] { storeroom::SeeScladSelf(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void ShowNMApplication(common::AppHandle app, common::Server server, common::Text login,
                                            common::Text password) {
    common::RunEntry([&] { storeroom::ShowNMApplication(app, server, EntryText(login), EntryText(password)); });
}

CORVALT_MODULE_ENTRY void LoadNM_Modul(common::AppHandle app, int value1, int value2, int top, common::Server host,
                                       common::Server server, common::Text login, common::Text password) {
    common::RunEntry([&] {
        storeroom::LoadNM_Modul(app, value1, value2, top, host, server, EntryText(login), EntryText(password));
    });
}

CORVALT_MODULE_ENTRY void HideNM_Modul() {
    common::RunEntry([] { storeroom::HideNM_Modul(); });
}

CORVALT_MODULE_ENTRY void CloseNM_Modul() {
    common::RunEntry([] { storeroom::CloseNM_Modul(); });
}

CORVALT_MODULE_ENTRY void LOAD_NAKLAD_SPISANIE(common::AppHandle app, common::Text docCode, int mode,
                                               common::Server server) {
    common::RunEntry([&] { storeroom::LOAD_NAKLAD_SPISANIE(app, EntryText(docCode), mode, server); });
}

CORVALT_MODULE_ENTRY void LOAD_NAKLAD_SPISANIESTOM(common::AppHandle app, common::Text card, int number, int stock,
                                                   int flag, int kind, common::Server server) {
    common::RunEntry(
        [&] { storeroom::LOAD_NAKLAD_SPISANIESTOM(app, EntryText(card), number, stock, flag, kind, server); });
}
