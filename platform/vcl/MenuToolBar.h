#pragma once
// A tool bar that shows a main menu: one button per top-level item of its Menu, laid out before the
// bar's own buttons. A button draws itself as the menu draws that item (so an owner-drawn menu's item
// drawer paints it, as it paints a menu bar), and a click opens the item's sub-items below it, or clicks
// an item that has none. A screen puts a menu bar where it has no window of its own (a frame) this way.

#include "vcl/ComCtrls.h"

namespace vcl {

class TMainMenu;
class TMenuItem;

class TMenuToolButton : public TToolButton {
public:
    TMenuToolButton(TComponent* AOwner, TMenuItem* item);
    TMenuItem* MenuItem() const { return item_; }
    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    TMenuItem* item_;
};

class TMenuToolBar : public TToolBar {
public:
    explicit TMenuToolBar(TComponent* AOwner);
    ~TMenuToolBar() override;
    TMainMenu* Menu() const { return menu_; }
    // Makes the buttons of the menu's top-level items (again).
    void SetMenu(TMainMenu* menu);
    void MenuChanged();
    // The button of a top-level item (null when none).
    TMenuToolButton* ButtonOf(const TMenuItem* item) const;
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool KeepsButtonSizes() const override { return true; }

private:
    TMainMenu* menu_ = nullptr;
};

} // namespace vcl
