// The stock work area (Tfrm_ScladWork.h).

#include "modules/storeroom/workarea/Tfrm_ScladWork.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/history/History.h"
#include "modules/storeroom/refdata/Suppliers.h"
#include "modules/storeroom/refdata/Units.h"
#include "modules/storeroom/rests/Tfr_Listrestov.h"
#include "modules/storeroom/stocks/StockTree.h"
#include "modules/storeroom/stocks/Tfrm_liststocks.h"
#include "modules/storeroom/window/StockNames.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/rights/TmkDBTree.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

// Shows a tree of clinics or stocks with one tab per opened node, and registers the makers that
// create this frame for the catalogue and the main window. A catalogue maker sets the server, Mode
// and the ids, then LOAD_DATA_OF_STOCKS fills the tree and hooks its click to TreeClick. TreeClick
// activates the tab remembered in tabNodes_ or builds a new one, with Mode choosing the screen.
// Mode, OwnClinic and TreeOption therefore have to be set before loading. The older pages skip the
// tree and go through ShowStockList.
constexpr vcl::TColor kLoadedTreeColor = static_cast<vcl::TColor>(3552822);

// Runs fn and drops any std::exception it throws. It wraps steps whose failure costs only
// convenience: selecting the own clinic and returning to a row.
template <class F> void Quietly(F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

} // namespace

Tfrm_ScladWork::Tfrm_ScladWork(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrm_ScladWork.vfm");
    using vcl::FindAs;
    rzPG = FindAs<vcl::TRzPageControl>(*this, "rzPG");
    RzPanelTop = FindAs<vcl::TRzPanel>(*this, "RzPanelTop");
    clClinicTreeNew = &FindAs<vcl::TClientDataSetComponent>(*this, "clClinicTreeNew")->DataSet();
    // An owner that is not a windowed control, or is null, leaves the frame without a parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // The panel owns the tree and frees it, so the destructor has nothing to delete.
    tree_ = new common::TmkDBTree(RzPanelTop);
    tree_->SetName("TreeClinics");
    StyleStockTree(*tree_);
    tree_->SetImages(FindAs<vcl::TImageList>(*this, "ImageList1"));
}

Tfrm_ScladWork::~Tfrm_ScladWork() = default;

void Tfrm_ScladWork::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    clClinicTreeNew->SetRemoteServer(server);
}

void Tfrm_ScladWork::LOAD_DATA_OF_STOCKS() {
    // The dataset is closed before its provider and server are set again.
    clClinicTreeNew->Close();
    try {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(server_);
        work.MakeProvider("clClinicTreeNew");
        // The provider's name is the name given to MakeProvider with "ds" in front.
        clClinicTreeNew->SetProviderName("dsclClinicTreeNew");
        clClinicTreeNew->SetRemoteServer(server_);
        tree_->SetColor(kLoadedTreeColor);
        tree_->DataSetRef = clClinicTreeNew;
        tree_->SetRemoteServer(server_);
        tree_->CanLoad = TreeOption;
        tree_->OwnClinic = OwnClinic;
        tree_->WorkStockId = ReadWorkstationStock("ARMSTOCK");
        // Assigned rather than added, so loading again does not make one click run twice.
        tree_->OnClick = [this](vcl::TObject*) { TreeClick(); };
        // Matches the filter in TreeClick: mode 0 needs the stock nodes, the other modes act on
        // clinics alone.
        tree_->ClinicsOnly = Mode != 0;
        // Comes last, once the source, the filters and the click handler are in place. An
        // rtl::Exception from any step here ends in the message below and does not reach the
        // maker.
        tree_->LoadTree();
    } catch (const rtl::Exception&) {
        vcl::MessageDlg("Ошибка в функции RefreshDataTree (Tfrm_ScladWork.LOAD_DATA_OF_STOCKS();)", vcl::mtError,
                        vcl::mbOK);
    }
}

void Tfrm_ScladWork::TreeClick() {
    vcl::TTreeNode* node = tree_->Selected();
    if (!node) return;
    const int kind = tree_->GetSelectedKind();
    // Kind 1 is a stock and kind 0 a clinic. In mode 0 a click on a clinic does nothing; in modes
    // 1 to 4 a click on a stock does nothing.
    if ((Mode == 0 && kind != 1) || (Mode != 0 && kind != 0)) return;
    // Nodes are compared by address, so two nodes with the same caption still get separate tabs.
    for (const auto& [page, remembered] : tabNodes_)
        if (remembered == node) {
            rzPG->SetActivePage(page);
            return;
        }
    std::string caption;
    if (Mode == 0)
        tree_->GetSelectedStockText(caption);
    else
        tree_->GetSelectedClinicName(caption);
    const std::string clinic = tree_->GetSelectedID();
    // Decides what may be edited in modes 0, 1 and 4; the materials and suppliers screens do not
    // receive it.
    const bool own = clinic == OwnClinic;
    auto* page = new vcl::TRzTabSheet(rzPG);
    page->SetPageControl(rzPG);
    page->SetCaption(caption);
    // Recorded before the screen loads, so a later click on this node comes back to this tab.
    tabNodes_[page] = node;
    rzPG->SetActivePage(page);
    // Each screen is owned by its page and goes with it. The ids and the server are set before the
    // load call, which is the last step of each case.
    switch (Mode) {
    case 0: {
        auto* rests = new Tfr_Listrestov(page);
        rests->SetServer(server_);
        rests->StockId = tree_->GetSelectedStockID();
        rests->Clinic = clinic;
        rests->History->OnRowDblClick = [this, rests] { OpenHistoryDocument(*rests); };
        rests->MinRestEditing = own;
        rests->LoadRests();
        break;
    }
    case 1: {
        auto* units = new Tfrm_edism(page);
        units->SetServer(server_);
        units->ClinicId = clinic;
        // Only the toolbar is disabled; the units of another clinic are still loaded.
        if (!own) units->RzToolbar1->SetEnabled(false);
        units->LoadUnits();
        break;
    }
    case 2: {
        auto* materials = new common::Tfr_SPRAV_MATERIALOV_NEW(page);
        materials->SetParent(page);
        materials->SetAlign(vcl::alClient);
        materials->SetServer(server_);
        materials->ClinicId = clinic;
        materials->Login = Login;
        materials->LoadMaterials();
        break;
    }
    case 3: {
        auto* suppliers = new Tfr_List_POstav_edit(page);
        suppliers->SetServer(server_);
        suppliers->Clinic = clinic;
        suppliers->Login = Login;
        suppliers->LoadSuppliers();
        break;
    }
    case 4: {
        auto* reasons = new Tfrm_sprav(page);
        reasons->SetServer(server_);
        reasons->Clinic = clinic;
        if (!own) {
            if (auto* bar = vcl::FindAs<vcl::TRzToolbar>(*reasons, "RzToolbar1")) bar->SetEnabled(false);
            // Leaves the page open without rows; clicking the clinic again just activates it.
            break;
        }
        reasons->UserId = UserId;
        reasons->LoadTable("AA_D_PRICHLIST");
        break;
    }
    default:
        break;
    }
}

void Tfrm_ScladWork::OpenHistoryDocument(Tfr_Listrestov& rests) {
    Tfr_histrory_rest_material& history = *rests.History;
    data::TClientDataSet& rows = *history.cllistHistrestmt;
    if (!rows.Active() || rows.IsEmpty()) return;
    // Remembered before the editor opens, because the history may have fewer rows when it closes.
    const int recNo = rows.RecNo();
    // Gives an empty string for a field that is absent or null, so the document's code and id can
    // be missing.
    auto text = [&rows](const char* field) {
        const data::TField* f = rows.FindField(field);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    {
        // Lives in its own block, so the editor is destroyed before the row is restored.
        Tfrm_mkdocum editor(this);
        editor.SetConnection(server_);
        editor.ClinicId = OwnClinic;
        editor.LinesClinicId = OwnClinic;
        // Needs the connection set above, since the editor's worker is asked for the clinic.
        editor.CurrentClinicId = editor.Work().GetClinicID();
        editor.Login = Login;
        editor.OpenMode = 2;
        // A null type counts as 1, as does a null subtype below.
        editor.TypeDoc = rows.FieldByName("typedoc").IsNull() ? 1 : rows.FieldByName("typedoc").AsInteger();
        editor.SubTypeDoc = rows.FieldByName("subtypedoc").IsNull() ? 1 : rows.FieldByName("subtypedoc").AsInteger();
        editor.StockId = history.StockId;
        editor.DocumCode = text("DOCUM_CODE");
        editor.DocumId = text("gl_id_docum");
        editor.SET_MAIN_PROPERTES_OF_DOCUMENT();
        editor.ShowModal();
    }
    Quietly([&] {
        // Keeps the row within the current count: from row 7 with 5 rows left it goes to min(7, 5)
        // = 5.
        if (rows.Active() && recNo > 0) rows.SetRecNo(std::min(recNo, rows.RecordCount()));
    });
}

void Tfrm_ScladWork::ShowStockList() {
    // Shares the upper panel with the tree, which is hidden below to give the list its place.
    auto* stocks = new Tfrm_liststocks(RzPanelTop);
    stocks->SetServer(server_);
    stocks->GeneralMode = GeneralMode;
    stocks->TreeLoading = true;
    stocks->OwnClinic = OwnClinic;
    if (auto* bar = vcl::FindAs<vcl::TRzToolbar>(*stocks, "RzToolbar1")) bar->SetVisible(false);
    tree_->SetVisible(false);
    stocks->LoadStocksTable();
}

namespace {

// Uses a short-lived worker, so the clinic is known before the frame loads anything.
std::string OwnClinicOf(remote::TCustomRemoteServer* server) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    return work.GetClinicID();
}

} // namespace

void RegisterWorkAreaPages() {
    // Pairs a catalogue run code with the Mode of the frame: 323 gives mode 2, so a click on a
    // clinic opens its materials.
    const std::pair<int, int> pages[] = {{304, 0}, {322, 1}, {323, 2}, {324, 3}, {325, 4}};
    // Each maker keeps its own copy of mode, because it runs long after this local array is gone.
    for (const auto& [code, mode] : pages)
        common::RegisterFrameMaker(common::kStockCatalogueFamily, std::to_string(code),
                                   [mode = mode](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                       auto* work = new Tfrm_ScladWork(&parent);
                                       work->SetServer(c.Server);
                                       work->Mode = mode;
                                       work->Login = c.Login;
                                       work->UserId = c.DoctorId;
                                       // Must precede loading: the tree receives OwnClinic there,
                                       // and TreeClick compares against it.
                                       work->OwnClinic = OwnClinicOf(c.Server);
                                       work->LOAD_DATA_OF_STOCKS();
                                       // If the own clinic cannot be selected, the page still
                                       // opens, with no selection forced.
                                       Quietly([&] { work->Tree().SelectOwnClinic(); });
                                       return work;
                                   });
    // the main window's older pages: the stock list, and the view named
    for (const char* view : {"Tfrm_ScladWork_Listrestov", "Tfrm_ScladWork_Sayavki"})
        common::RegisterFrameMaker(kStockFamily, view,
                                   [view](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                       // The captured view points to a string literal, so it stays
                                       // valid after the loop. Mode keeps its default here, as no
                                       // tree is loaded.
                                       auto* work = new Tfrm_ScladWork(&parent);
                                       work->SetServer(c.Server);
                                       work->Login = c.Login;
                                       work->OwnClinic = OwnClinicOf(c.Server);
                                       work->ShowStockList();
                                       // Converted to std::string so that the text is compared,
                                       // not the pointers.
                                       work->SetViewName(std::string(view) == "Tfrm_ScladWork_Sayavki" ? "Tfrm_sayavki"
                                                                                                        : "Tfr_Listrestov");
                                       return work;
                                   });
}

} // namespace storeroom
