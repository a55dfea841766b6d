// The terminal panel (Tfr_use_TSD.h) and the makers of the inventory's screens.

#include "modules/storeroom/inventory/Tfr_use_TSD.h"

#include "modules/storeroom/inventory/TDataMobileComp.h"
#include "modules/storeroom/inventory/Tfr_INVENT.h"
#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"

#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

// Puts a panel over a data component: the panel holds the connection, the stock and the clinic,
// and the component does the exports and reads the result file. Each export and the trial import
// first go through Prepare, which copies the panel's values down. Parse then saves the lines the
// trial import left in the component, so it comes second. The end of the code registers makers
// that build this panel and the inventory frame from a context.
const vcl::TMethodTable<Tfr_use_TSD>& Tfr_use_TSD::Methods() {
    static const vcl::TMethodTable<Tfr_use_TSD> table{{"btnUnitsClick", &Tfr_use_TSD::btnUnitsClick},
                                                      {"btnBarcodesClick", &Tfr_use_TSD::btnBarcodesClick},
                                                      {"btnGoodsClick", &Tfr_use_TSD::btnGoodsClick},
                                                      {"btnImportTestClick", &Tfr_use_TSD::btnImportTestClick},
                                                      {"btnParseClick", &Tfr_use_TSD::btnParseClick}};
    return table;
}

Tfr_use_TSD::Tfr_use_TSD(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Must come before the FindAs calls, which look up by name the controls that reading the form
    // creates.
    vcl::ReadFormFile(*this, "Tfr_use_TSD.vfm", Methods());
    rzStockCaption = vcl::FindAs<vcl::TLabel>(*this, "rzStockCaption");
    mmLines = vcl::FindAs<vcl::TMemo>(*this, "mmLines");
    // The panel is the owner, so the destructor has nothing to delete by hand.
    DataMobile = new TDataMobileComp(this);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_use_TSD::~Tfr_use_TSD() = default;

void Tfr_use_TSD::SetServer(remote::TCustomRemoteServer* server) { server_ = server; }

void Tfr_use_TSD::SetIdStock(int stock) {
    IdStock = stock;
    DataMobile->IdStock = stock;
}

void Tfr_use_TSD::SetStockCaption(const std::string& caption) {
    StockCaption = caption;
    rzStockCaption->SetCaption(caption);
}

// The connection and the clinic reach the component only here, so a new export method has to call
// this first.
void Tfr_use_TSD::Prepare() {
    DataMobile->SetServer(server_);
    DataMobile->IdGlobalClinic = IdGlobalClinic;
    DataMobile->IdStock = IdStock;
    DataMobile->ByInventory = false;
    DataMobile->SetIsDellAndCreateNew(true);
}

void Tfr_use_TSD::ExportUnits() {
    Prepare();
    DataMobile->ExportUnits();
}

void Tfr_use_TSD::ExportBarcodes() {
    Prepare();
    DataMobile->ExportBarcodes();
}

void Tfr_use_TSD::ExportGoods() {
    Prepare();
    DataMobile->ExportGoods();
}

void Tfr_use_TSD::ImportTest() {
    Prepare();
    DataMobile->OpenResultFile();
    mmLines->Lines().Clear();
    // The memo gets a copy; Parse works from DataMobile->Lines, so text edited in the memo is not
    // what it saves.
    for (const auto& line : DataMobile->Lines) mmLines->Lines().Add(line);
}

void Tfr_use_TSD::Parse() {
    // With 0 or 1 lines, as before any trial import, the user gets a warning and nothing is saved;
    // 2 lines are enough to go on.
    if (DataMobile->Lines.size() < 2) {
        vcl::MessageDlg(kTooShort, vcl::mtWarning, vcl::mbOK);
        return;
    }
    DataMobile->SaveFileToDB();
}

// ---- the makers

void RegisterInventoryScreens() {
    auto inventory = [](bool view) {
        // The flag is captured by value because the maker is called after this function has
        // returned.
        return [view](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
            auto* frame = new Tfr_INVENT(&parent);
            // Setup hands over the connection, inventory and stock, so it precedes LoadInventory.
            frame->Setup(c.Server, c.TableKey, c.RunCode);
            frame->SetViewMode(view);
            frame->LoadInventory();
            return frame;
        };
    };
    common::RegisterFrameMaker(kStockFamily, "Tfr_INVENT", inventory(false));
    common::RegisterFrameMaker(kStockFamily, "Tfr_INVENT.view", inventory(true));
    common::RegisterFrameMaker(kStockFamily, "Tfr_use_TSD",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* panel = new Tfr_use_TSD(&parent);
                                   // This only stores the connection; Prepare passes it on later.
                                   panel->SetServer(c.Server);
                                   panel->SetIdGlobalClinic(c.TableKey);
                                   panel->SetIdStock(c.RunCode);
                                   panel->SetStockCaption(c.Title);
                                   return panel;
                               });
}

} // namespace storeroom
