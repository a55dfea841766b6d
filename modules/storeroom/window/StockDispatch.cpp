// The stock window's codes and the screens it opens (Tfrm_stock.h), and the stock's pages of the
// catalogue.

#include "modules/storeroom/window/Tfrm_stock.h"

#include "modules/storeroom/documents/Tfr_TCONT.h"
#include "modules/storeroom/refdata/Suppliers.h"
#include "modules/storeroom/refdata/Tfrm_materials.h"
#include "modules/storeroom/refdata/Units.h"
#include "modules/storeroom/rests/MinimumRests.h"
#include "modules/storeroom/stocks/Tfrm_liststocks.h"

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

using TSeeJournal = void (*)(common::AppHandle app, common::Server server);
using TPrintDocumsOnSclad = void (*)(common::AppHandle app, common::Server server, int kind);

// True for the codes whose page fills the window's container, so these alone replace the section
// title. 302, 331 and 332 open something beside the current page and 999 closes the window, so the
// title stays as it was for them.
bool ShowsSection(int code) {
    return code == 301 || code == 303 || code == 304 || (code >= 321 && code <= 325);
}

// Asks through a temporary work object bound to the given server. Nothing is cached here, so each
// page that is opened queries the clinic again.
std::string OwnClinicOf(remote::TCustomRemoteServer* server) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    return work.GetClinicID();
}

// Shared by the window and the catalogue. It only configures the tree: the caller must still call
// LOAD_DATA_OF_STOCKS, after the server, doctor and clinic have been set here.
Tfr_TCONT* MakeDocumentsTree(vcl::TWinControl& parent, remote::TCustomRemoteServer* server, const std::string& login,
                             int doctorId) {
    auto* tree = new Tfr_TCONT(&parent);
    tree->Login = login;
    tree->SetServer(server);
    tree->DoctorId = doctorId;
    tree->TreeLoading = true;
    tree->OwnClinic = OwnClinicOf(server);
    return tree;
}

} // namespace

// The keys "301" and "321" are the numbers RunCode uses for the same two screens. The makers take
// server, login and doctor from the context, so these pages need no Tfrm_stock around them.
void RegisterStockCataloguePages() {
    common::RegisterFrameMaker(common::kStockCatalogueFamily, "301",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* tree = MakeDocumentsTree(parent, c.Server, c.Login, c.DoctorId);
                                   // A failed load is reported and the tree is returned all the
                                   // same, so the catalogue gets a control instead of an
                                   // exception.
                                   try {
                                       tree->LOAD_DATA_OF_STOCKS();
                                   } catch (const std::exception& e) {
                                       vcl::ShowMessage(std::string("LOAD_DATA_OF_STOCKS() -> ") + e.what());
                                   }
                                   return tree;
                               });
    common::RegisterFrameMaker(common::kStockCatalogueFamily, "321",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* stocks = new Tfrm_liststocks(&parent);
                                   stocks->SetServer(c.Server);
                                   stocks->TreeLoading = true;
                                   stocks->OwnClinic = OwnClinicOf(c.Server);
                                   stocks->DoctorId = c.DoctorId;
                                   // The stocks table is loaded before the tree, and both after
                                   // the clinic and doctor are set; OpenFrame keeps the same
                                   // order.
                                   stocks->LoadStocksTable();
                                   stocks->LoadTree();
                                   return stocks;
                               });
}

// A sender that carries no menu choice is ignored. Otherwise the title is updated first and the
// code runs afterwards.
void Tfrm_stock::DispatchMenuCode(vcl::TObject* Sender) {
    const auto choice = common::MenuChoiceOf(Sender);
    if (!choice) return;
    if (ShowsSection(choice->Code)) {
        RzSectionTitle->SetCaption(choice->Caption);
        const int image = choice->Image;
        // Only an index inside the image list is drawn: with 5 images, 0 to 4 pass, while -1 or 5
        // leave the previous picture beside the new caption.
        if (vcl::TCustomImageList* images = RzGroupBar1->Images(); images && image >= 0 && image < images->Count())
            images->GetBitmap(image, ImgSection->Picture().Bitmap());
    }
    RunCode(choice->Code);
}

void Tfrm_stock::RunCode(int code) {
    // The reference pages 321 to 325 need GeneralMode. Returning here, before the container is
    // cleared, keeps the page that is already open.
    if (code >= 321 && code <= 325 && !GeneralMode) return;
    switch (code) {
    case 301:
        OpenTree();
        break;
    case 302:
    case 331:
        CallPrintkit(code);
        break;
    case 303:
        OpenFrame("Tfrm_ScladWork_Sayavki");
        break;
    case 304:
        OpenFrame("Tfrm_ScladWork_Listrestov");
        break;
    case 321:
        OpenFrame("Tfrm_liststocks");
        break;
    case 322:
        OpenFrame("Tfrm_edism");
        break;
    case 323:
        OpenFrame("Tfrm_materials");
        break;
    case 324:
        OpenFrame("Tfrm_sprav_postav");
        break;
    case 325:
        OpenFrame("Tfrm_sprav_pricha");
        break;
    // The dialog lives on the stack and is destroyed once ShowModal returns. The container is not
    // cleared, so the page behind it stays.
    case 332: {
        TForm_Control control(this);
        control.SetServer(stockServer_.get());
        control.LoadStocks();
        control.ShowModal();
        break;
    }
    case 999:
        Close();
        break;
    // An unknown code does nothing.
    default:
        break;
    }
}

// Unlike the catalogue's maker, this catches nothing: a load error goes on to the caller, when the
// previous page has already been cleared.
void Tfrm_stock::OpenTree() {
    ClearContainer();
    auto* tree = MakeDocumentsTree(*RzPlaceFraim, stockServer_.get(), Login, DoctorId);
    tree->LOAD_DATA_OF_STOCKS();
}

// The container is cleared before the name is examined, so a name that matches neither a branch
// here nor a registered maker opens no page. From RunCode, the names of 303 and 304 are the ones
// that reach the registry.
void Tfrm_stock::OpenFrame(const std::string& name) {
    ClearContainer();
    // The frames borrow this pointer while stockServer_ keeps ownership, so the connection has to
    // outlive them.
    remote::TCustomRemoteServer* server = stockServer_.get();
    if (name == "Tfrm_liststocks") {
        auto* stocks = new Tfrm_liststocks(RzPlaceFraim);
        stocks->SetServer(server);
        stocks->GeneralMode = GeneralMode;
        stocks->DoctorId = DoctorId;
        stocks->TreeLoading = true;
        stocks->OwnClinic = OwnClinicOf(server);
        stocks->LoadStocksTable();
        stocks->LoadTree();
        stocks->Show();
    } else if (name == "Tfrm_edism") {
        // the main window names no clinic: the units of this installation's clinic
        auto* units = new Tfrm_edism(RzPlaceFraim);
        units->SetServer(server);
        units->ClinicId = OwnClinicOf(server);
        units->LoadUnits();
        units->Show();
    } else if (name == "Tfrm_materials") {
        auto* materials = new Tfrm_materials(RzPlaceFraim);
        materials->SetServer(server);
        materials->ClinicId = OwnClinicOf(server);
        materials->LoadTree();
        materials->SetShowStockRests(false);
        materials->Show();
    } else if (name == "Tfrm_sprav_postav" || name == "Tfrm_sprav_pricha") {
        auto* list = new Tfrm_sprav(RzPlaceFraim);
        list->SetServer(server);
        list->Clinic = OwnClinicOf(server);
        list->UserId = DoctorId;
        // One frame class serves both lists and the name picks the table: suppliers for
        // Tfrm_sprav_postav, write-off reasons for Tfrm_sprav_pricha.
        list->LoadTable(name == "Tfrm_sprav_postav" ? "AA_D_POSTAVLIST" : "AA_D_PRICHLIST");
        list->Show();
    } else if (auto maker = common::FindFrameMaker(kStockFamily, name)) {
        common::TFrameContext context;
        context.Server = server;
        context.Login = Login;
        context.Password = Password;
        context.DoctorId = DoctorId;
        // Only frames built through the registry receive the window itself.
        context.Host = this;
        // A maker may return null, in which case there is nothing to show.
        if (vcl::TControl* frame = maker(*RzPlaceFraim, context)) frame->Show();
    }
}

// The two codes differ when the library is missing: 331 throws to the caller, 302 returns
// silently. A missing function is passed over silently for both, and exceptions from the call
// itself are shown as a message.
void Tfrm_stock::CallPrintkit(int code) {
    // Held until the method ends, so the library stays open while a function taken from it runs.
    auto lib = common::TModuleLibrary::Open("printkit", false);
    if (code == 331) {
        if (!lib) throw rtl::Exception("Unable to Load DLL...");
        auto print = lib->Function<TPrintDocumsOnSclad>("PrintDocumsOnSclad", false);
        if (!print) return;
        try {
            print(vcl::Application->Handle(), stockServer_.get(), 4);
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string("Exception error: ") + e.what());
        }
        return;
    }
    if (!lib) return;
    auto journal = lib->Function<TSeeJournal>("SEE_STOK_JURNAL", false);
    if (!journal) return;
    try {
        journal(vcl::Application->Handle(), stockServer_.get());
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Исключение: ") + e.what());
    }
}

} // namespace storeroom
