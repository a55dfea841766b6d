// The tree of stocks with the document kinds and the grid (Tfr_TCONT.h).

#include "modules/storeroom/documents/Tfr_TCONT.h"

#include "modules/storeroom/documents/Tfr_SeeGrido.h"
#include "modules/storeroom/stocks/StockTree.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "remote/Connections.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

// Ties a tree of clinics and stocks and a bar of document kinds to one documents grid. SetServer
// has to run before LOAD_DATA_OF_STOCKS, which uses the stored server to create providers, fill
// the tree and prepare the grid. After that, tree clicks, key releases and kind choices all lead
// to SelectStock, which copies the current stock and kind into the grid and reloads it.
// CurrentKind holds the chosen kind between those events, so picking another stock keeps the kind.
constexpr vcl::TColor kLoadedTreeColor = static_cast<vcl::TColor>(3552822);

// The providers the stock screens read through, asked for in this order.
const char* const kDocumentProviders[] = {"clListDocums", "SP_POSTAVSHIK", "SP_PRICHLIST",  "SP_SCLADTREE",
                                          "SP_EDISMLIST", "SP_MATERIALLIST", "SP_CLIENTSV", "clsp_proisv",
                                          "clMatersInDocum", "spMaterials"};

// The stock server's MakeProvider for a provider; its failure is raised.
void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

} // namespace

const vcl::TMethodTable<Tfr_TCONT>& Tfr_TCONT::Methods() {
    // The strings are the handler names the form file is read with, so a handler renamed here has
    // to be renamed there too.
    static const vcl::TMethodTable<Tfr_TCONT> table{{"GroupItemClick", &Tfr_TCONT::GroupItemClick},
                                                    {"TitleMouseDown", &Tfr_TCONT::TitleMouseDown},
                                                    {"ImgCloseTreeClick", &Tfr_TCONT::ImgCloseTreeClick}};
    return table;
}

Tfr_TCONT::Tfr_TCONT(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Has to come first: the lookups below search for components that reading the form file
    // creates.
    vcl::ReadFormFile(*this, "Tfr_TCONT.vfm", Methods());
    using vcl::FindAs;
    RzTreePanel = FindAs<vcl::TRzPanel>(*this, "RzTreePanel");
    RzTreeTitle = FindAs<vcl::TRzPanel>(*this, "RzTreeTitle");
    RzTreeLabel = FindAs<vcl::TRzLabel>(*this, "RzTreeLabel");
    ImgCloseTree = FindAs<vcl::TImage>(*this, "ImgCloseTree");
    RzTreeHost = FindAs<vcl::TRzPanel>(*this, "RzTreeHost");
    RzMainPanel = FindAs<vcl::TRzPanel>(*this, "RzMainPanel");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    RzStockPane = FindAs<vcl::TRzStatusPane>(*this, "RzStockPane");
    RzKindStatus = FindAs<vcl::TRzGlyphStatus>(*this, "RzKindStatus");
    RzGroupStatus = FindAs<vcl::TRzGlyphStatus>(*this, "RzGroupStatus");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    clSTTree = &FindAs<vcl::TClientDataSetComponent>(*this, "clSTTree")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    // the tree is the common class of clinics and stocks, made in its panel
    tree_ = new common::TmkDBTree(RzTreeHost);
    tree_->SetName("TreeStocks");
    StyleStockTree(*tree_);
    tree_->SetImages(ImageList1);
    tree_->OnClick = [this](vcl::TObject*) { SelectStock(); };
    // Key releases are handled like clicks, so moving through the tree with the arrow keys also
    // changes the listed stock.
    tree_->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { SelectStock(); };

    grid_ = new Tfr_SeeGrido(RzMainPanel);
    // The button sits in the grid but acts on this frame: it brings back the tree panel that
    // ImgCloseTreeClick hides.
    grid_->BtnShowTree->OnClick = [this](vcl::TObject*) { ShowTreePanel(); };
    work_ = new common::TmySQL_Work(this);
    grid_->Kind = CurrentKind;
}

Tfr_TCONT::~Tfr_TCONT() = default;

void Tfr_TCONT::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    // Only the SQL worker gets the server here. The tree and the grid receive it in
    // LOAD_DATA_OF_STOCKS, so a later change of server reaches them at the next load.
    work_->SetRemoteServer(server);
}

void Tfr_TCONT::LOAD_DATA_OF_STOCKS() {
    clSTTree->Close();
    try {
        MakeProvider(server_, "clExe");
    } catch (const rtl::Exception& e) {
        ErrorBox("1 - Tfr_TCONT.LOAD_DATA_OF_STOCKS() -> " + e.Message());
    }
    // The provider name is "ds" plus the name passed to MakeProvider: "clExe" is requested above
    // and "dsclExe" is read here.
    clSTTree->SetProviderName("dsclExe");
    clSTTree->SetRemoteServer(server_);
    try {
        tree_->SetColor(kLoadedTreeColor);
        tree_->DataSetRef = clSTTree;
        tree_->SetRemoteServer(server_);
        // The flag, the clinic, the dataset and the server are handed over before LoadTree, which
        // is the call that fills the tree.
        tree_->CanLoad = TreeLoading;
        tree_->OwnClinic = OwnClinic;
        tree_->LoadTree();
    } catch (const rtl::Exception& e) {
        ErrorBox("2 - Ошибка в функции RefreshDataTree (Tfr_TCONT.LOAD_DATA_OF_STOCKS()) -> " + e.Message());
    }
    if (auto* first = tree_->Items().GetFirstNode()) tree_->SetSelected(first);

    grid_->SetServer(server_);
    try {
        // One try surrounds the whole loop, so if the third of the ten names fails, the other
        // seven are not requested, and no message appears.
        for (const char* provider : kDocumentProviders) MakeProvider(server_, provider);
    } catch (const rtl::Exception&) {
        // the first failure ends the step
    }
    grid_->Login = Login;
    grid_->MultiClinic = TreeLoading;
    grid_->OwnClinic = OwnClinic;
    try {
        grid_->Load_Data_of_Grid();
    } catch (const rtl::Exception&) {
        ErrorBox("Ошибка в функции Load_Data_of_Grid");
    }
    // If no item carries tag 1, ItemOfKind gives null, ChooseKind returns at once and CurrentKind
    // keeps its earlier value.
    ChooseKind(ItemOfKind(1));
}

vcl::TRzGroupItem* Tfr_TCONT::ItemOfKind(int kind, std::string* groupCaption) const {
    // Searches the groups among this frame's own components and returns the first item whose tag
    // matches. groupCaption is written only on a match, so the caller's string is otherwise
    // untouched.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* group = dynamic_cast<vcl::TRzGroup*>(Components(i));
        if (!group) continue;
        for (int j = 0; j < group->Items().Count(); ++j) {
            auto* item = static_cast<vcl::TRzGroupItem*>(group->Items().Items(j));
            if (item->Tag() != kind) continue;
            if (groupCaption) *groupCaption = group->Caption();
            return item;
        }
    }
    return nullptr;
}

void Tfr_TCONT::ChooseKind(vcl::TObject* sender) {
    // The cast also filters out a null sender and objects that are not group items; in those cases
    // neither the kind nor the list changes.
    auto* item = dynamic_cast<vcl::TRzGroupItem*>(sender);
    if (!item) return;
    CurrentKind = static_cast<int>(item->Tag());
    grid_->Kind = CurrentKind;
    SelectStock();
}

void Tfr_TCONT::SelectStock() {
    if (!tree_->IsStockSelected()) return;
    std::string stockText;
    tree_->GetSelectedStockText(stockText);
    RzStockPane->SetCaption(stockText);
    // The kind, stock and clinics are set before Load_Data_of_Grid at the end, because that load
    // works from the values the grid holds.
    grid_->Kind = CurrentKind;
    grid_->SetStockId(tree_->GetSelectedStockID());
    grid_->StockClinic = tree_->GetSelectedClinicID();
    grid_->OwnClinic = OwnClinic;
    std::string group;
    // For kind 5 with the item "На пациентов" and a stock shown as "Main", the section title
    // becomes "На пациентов /Main/". Without a matching item the old captions stay, but the grid
    // is still loaded.
    if (auto* item = ItemOfKind(CurrentKind, &group)) {
        RzKindStatus->SetCaption(item->Caption());
        RzKindStatus->SetImageIndex(item->ImageIndex());
        RzGroupStatus->SetCaption(group);
        grid_->SetSectionCaption(item->ImageIndex(), item->Caption() + " /" + stockText + "/");
    }
    grid_->DoctorId = DoctorId;
    grid_->SetStockCaption(stockText);
    grid_->Load_Data_of_Grid();
}

void Tfr_TCONT::ShowTreePanel() {
    RzTreePanel->SetVisible(true);
    RzTreePanel->BringToFront();
}

void Tfr_TCONT::GroupItemClick(vcl::TObject* Sender) {
    ChooseKind(Sender);
}

void Tfr_TCONT::TitleMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    // The mouse press gave the capture to the title; it is released so that the system move
    // command below can take over the mouse and drag the whole panel.
    vcl::ReleaseCapture();
    RzTreePanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfr_TCONT::ImgCloseTreeClick(vcl::TObject*) {
    // The panel is only hidden, so the tree keeps its nodes and selection for when ShowTreePanel
    // shows it again.
    RzTreePanel->SetVisible(false);
}

} // namespace storeroom
