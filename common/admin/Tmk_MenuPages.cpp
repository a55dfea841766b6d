// The page menu engine.

#include "common/admin/Tmk_MenuPages.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TDataSource.h"
#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"

namespace common {

// Turns clicks in a menu tree into tabs with work frames. OpenPage looks the selected node's key
// up in pages_: a known key activates its tab and calls ActivatePage, a new one gets a page, a tab
// and then CreatePage. Both take their functions from kinds_, so a page kind must be set before
// its item is first opened. The server has to be given to Worker() before Start, which passes it
// to the tree.
Tmk_MenuPages::Tmk_MenuPages(vcl::TComponent* owner)
    : Tfr_mkCatalogPages(owner), source_(std::make_unique<data::TDataSource>()) {
    tree_ = new TvxDataTreeView(this);
    tree_->SetParent(LeftMP);
    tree_->SetAlign(vcl::alClient);
    tree_->OnClick = [this](vcl::TObject*) { OpenPage(); };
    ownImages_ = new vcl::TImageList(this);
    images_ = ownImages_;
}

Tmk_MenuPages::~Tmk_MenuPages() {
    // the pages' frames let go of the record before it goes
    source_->SetDataSet(nullptr);
}

data::TDataSet* Tmk_MenuPages::Record() const {
    return source_->DataSet();
}

void Tmk_MenuPages::SetPageKind(const std::string& key, TPageKind kind) {
    kinds_[key] = std::move(kind);
}

// The pointer leads into the map: adding other keys leaves it valid, and setting the same key
// again changes what it points to.
const TPageKind* Tmk_MenuPages::FindPageKind(const std::string& key) const {
    auto it = kinds_.find(key);
    return it == kinds_.end() ? nullptr : &it->second;
}

void Tmk_MenuPages::Start() {
    tree_->RemoteServer = Worker().RemoteServer();
    tree_->SQLWork().SetRemoteServer(Worker().RemoteServer());
    tree_->LoadDetails = false;
    tree_->SetCursor(vcl::crHandPoint);
    tree_->ImageList = images_;
    // Virtual, so it is called here and not in the constructor, where a subclass's override would
    // not be reached. It must precede LoadTree, which reads the table and field names.
    SetupMenuTree();
    tree_->LoadTree();
}

void Tmk_MenuPages::SetupMenuTree() {
    auto& t = tree_->MasterTable;
    t.Table = "dbo.treeFn_alfa_config_MenuItems()";
    t.IdField = "idMenuItem";
    t.NameField = "nameMenuItem";
    t.ParentField = "idMenuItem_p";
    t.SortField.clear();
    t.ImageField.clear();
    t.EnableField.clear();
    t.CodeField.clear();
}

void Tmk_MenuPages::OpenPage() {
    vcl::TTreeNode* node = tree_->SelectedNode();
    if (!node) return;
    const std::string key = tree_->GetNodeID(node);
    const std::string caption = node->Text();
    if (Tmk_Page* page = pages_.FindById(key)) {
        RzPageControl1->SetActivePage(page->TabSheet);
        ActivatePage(*page);
        return;
    }
    // The reference stays valid if more pages are added, since each page is its own heap object.
    // Add already reports the blank page; Changed below reports it filled, and PlaceOnPage once
    // more with its frame.
    Tmk_Page& added = pages_.Add();
    added.PageId = key;
    added.Caption = caption;
    added.TabSheet = new vcl::TRzTabSheet(this);
    added.TabSheet->SetPageControl(RzPageControl1);
    added.TabSheet->SetCaption(caption);
    RzPageControl1->SetActivePage(added.TabSheet);
    pages_.Changed(added);
    CreatePage(key, added);
}

bool Tmk_MenuPages::OpenPageByKey(const std::string& key) {
    for (vcl::TTreeNode* node = tree_->Items().GetFirstNode(); node; node = node->GetNext()) {
        if (tree_->GetNodeID(node) != key) continue;
        // OpenPage works on the selected node, so the selection comes first. Keys are compared
        // exactly, including letter case, and only after Start has loaded the tree are there nodes
        // to find.
        tree_->SetSelected(node);
        OpenPage();
        return true;
    }
    return false;
}

void Tmk_MenuPages::CreatePage(const std::string& key, Tmk_Page& page) {
    const TPageKind* kind = FindPageKind(key);
    if (!kind || !kind->Create) return; // another key: the tab stays empty
    PlaceOnPage(page, kind->Create(*this, page));
}

void Tmk_MenuPages::ActivatePage(Tmk_Page& page) {
    const TPageKind* kind = FindPageKind(page.PageId);
    // A page whose Create gave no frame has nothing to refresh.
    if (kind && kind->Activate && page.PageFrame) kind->Activate(*this, page);
}

void Tmk_MenuPages::PlaceOnPage(Tmk_Page& page, vcl::TControl* frame) {
    if (!frame) return;
    frame->SetParent(page.TabSheet);
    frame->SetAlign(vcl::alClient);
    page.PageFrame = frame;
    pages_.Changed(page);
}

void Tmk_MenuPages::OpenReferenceBook(const std::string& book, bool flag) {
    CallRefBook(RefBookEntry::LoadSpravN, book, Worker().RemoteServer(), GroupId, "! Exception error: ", flag);
}

// ---------------------------------------------------------------- the panel

T_mkrtu_FormPageMenu::T_mkrtu_FormPageMenu(vcl::TComponent* owner, const TMakeMenuPages& make)
    : vcl::TRzPanel(owner), source_(std::make_unique<data::TDataSource>()) {
    // make runs while the panel is still being built: it may use OwnSource(), but not MenuPages(),
    // which is not set yet. It must return a menu, as the pointer is used at once.
    menuPages_ = make ? make(*this) : new Tmk_MenuPages(this);
    menuPages_->SetParent(this);
    menuPages_->SetAlign(vcl::alClient);
}

// Defined here because the header only forward-declares TDataSource, and unique_ptr needs the full
// type to delete it.
T_mkrtu_FormPageMenu::~T_mkrtu_FormPageMenu() = default;

} // namespace common
