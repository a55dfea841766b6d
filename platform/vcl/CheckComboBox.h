#pragma once
// TCheckComboBox: a combo box of check boxes. Its items (the collection Items: Description, Enabled,
// Tag) each carry a tick; the value is the states string, one character per item in item order, "1"
// ticked and "0" not (a stored value shorter than the items reads as unticked for the rest, so a new
// item starts unticked; characters other than "1" read as unticked). The box shows the ticked
// descriptions joined by Delimiter, or EmptySelectionText when none is ticked. The drop-down is a list
// of check boxes on the popup layer (TCheckListPopup): a click on a row or Space on the hot row
// toggles that item and keeps the list open; Enter, Esc, F4 and Alt+Up close it. The button, a press
// on the box, Alt+Down or F4 open it. OnChange follows every change of the value by the user.

#include <memory>
#include <string>

#include "vcl/Controls.h"
#include "vcl/Popups.h"
#include "vcl/TypInfo.h"

namespace vcl {

class TCheckComboBox;

class TCheckComboItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t v) { tag_ = v; }

private:
    std::string description_;
    bool enabled_ = true;
    std::intptr_t tag_ = 0;
};

class TCheckListPopup : public TPopupSurface {
public:
    explicit TCheckListPopup(TCheckComboBox* owner);
    int ItemHeight() const { return itemHeight_; }
    int ItemCount() const override;
    TRect ItemRect(int index) const override;
    int HotItem() const override { return hot_; }
    void SetHotItem(int i);
    // The check box square of a row, in the surface's coordinates.
    TRect CheckRect(int index) const;
    void Paint(TCanvas& canvas) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool KeyDown(int key, TShiftState shift) override;
    void DropDown();

private:
    TCheckComboBox* combo_;
    int itemHeight_ = 17;
    int hot_ = -1;
};

class TCheckComboBox : public TCustomControl {
public:
    explicit TCheckComboBox(TComponent* AOwner);
    ~TCheckComboBox() override;

    TCollection& Items() { return items_; }
    const TCollection& Items() const { return items_; }
    TCheckComboItem& AddItem(const std::string& description);
    TCheckComboItem* Item(int index) const;

    // The states string, exactly as many characters as there are items.
    std::string Value() const;
    void SetValue(const std::string& states);
    bool Checked(int index) const;
    // Ticks or unticks one item (by the user or in code); fires OnChange when the value changes.
    void SetChecked(int index, bool value);
    void Toggle(int index);

    const std::string& EmptySelectionText() const { return emptyText_; }
    void SetEmptySelectionText(const std::string& text);
    const std::string& Delimiter() const { return delimiter_; }
    void SetDelimiter(const std::string& d);
    // What the box shows.
    std::string DisplayText() const;

    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    TCheckListPopup* DropDownList() const { return popup_.get(); }
    TRect ButtonRect() const;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int& key, TShiftState shift) override;

    TNotifyEvent OnChange;

private:
    TCollection items_;
    std::string value_;
    std::string emptyText_;
    std::string delimiter_ = ";";
    std::unique_ptr<TCheckListPopup> popup_;
};

// Registers TCheckComboBox and its item class (called with the vendor classes).
void RegisterCheckComboBox();

} // namespace vcl
