// The clinic and stock tree of the stock screens.

#include "common/rights/TmkDBTree.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <string>
#include <string_view>

namespace common {

namespace {

constexpr const char* kAutoWriteOff = " (автосписание)";
// Starts with "and" because StockSelect puts it after the clinic and parent tests. A NULL isClose
// counts as open, so such stocks stay visible when closed ones are hidden.
constexpr const char* kClosedFilter = "and ((isClose=0) or  (isClose is NULL))";

// A GUID text without braces, upper-case: clinic keys compare so whichever way they were written.
std::string GuidKey(std::string_view s) {
    // Only a matching pair of braces is cut: "{ab12}" and "AB12" both become "AB12", while a text
    // with a single brace keeps it. The size test also keeps front() and back() away from an empty
    // text.
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
    return rtl::UpperCase(s);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TNode, TNodes

void TNode::Changed() {
    // An item that belongs to no collection has nobody to tell, so the call then does nothing.
    if (Collection()) Collection()->Changed();
}

// The factory makes every item a TNode, which is what makes the static casts in Add and Items
// valid.
TNodes::TNodes(vcl::TPersistent* owner)
    : vcl::TCollection(owner, "TNode", [](vcl::TCollection* c) { return new TNode(c); }) {}

TNode* TNodes::Add() {
    return static_cast<TNode*>(vcl::TCollection::Add());
}

TNode* TNodes::Items(int index) const {
    return static_cast<TNode*>(vcl::TCollection::Items(index));
}

TNode* TNodes::FindByTreeNode(const vcl::TTreeNode* node) const {
    if (!node) return nullptr;
    // Compares addresses, not texts, so two tree nodes with the same caption are still told apart.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->TreeNode == node) return Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TmkDBTree

TmkDBTree::TmkDBTree(vcl::TComponent* owner)
    : vcl::TRzTreeView(owner), nodes_(std::make_unique<TNodes>(this)),
      ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      clinics_(std::make_unique<data::TClientDataSet>()), levelOne_(std::make_unique<data::TClientDataSet>()),
      levels_(std::make_unique<data::TClientDataSet>()), runDataSet_(std::make_unique<data::TClientDataSet>()) {
    // The handler captures this, so it must not run once the tree is being torn down; the
    // destructor clears it for that reason.
    nodes_->OnUpdate = [this] { Invalidate(); };
    SetAlign(vcl::alClient);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
}

TmkDBTree::~TmkDBTree() {
    Destroying();
    // nodes_ is destroyed only after this body has run. Without the reset, a change reported while
    // its items go away would call Invalidate on a half-destroyed tree.
    nodes_->OnUpdate = nullptr;
}

void TmkDBTree::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // A null server means going back to the tree's own connection, so remoteServer_ is never null
    // and its users need no test. A server passed in is not owned and must outlive its use here.
    remoteServer_ = server ? server : ownServer_.get();
}

void TmkDBTree::MakeProvider(const std::string& name) {
    // The second method name is tried only when the first call throws, and the first success ends
    // the loop. When both throw, the caller gets no sign of it and goes on to use the provider
    // name.
    for (const char* method : {"MakeProvider", "MakeProviderR"}) {
        try {
            rtl::Variant result;
            remoteServer_->AppServer()->Call(method, {name, com::ByRef(result)});
            return;
        } catch (const rtl::Exception&) {
        }
    }
}

void TmkDBTree::RunSQL(const std::string& text, bool open) {
    MakeProvider("clEsDwer");
    auto& ds = *runDataSet_;
    try {
        // The same dataset serves each call, so the previous result is closed before the provider
        // and the text change. A result the caller still reads through RunDataSet is lost at this
        // point.
        ds.Close();
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclEsDwer");
        ds.SetCommandText(text);
        if (open)
            ds.Open();
        else
            ds.Execute();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

// Unlike RunSQL, this catches nothing: an exception leaves through LoadChildStocks and LoadTree to
// whoever called them. The dataset is closed first because the loading loops reopen it many times
// with other texts.
void TmkDBTree::Open(data::TClientDataSet& ds, const std::string& provider, const std::string& text) {
    ds.Close();
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName(provider);
    ds.SetCommandText(text);
    ds.Open();
}

bool TmkDBTree::IsOwn(const std::string& clinic) const {
    // Both sides are normalised, so braces and letter case do not matter. Two empty ids also
    // compare equal.
    return GuidKey(clinic) == GuidKey(OwnClinic);
}

TNode* TmkDBTree::AddNode(vcl::TTreeNode* parent, const std::string& text) {
    TNode* node = nodes_->Add();
    // Without a parent the node becomes a root of the tree. The stored pointer is the only link
    // from the visual node back to its record, and FindByTreeNode searches by it.
    node->TreeNode = parent ? Items().AddChild(parent, text) : Items().Add(nullptr, text);
    return node;
}

// Reads the record's fields, so callers fill them first. Later marks overwrite earlier ones: a
// work stock that is also closed gets 46/46 and then ends with 49/48.
void TmkDBTree::Draw(TNode& node) {
    vcl::TTreeNode* t = node.TreeNode;
    if (node.Kind == 0) {
        const bool own = IsOwn(node.ClinicId);
        t->SetImageIndex(own ? 39 : 44);
        t->SetSelectedIndex(own ? 40 : 45);
        t->SetText(node.ClinicName);
        return;
    }
    std::string text = node.StockName;
    t->SetImageIndex(41);
    t->SetSelectedIndex(43);
    if (node.IsWorkStock) {
        t->SetImageIndex(46);
        t->SetSelectedIndex(46);
    }
    if (node.IsAutoWriteOff) text += kAutoWriteOff;
    if (node.IsClosed) {
        t->SetImageIndex(49);
        t->SetSelectedIndex(48);
    }
    t->SetText(text);
}

std::string TmkDBTree::StockSelect(const std::string& clinic, std::string_view parentTest,
                                   const char* clinicWord) const {
    // the lines in one text, made at once
    constexpr std::string_view kSelect = "select * from repl_AA_D_SCLADTREE ", kClinic = " idglobal_clinic='",
                               kClosed = kClosedFilter;
    // The caller chooses the spelling of the keyword, while parentTest must begin with "and" since
    // it follows the clinic condition.
    const std::string_view word = clinicWord;
    std::string text;
    // The 8 spare characters cover the separators: two line breaks of 2 characters plus the
    // closing quote with its line break, 3, make 7. The closed filter is counted even when
    // ShowClosed leaves it out.
    text.reserve(kSelect.size() + word.size() + kClinic.size() + clinic.size() + parentTest.size() +
                 kClosed.size() + 8);
    text.append(kSelect).append("\r\n").append(word).append(kClinic).append(clinic).append("'\r\n");
    text.append(parentTest);
    if (!ShowClosed) text.append("\r\n").append(kClosed);
    return text;
}

void TmkDBTree::LoadTree() {
    // The records go before the visual nodes because each holds a raw pointer to one. Both are
    // emptied ahead of the CanLoad test, so a call with the switch off leaves an empty tree.
    nodes_->Clear();
    Items().Clear();
    if (!CanLoad) return;
    MakeProvider("clletclfils");
    Open(*clinics_, "dsclletclfils",
         " select namefilial,idglobal_clinic from [dbo].[repl_fn_tab_listClinic]() order by namefilial");
    Items().BeginUpdate();
    // The guard ends the update on each way out, including an exception from one of the selects
    // below; otherwise the tree would stay locked for painting.
    struct EndUpdate {
        vcl::TTreeNodes& items;
        ~EndUpdate() { items.EndUpdate(); }
    } endUpdate{Items()};
    for (clinics_->First(); !clinics_->Eof(); clinics_->Next()) {
        const std::string clinic = clinics_->FieldByName("idglobal_clinic").AsString();
        TNode* root = AddNode(nullptr, {});
        root->Kind = 0;
        root->ClinicId = clinic;
        root->OwnClinicId = OwnClinic;
        root->ClinicName = clinics_->FieldByName("namefilial").AsString();
        Draw(*root);
        if (ClinicsOnly) continue;

        MakeProvider("clprseedetsts");
        auto& ds = *levelOne_;
        Open(ds, "dsclprseedetsts", StockSelect(clinic, "and ID_PARENT IS NULL", "WHERE"));
        // Only the first row is taken as the root stock. If its ID_SCLAD is 7, the next select
        // asks for ID_PARENT=7; with no row or a NULL id it asks for ID_PARENT=0.
        const int rootStock = ds.IsEmpty() || ds.FieldByName("ID_SCLAD").IsNull()
                                  ? 0
                                  : ds.FieldByName("ID_SCLAD").AsInteger();
        const std::string levelSelect =
            StockSelect(clinic, "and ID_PARENT=" + rtl::IntToStr(rootStock), "WHERE");
        Open(ds, "dsclprseedetsts", levelSelect);
        const bool own = IsOwn(clinic);
        while (!ds.Eof()) {
            const int id = ds.FieldByName("ID_SCLAD").AsInteger();
            TNode* node = AddNode(root->TreeNode, {});
            node->Kind = 1;
            node->ClinicId = clinic;
            node->OwnClinicId = OwnClinic;
            node->StockId = id;
            node->StockName = ds.FieldByName("N_SCLAD").AsString();
            node->ClinicName = root->ClinicName;
            // Stock ids are compared only within the own clinic, so a stock of another clinic with
            // the same number gets no mark.
            node->IsWorkStock = own && id == WorkStockId;
            node->IsClosed = ds.FieldByName("isClose").AsInteger() == 1;
            node->IsAutoWriteOff = own && id == AutoWriteOffStockId;
            Draw(*node);
            LoadChildStocks(node);
            // the subtree ran on its own dataset; this level comes back to its row
            const int recNo = ds.RecNo();
            Open(ds, "dsclprseedetsts", levelSelect);
            ds.SetRecNo(recNo);
            ds.Next();
        }
    }
}

// Works depth first and ends where a select returns no rows, so the parent links must not form a
// circle. Children are added without removing earlier ones: a second call for the same node adds
// them again.
void TmkDBTree::LoadChildStocks(TNode* parent) {
    if (!parent) return;
    MakeProvider("clprtree");
    auto& ds = *levels_;
    const std::string clinic = parent->ClinicId;
    const int parentId = parent->StockId;
    const std::string clinicName = parent->ClinicName;
    vcl::TTreeNode* parentNode = parent->TreeNode;
    const std::string select = StockSelect(clinic, "and id_parent=" + rtl::IntToStr(parentId), "where");
    Open(ds, "dsclprtree", select);
    const bool own = IsOwn(clinic);
    while (!ds.Eof()) {
        const int id = ds.FieldByName("ID_SCLAD").AsInteger();
        TNode* node = AddNode(parentNode, {});
        node->Kind = 1;
        node->ClinicId = clinic;
        node->StockId = id;
        node->StockName = ds.FieldByName("N_SCLAD").AsString();
        node->ClinicName = clinicName;
        node->IsClosed = ds.FieldByName("isClose").AsInteger() == 1;
        node->IsWorkStock = own && id == WorkStockId;
        Draw(*node);
        // The position is taken before the recursion, because the deeper call closes and refills
        // this very dataset. On row 3, the level is reopened, set to 3 and moved to 4; this counts
        // on the rows coming in the same order again.
        const int recNo = ds.RecNo();
        LoadChildStocks(node);
        // the deeper level reused the dataset: run this level again and go back to the row
        Open(ds, "dsclprtree", select);
        ds.SetRecNo(recNo);
        ds.Next();
    }
}

TNode* TmkDBTree::SelectedItem() const {
    // With nothing selected the search gets a null pointer and returns null, so the getters below
    // need only one test.
    return nodes_->FindByTreeNode(Selected());
}

int TmkDBTree::GetSelectedKind() const {
    const TNode* n = SelectedItem();
    return n ? n->Kind : 4;
}

bool TmkDBTree::IsStockSelected() const {
    return GetSelectedKind() == 1;
}

int TmkDBTree::GetSelectedStockID() const {
    const TNode* n = SelectedItem();
    // 0 stands for both a selected clinic and no selection; GetSelectedKind tells them apart.
    return n && n->Kind == 1 ? n->StockId : 0;
}

void TmkDBTree::GetSelectedStockText(std::string& text) const {
    const TNode* n = SelectedItem();
    if (n && n->Kind == 1) text = n->StockName + " - " + n->ClinicName;
}

void TmkDBTree::GetSelectedClinicName(std::string& name) const {
    const TNode* n = SelectedItem();
    if (n && n->Kind == 0) name = n->ClinicName;
}

std::string TmkDBTree::GetSelectedClinicID() const {
    const TNode* n = SelectedItem();
    return n ? n->ClinicId : std::string();
}

void TmkDBTree::SelectOwnClinic() {
    for (int i = 0; i < nodes_->Count(); ++i) {
        TNode* n = nodes_->Items(i);
        if (n->Kind == 0 && IsOwn(n->ClinicId)) {
            // The selection is set before the click, so a click handler that asks for the selected
            // item already finds the clinic.
            SetSelected(n->TreeNode);
            Click();
            return;
        }
    }
}

} // namespace common
