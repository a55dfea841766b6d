#pragma once
// The multi-select combo box of the element framework: a check combo box whose ticked texts come back
// as one T-SQL string literal holding a parenthesised list of quoted values, for procedures that filter
// by a list (the schedule frames fill it with doctors).
//
// The control's value is the states string (one character per item, "1" ticked). Tmks_CheckItems keeps
// a key and a text per item beside the control's own items; AddItem adds both but leaves the value
// alone, so a new item shows unticked whatever it was given, until ReadStatesFromValue reads the value
// back into the items. The pop-up menu: "Очистить" (tag 0) unticks all, "Выбрать всех" (tag 2) ticks
// all, "Показать результат" (tag 1) shows the value and the SQL list.

#include "vcl/VendorClasses.h"

#include <string>

namespace vcl {
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace common {

class Tmks_CheckDBComboBox;

class Tmks_CheckItem : public vcl::TCollectionItem {
public:
    using vcl::TCollectionItem::TCollectionItem;
    const std::string& ItemKey() const { return itemKey_; }
    void SetItemKey(const std::string& v);
    const std::string& ItemText() const { return itemText_; }
    void SetItemText(const std::string& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);

private:
    std::string itemKey_, itemText_;
    bool checked_ = false;
};

class Tmks_CheckItems : public vcl::TCollection {
public:
    explicit Tmks_CheckItems(Tmks_CheckDBComboBox* combo);
    Tmks_CheckItem* AddItem(const std::string& key, const std::string& text, bool ticked);
    // "0" unticks item i, "1" ticks it (i the position in the control's value); others are skipped.
    void ReadStatesFromValue();
    // ReadStatesFromValue, then the ticked texts in item order, each line ended by CR LF.
    std::string GetCheckedTexts();
    Tmks_CheckItem* GetItem(int index) const;
    // Repaints the combo box and tells OnItemChange.
    void Update(vcl::TCollectionItem* item) override;

private:
    Tmks_CheckDBComboBox* combo_;
};

class Tmks_CheckDBComboBox : public vcl::TcxCheckComboBox {
public:
    explicit Tmks_CheckDBComboBox(vcl::TComponent* owner);
    ~Tmks_CheckDBComboBox() override;

    Tmks_CheckItems& Items() { return *items_; }
    vcl::TPopupMenu* Menu() const { return menu_; }
    void BuildPopupMenu();
    void MenuItemClick(vcl::TObject* sender);
    void UncheckAll();
    void CheckAll();
    void SetEmptySelectionText(const std::string& text);
    const std::string& StoredEmptySelectionText() const { return emptySelectionText_; }
    // '(''A'',''B'')' for the ticked texts A and B (a quote inside written fourfold), NULL for none.
    std::string GetCheckedAsSqlList();

private:
    vcl::TPopupMenu* menu_ = nullptr;
    std::unique_ptr<Tmks_CheckItems> items_;
    std::string emptySelectionText_;
};

} // namespace common
