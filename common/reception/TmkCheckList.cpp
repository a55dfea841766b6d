// The keyed check list: its items, their collection and the check list box.

#include "common/reception/TmkCheckList.h"

#include "rtl/Strings.h"

namespace common {

// ---------------------------------------------------------------------------------------------------
// TmkCheckItem

TmkCheckItem::TmkCheckItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

// The setters store the field before calling this, because Update leads to ShowItem, which reads
// the value back from the item.
void TmkCheckItem::Changed() {
    Collection()->Update(this);
}

void TmkCheckItem::SetCaption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    Changed();
}

void TmkCheckItem::SetKey(const std::string& v) {
    if (v == key_) return;
    key_ = v;
    Changed();
}

void TmkCheckItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TmkCheckItems

TmkCheckItems::TmkCheckItems(TmkCheckList* owner)
    : vcl::TCollection(owner, "TmkCheckItem", [](vcl::TCollection* c) { return new TmkCheckItem(c); }),
      list_(owner) {}

TmkCheckItem* TmkCheckItems::Add(const std::string& key, const std::string& caption, bool checked) {
    auto* item = static_cast<TmkCheckItem*>(vcl::TCollection::Add());
    // The fields are written directly because the setters would call Update while the list has no
    // line for this item yet.
    item->key_ = key;
    item->caption_ = caption;
    item->checked_ = checked;
    if (list_) {
        list_->Lines().Add(caption);
        // The item's index doubles as the line number, which holds only while items and lines are
        // added in step.
        list_->SetChecked(item->Index(), checked);
    }
    return item;
}

TmkCheckItem* TmkCheckItems::GetItem(int index) const {
    return static_cast<TmkCheckItem*>(Items(index));
}

void TmkCheckItems::Update(vcl::TCollectionItem* item) {
    Changed();
    if (list_) {
        // A null item means no single line is known to have changed, so only the repaint and the
        // event follow.
        if (item) list_->ShowItem(item->Index());
        list_->Invalidate();
    }
    if (OnItemChange) OnItemChange(this, item);
}

// ---------------------------------------------------------------------------------------------------
// TmkCheckList

TmkCheckList::TmkCheckList(vcl::TComponent* owner) : vcl::TRzCheckList(owner), items_(this) {
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) {
        SetParent(parent);
        SetAlign(vcl::alClient);
    }
}

TmkCheckList::~TmkCheckList() = default;

void TmkCheckList::AddItem(const std::string& key, const std::string& caption, bool checked) {
    items_.Add(key, caption, checked);
}

void TmkCheckList::ShowItem(int index) {
    if (index < 0 || index >= items_.Count() || index >= Lines().Count()) return;
    const TmkCheckItem* item = items_.GetItem(index);
    // Only differences are written: a check that TakeLineChecks copied from the line already
    // agrees with it and is not set again.
    if (Lines()[index] != item->Caption()) Lines().SetStrings(index, item->Caption());
    if (Checked(index) != item->Checked()) SetChecked(index, item->Checked());
}

void TmkCheckList::TakeLineChecks() {
    for (int i = 0; i < Lines().Count() && i < items_.Count(); ++i)
        items_.GetItem(i)->SetChecked(Checked(i));
}

std::string TmkCheckList::GetCheckedKeys() const {
    std::vector<int> checked;
    for (int i = 0; i < Lines().Count() && i < items_.Count(); ++i)
        if (Checked(i)) checked.push_back(i);
    std::string keys;
    for (std::size_t n = 0; n < checked.size(); ++n) {
        if (n > 0) keys += "\r\n";
        keys += rtl::QuotedStr(items_.GetItem(checked[n])->Key());
        if (n + 1 < checked.size()) keys += ",";
    }
    return keys;
}

void TmkCheckList::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    // The inherited handler goes first, so a check it toggles is already in the line when the
    // items are compared with it.
    vcl::TRzCheckList::MouseDown(button, shift, x, y);
    TakeLineChecks();
}

void TmkCheckList::KeyPress(std::string& key) {
    vcl::TRzCheckList::KeyPress(key);
    TakeLineChecks();
}

namespace {
// The constant exists for its initializer, which registers the class without an explicit call from
// elsewhere.
const bool checkListRegistered = [] {
    vcl::RegisterClassAlias("TmkCheckList", "TRzCheckList",
                            [](vcl::TComponent* owner) { return new TmkCheckList(owner); });
    return true;
}();
} // namespace

} // namespace common
