// The multi-select combo box and its items.

#include "common/foundation/Tmks_CheckDBComboBox.h"

#include "common/foundation/Elements.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/TypInfo.h"

namespace common {

// Keeps a list of keyed items beside the check combo box's own list and turns the ticked ones into
// a SQL list. The control's value string holds the tick states: UncheckAll and CheckAll write it,
// and GetCheckedTexts copies it into the items before reading them. The item setters report to the
// owning collection, which repaints the combo. Items and value characters are matched by position
// alone, so both lists have to be filled in step, through Tmks_CheckItems::AddItem.
void Tmks_CheckItem::SetItemKey(const std::string& v) {
    itemKey_ = v;
    Collection()->Update(this);
}

void Tmks_CheckItem::SetItemText(const std::string& v) {
    itemText_ = v;
    Collection()->Update(this);
}

void Tmks_CheckItem::SetChecked(bool v) {
    checked_ = v;
    Collection()->Update(this);
}

Tmks_CheckItems::Tmks_CheckItems(Tmks_CheckDBComboBox* combo)
    : vcl::TCollection(combo, "Tmks_CheckItem",
                       [](vcl::TCollection* c) -> vcl::TCollectionItem* { return new Tmks_CheckItem(c); }),
      combo_(combo) {}

Tmks_CheckItem* Tmks_CheckItems::AddItem(const std::string& key, const std::string& text, bool ticked) {
    auto* item = static_cast<Tmks_CheckItem*>(Add());
    item->SetItemKey(key);
    item->SetItemText(text);
    item->SetChecked(ticked);
    combo_->AddItem(text);
    return item;
}

void Tmks_CheckItems::ReadStatesFromValue() {
    const std::string states = combo_->Value();
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        Tmks_CheckItem* item = GetItem(i);
        // A value longer than the item list ends the loop here, and a shorter one leaves the
        // remaining items as they were. With three items and the value "10", item 0 becomes
        // ticked, item 1 unticked, and item 2 keeps its state.
        if (!item) break;
        if (states[i] == '0') item->SetChecked(false);
        else if (states[i] == '1') item->SetChecked(true);
    }
}

std::string Tmks_CheckItems::GetCheckedTexts() {
    ReadStatesFromValue();
    std::string out;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Checked()) out += GetItem(i)->ItemText() + "\r\n";
    return out;
}

Tmks_CheckItem* Tmks_CheckItems::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    // The static cast relies on the factory given to the collection's constructor, which creates
    // nothing but Tmks_CheckItem.
    return static_cast<Tmks_CheckItem*>(Items(index));
}

void Tmks_CheckItems::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    combo_->Repaint();
}

Tmks_CheckDBComboBox::Tmks_CheckDBComboBox(vcl::TComponent* owner) : vcl::TcxCheckComboBox(owner) {
    // The menu has to exist before BuildPopupMenu adds entries to it.
    menu_ = new vcl::TPopupMenu(this);
    BuildPopupMenu();
    items_ = std::make_unique<Tmks_CheckItems>(this);
}

Tmks_CheckDBComboBox::~Tmks_CheckDBComboBox() {
    // The collection holds a raw pointer to this combo and repaints it on updates, so it goes
    // first, while the combo is still whole.
    items_.reset();
    Destroying();
}

// The tags, not the positions, select the action in MenuItemClick, so entries can be reordered
// freely. A second call would append the three entries again.
void Tmks_CheckDBComboBox::BuildPopupMenu() {
    struct Entry {
        const char* caption;
        int tag;
    } entries[] = {{"Очистить", 0}, {"Выбрать всех", 2}, {"Показать результат", 1}};
    for (const auto& e : entries) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(e.caption);
        item->SetTag(e.tag);
        item->OnClick = [this](vcl::TObject* s) { MenuItemClick(s); };
        menu_->Items()->Add(item);
    }
    SetPopupMenu(menu_);
}

void Tmks_CheckDBComboBox::MenuItemClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TComponent*>(sender);
    if (!item) return;
    switch (item->Tag()) {
    case 0: UncheckAll(); break;
    case 1: vcl::ShowMessage(">Результат : " + Value() + "\r" + GetCheckedAsSqlList()); break;
    case 2: CheckAll(); break;
    default: break;
    }
}

void Tmks_CheckDBComboBox::UncheckAll() {
    // The qualified call counts the control's own items, because Items() of this class returns the
    // keyed collection. Four items give "0000".
    SetValue(std::string(static_cast<std::size_t>(vcl::TcxCheckComboBox::Items().Count()), '0'));
}

void Tmks_CheckDBComboBox::CheckAll() {
    SetValue(std::string(static_cast<std::size_t>(vcl::TcxCheckComboBox::Items().Count()), '1'));
}

void Tmks_CheckDBComboBox::SetEmptySelectionText(const std::string& text) {
    if (text != emptySelectionText_) emptySelectionText_ = text;
    vcl::TcxCheckComboBox::SetEmptySelectionText(text);
}

std::string Tmks_CheckDBComboBox::GetCheckedAsSqlList() {
    const std::string texts = items_->GetCheckedTexts();
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Each step skips the two characters of CR LF, so the final line end yields no extra entry:
    // "A\r\nB\r\n" gives A at 0 and B at 3, then stops at 6. With nothing ticked the loop does not
    // run and the list stays empty.
    while (from < texts.size()) {
        std::size_t end = texts.find("\r\n", from);
        if (end == std::string::npos) end = texts.size();
        lines.push_back(texts.substr(from, end - from));
        from = end + 2;
    }
    return CheckedTextsAsSqlList(lines);
}

// The combo as a class of the form files: the screen designs its place, size and empty-selection text;
// its items are loaded by the code.
namespace {
const bool checkComboRegistered = [] {
    // The standard classes are registered first, since the entry below refers to its parent by
    // name.
    vcl::RegisterStandardClasses();
    vcl::TClassInfo info;
    info.Name = "Tmks_CheckDBComboBox";
    info.Parent = "TcxCheckComboBox";
    info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* { return new Tmks_CheckDBComboBox(owner); };
    info.IsInstance = [](const vcl::TPersistent& o) {
        return dynamic_cast<const Tmks_CheckDBComboBox*>(&o) != nullptr;
    };
    info.Properties = {vcl::StrProp("Properties.EmptySelectionText",
                                    &Tmks_CheckDBComboBox::StoredEmptySelectionText,
                                    &Tmks_CheckDBComboBox::SetEmptySelectionText)};
    vcl::TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

} // namespace common
