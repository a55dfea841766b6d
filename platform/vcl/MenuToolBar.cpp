/*
 * Mirrors the top-level items of a main menu as buttons on a tool bar. Setting the menu, finishing
 * loading and losing the menu all lead to MenuChanged, which deletes the old buttons and builds
 * new ones. A button keeps a plain pointer to its menu item and reads the item's state when it is
 * clicked or painted. The class registers itself during static initialisation, so that it can be
 * created by name.
 */
#include "vcl/MenuToolBar.h"

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/Hover.h"
#include "vcl/Menus.h"

namespace vcl {

namespace {

// The list of an item's sub-items, opened the way the menu opens its bar's drop-downs.
struct DropDownAccess : TMainMenu {
    using TMenu::OpenListAt;
};

} // namespace

TMenuToolButton::TMenuToolButton(TComponent* AOwner, TMenuItem* item) : TToolButton(AOwner), item_(item) {
    SetCaption(item->Caption());
}

void TMenuToolButton::Click() {
    if (!IsEnabled() || !item_->Visible() || !item_->Enabled()) return;
    if (item_->Count() == 0) {
        item_->Click();
        return;
    }
    TMenu* menu = item_->GetParentMenu();
    if (!menu) return;
    const TPoint tl = ClientToScreen({0, 0});
    const TRect anchor = Bounds(tl.X, tl.Y, Width(), Height());
    // The using declaration makes the name reachable, but the pointer's type still belongs to
    // TMenu, so it can be called on whichever menu holds the item.
    auto open = &DropDownAccess::OpenListAt;
    (menu->*open)(item_, this, {anchor.Left, anchor.Bottom}, &anchor);
}

void TMenuToolButton::Paint(TCanvas& canvas) {
    TOwnerDrawState state = 0;
    TMenu* menu = item_->GetParentMenu();
    const bool open = menu && menu->OpenList() && menu->OpenList()->ParentItem() == item_;
    if (open || HoverControl() == this) state |= odSelected;
    if (!item_->Enabled()) state |= odDisabled;
    // When a handler draws the item, the plain caption below must be left out or it would be
    // painted over the handler's work.
    const bool drawn = menu && menu->OwnerDraw() && (item_->OnAdvancedDrawItem || item_->OnDrawItem);
    item_->DrawItem(canvas, ClientRect(), state);
    if (drawn) return;
    // the plain look: the caption centred on the item's face
    canvas.SetFont(Font());
    canvas.Brush().SetStyle(bsClear);
    if (!item_->Enabled()) canvas.Font().SetColor(clGrayText);
    TRect r = ClientRect();
    canvas.DrawText(item_->Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

TMenuToolBar::TMenuToolBar(TComponent* AOwner) : TToolBar(AOwner) {}

TMenuToolBar::~TMenuToolBar() {
    // Withdraws the request made in SetMenu, as the menu may outlive the bar.
    if (menu_) RemoveFreeNotification(menu_);
}

void TMenuToolBar::Notification(TComponent* component, TOperation operation) {
    TToolBar::Notification(component, operation);
    if (operation == opRemove && component == menu_) {
        // Cleared first, so MenuChanged just deletes the buttons and does not read the menu that
        // is going away.
        menu_ = nullptr;
        if (!IsDestroying()) MenuChanged();
    }
}

void TMenuToolBar::SetMenu(TMainMenu* menu) {
    if (menu_) RemoveFreeNotification(menu_);
    menu_ = menu;
    if (menu) FreeNotification(menu);
    MenuChanged();
}

void TMenuToolBar::Loaded() {
    TToolBar::Loaded();
    MenuChanged();
}

TMenuToolButton* TMenuToolBar::ButtonOf(const TMenuItem* item) const {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TMenuToolButton*>(Controls(i)))
            if (b->MenuItem() == item) return b;
    return nullptr;
}

void TMenuToolBar::MenuChanged() {
    // Collected before deleting, so that removals cannot upset the index loop over the controls.
    std::vector<TMenuToolButton*> old;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TMenuToolButton*>(Controls(i))) old.push_back(b);
    for (auto* b : old) delete b;
    // During loading nothing is built; Loaded calls here again.
    if (!menu_ || IsLoading()) return;
    // the menu's buttons come first, in the menu's order, each as wide as its caption in the bar's font
    // or in the workstation's menu font (an item drawer's), whichever is wider
    TCanvas bar, menu;
    bar.SetFont(Font());
    if (Screen) menu.SetFont(Screen->MenuFont());
    const int count = menu_->Items()->Count();
    for (int i = 0; i < count; ++i) {
        TMenuItem* item = menu_->Items()->Items(i);
        std::string text = item->Caption();
        // Accelerator marks are not counted in the width: "&File" is measured as "File", plus 16
        // pixels of padding.
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        auto* b = new TMenuToolButton(this, item);
        b->SetVisible(item->Visible());
        const int w = std::max(bar.TextWidth(text), Screen ? menu.TextWidth(text) : 0) + 16;
        // The left edge only sets the order ahead of the bar's own buttons: three items get -1003,
        // -1002 and -1001. ArrangeButtons then lays the bar out.
        b->SetBounds(-count + i - 1000, 0, w, ButtonHeight());
        b->SetParent(this);
    }
    ArrangeButtons();
}

namespace {
const bool menuToolBarRegistered = [] {
    RegisterStandardClasses();
    TClassInfo info;
    info.Name = "TMenuToolBar";
    info.Parent = "TToolBar";
    info.Create = [](TComponent* owner) -> TComponent* { return new TMenuToolBar(owner); };
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const TMenuToolBar*>(&o) != nullptr; };
    info.Properties = {ComponentProp("Menu", &TMenuToolBar::Menu, &TMenuToolBar::SetMenu)};
    TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

} // namespace vcl
