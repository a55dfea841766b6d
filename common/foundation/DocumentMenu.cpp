// The document menu and its data items.

#include "common/foundation/DocumentMenu.h"

namespace common {

// ---------------------------------------------------------------------------------------------------
// TmkDataItem

TmkDataItem::TmkDataItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

// Tells the owning collection, which passes the item on to OnItemChange. The cast gives null for
// an item outside a TmkDataItems, and then nobody is told.
void TmkDataItem::Changed() {
    if (auto* items = dynamic_cast<TmkDataItems*>(Collection())) items->Update(this);
}

// Like the other setters, returns early on an equal value, so OnItemChange fires for real changes
// only.
void TmkDataItem::Set_Caption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    Changed();
}
void TmkDataItem::Set_CodeNode(const std::string& v) {
    if (v == code_) return;
    code_ = v;
    Changed();
}
void TmkDataItem::Set_TypeNode(const std::string& v) {
    if (v == type_) return;
    type_ = v;
    Changed();
}
void TmkDataItem::Set_CodeParentNode(const std::string& v) {
    if (v == parentCode_) return;
    parentCode_ = v;
    Changed();
}
void TmkDataItem::Set_idTypeNode(int v) {
    if (v == idType_) return;
    idType_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TmkDataItems

TmkDataItems::TmkDataItems(TDocumentMenu* menu)
    : vcl::TCollection(menu, "TmkDataItem", [](vcl::TCollection* c) { return new TmkDataItem(c); }),
      menu_(menu) {}

// The cast holds because the factory given to the collection's constructor makes TmkDataItem
// objects.
TmkDataItem* TmkDataItems::GetItem(int index) const {
    return static_cast<TmkDataItem*>(Items(index));
}

// The setters notify one by one, before Node is assigned: an OnItemChange handler sees the new
// item half filled and with a null Node.
TmkDataItem* TmkDataItems::AddGroup(const std::string& code, const std::string& caption) {
    auto* item = static_cast<TmkDataItem*>(Add());
    item->Set_CodeNode(code);
    item->Set_Caption(caption);
    item->Set_idTypeNode(1);
    item->Node = menu_->Items().Add(nullptr, caption);
    return item;
}

TmkDataItem* TmkDataItems::AddChild(const std::string& parentCode, const std::string& code,
                                    const std::string& caption) {
    // Looked up before anything is added, so an unknown parent code leaves neither an item nor a
    // node behind. The search covers child items too, and the last match wins, so a child that
    // repeats its group's code would become the parent.
    TmkDataItem* parent = FindByCode(parentCode);
    if (!parent) return nullptr;
    auto* item = static_cast<TmkDataItem*>(Add());
    item->Set_CodeNode(code);
    item->Set_Caption(caption);
    item->Set_CodeParentNode(parentCode);
    item->Set_idTypeNode(2);
    // The item goes to the end of the collection, the node to the end of its group. Adding A, A1,
    // B, B1 gives B1 index 3 in both; adding A, B, A1 gives A1 item index 2 but node index 1, and
    // the selection accessors would then read B's data.
    item->Node = menu_->Items().AddChild(parent->Node, caption);
    return item;
}

// Runs through to the end instead of stopping at the first match, which is what makes the last
// duplicate win.
TmkDataItem* TmkDataItems::FindByCode(const std::string& code) const {
    TmkDataItem* found = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->_CodeNode() == code) found = GetItem(i);
    return found;
}

// A null node would match an item whose Node is not yet set; MenuClick rules null out beforehand.
TmkDataItem* TmkDataItems::FindByNode(const vcl::TTreeNode* node) const {
    TmkDataItem* found = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Node == node) found = GetItem(i);
    return found;
}

void TmkDataItems::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Changed();
    if (OnItemChange) OnItemChange(this, item);
}

// ---------------------------------------------------------------------------------------------------
// TDocumentMenu

TDocumentMenu::TDocumentMenu(vcl::TComponent* owner) : TmkLeftMenu(owner) {
    // Created before the click handler is set, since MenuClick reads dataItems_.
    dataItems_ = new TmkDataItems(this);
    OnClick = [this](vcl::TObject* s) { MenuClick(s); };
    SetDefaultItem("");
}

TDocumentMenu::~TDocumentMenu() {
    // Cleared first so that no click can reach MenuClick once the data items are gone.
    OnClick = nullptr;
    delete dataItems_; // the nodes stay until the tree goes
    dataItems_ = nullptr;
}

// Finds the item by its node, not by index, so clicks work whatever order the items were added in.
// Kinds other than 1 and 2 do nothing.
void TDocumentMenu::MenuClick(vcl::TObject*) {
    vcl::TTreeNode* node = Selected();
    if (!node) return;
    TmkDataItem* item = dataItems_->FindByNode(node);
    if (!item) return;
    if (item->_idTypeNode() == 1) GroupClick();
    else if (item->_idTypeNode() == 2) ItemClick();
}

int TDocumentMenu::GetSelectedIndex() const {
    vcl::TTreeNode* selected = Selected();
    if (!selected) return -1;
    int index = 0;
    // Counts nodes in tree order, children included, whether or not they have a data item. The
    // const_cast is there because the walk starts from the non-const Items().
    for (vcl::TTreeNode* n = const_cast<TDocumentMenu*>(this)->Items().GetFirstNode(); n; n = n->GetNext(), ++index)
        if (n == selected) return index;
    return -1;
}

int TDocumentMenu::GetSelectedIndexSafe() const {
    try {
        return GetSelectedIndex();
    } catch (const std::exception&) {
        return -1;
    }
}

// Treats the node's index as an index into the data items. The upper bound covers a tree with more
// nodes than items.
TmkDataItem* TDocumentMenu::SelectedItem() const {
    int index = GetSelectedIndexSafe();
    if (index < 0 || index >= dataItems_->Count()) return nullptr;
    return dataItems_->GetItem(index);
}

std::string TDocumentMenu::GetSelectedCaption() const {
    TmkDataItem* item = SelectedItem();
    return item ? item->_Caption() : std::string();
}

std::string TDocumentMenu::GetSelectedCode() const {
    TmkDataItem* item = SelectedItem();
    // The text "null", not an empty string, marks the lack of a selected item; callers have to
    // compare with it.
    return item ? item->_CodeNode() : std::string("null");
}

int TDocumentMenu::GetSelectedKind() const {
    TmkDataItem* item = SelectedItem();
    return item ? item->_idTypeNode() : -1;
}

void TDocumentMenu::AddParentData(const std::string& code, const std::string& caption) {
    LastGroup = dataItems_->AddGroup(code, caption);
}

// The result of AddChild is dropped, so a child with an unknown parent code is skipped without
// notice.
void TDocumentMenu::AddChildrenData(const std::string& parentCode, const std::string& code,
                                    const std::string& caption) {
    dataItems_->AddChild(parentCode, code, caption);
}

// Only stores the code; no node is selected here.
void TDocumentMenu::SetDefaultItem(const std::string& code) {
    if (code != defaultItemCode_) defaultItemCode_ = code;
}

} // namespace common
