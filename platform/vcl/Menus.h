#pragma once
// Menus: main menus, pop-up menus and their items (captions, separators, checks, radio groups,
// images, shortcuts, sub-items, owner drawing).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Popups.h"

namespace vcl {

class TMenu;
class TMainMenu;
class TMenuPopup;
class TCustomImageList;
class TCustomForm;

using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(int key, unsigned shift);
std::string ShortCutToText(TShortCut sc);
TShortCut TextToShortCut(const std::string& text);

enum TOwnerDrawStateFlag : unsigned {
    odSelected = 1,
    odGrayed = 2,
    odDisabled = 4,
    odChecked = 8,
    odFocused = 16,
    odDefault = 32,
    odHotLight = 64,
    odNoAccel = 128
};
using TOwnerDrawState = unsigned;

using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas& ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas& ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas& ACanvas, int& Width, int& Height)>;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    bool IsLine() const { return caption_ == "-"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) { radioItem_ = v; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v) { shortCut_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    // The item's own picture (empty until given), drawn where the menu's image would go when the item
    // has no image of the menu's list.
    TBitmap& Bitmap();
    bool HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }

    // Sub-items (owned by this item's owner when added through Add with an owner; freed with it).
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    void SetMenuIndex(int index);
    TMenuItem* Find(const std::string& caption) const;
    TMenuItem* Parent() const { return parent_; }
    TMenu* GetParentMenu() const;
    // The item under which the menu bar hangs (the root item of a menu) has no parent.
    TMenu* RootMenu() const { return menu_; }

    void GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const override;
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    // Clicking: auto-check, radio groups, then OnClick. A disabled or hidden item does nothing.
    virtual void Click();
    // The plain look and its measures; owner-drawn menus call OnMeasureItem / OnAdvancedDrawItem.
    void Measure(TCanvas& canvas, int& width, int& height);
    void DrawItem(TCanvas& canvas, const TRect& rect, TOwnerDrawState state);

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

private:
    friend class TMenu;
    // The items of a main menu's bar changed: its form's client area follows.
    void BarChanged() const;
    std::string caption_;
    bool checked_ = false, radioItem_ = false, autoCheck_ = false, enabled_ = true, visible_ = true,
         default_ = false;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    std::string hint_;
    std::unique_ptr<TBitmap> bitmap_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }
    // The enabled, visible item with the shortcut (searched through sub-items) or nullptr.
    TMenuItem* FindItemByShortCut(TShortCut sc) const;
    // Clicks the item with the key's shortcut; true when one was found.
    bool IsShortCut(int key, unsigned shift);
    void GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const override;
    // Draws the visible items of a list below each other (a pop-up list).
    void PaintItems(TCanvas& canvas, const TMenuItem* parent, int x, int y, int selected = -1);
    // The open list of the menu on the popup layer (a pop-up menu, or the bar item's drop-down; its
    // sub-menus hang from it), or nullptr.
    TMenuPopup* OpenList() const;
    // Closes the open list and its sub-menus.
    void CloseList();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Opens the list of a parent item's sub-items on the popup layer at a screen point.
    TMenuPopup* OpenListAt(TMenuItem* parent, TControl* owner, TPoint screen, const TRect* anchor);

private:
    friend class TMenuPopup;
    std::unique_ptr<TMenuPopup> list_;
    TMenuItem* items_;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
};

// A list of menu items on the popup layer (a pop-up menu, a drop-down of the menu bar, a sub-menu).
// The hot item follows the mouse and the keys (Up, Down; Right opens a sub-menu, Left closes one,
// and in a drop-down of the menu bar they move to the neighbouring bar item); a click or Enter on an
// item opens its sub-menu or closes the menu and clicks it; a typed character picks the item whose
// caption has it after "&"; Esc closes one level; a press outside closes the whole menu.
class TMenuPopup : public TPopupSurface {
public:
    TMenuPopup(TMenu* menu, TMenuItem* parent, TControl* owner, TMenuPopup* parentPopup);
    ~TMenuPopup() override;
    TMenu* Menu() const { return menu_; }
    TMenuItem* ParentItem() const { return parent_; }
    TMenuPopup* ParentPopup() const { return parentPopup_; }
    // The open sub-menu (nullptr when none).
    TMenuPopup* SubMenu() const { return sub_ && sub_->IsOpen() ? sub_.get() : nullptr; }
    // The shown item of a row (visible items, in order).
    TMenuItem* Item(int row) const;
    int RowOf(const TMenuItem* item) const;
    int ItemCount() const override { return static_cast<int>(rows_.size()); }
    TRect ItemRect(int row) const override;
    int HotItem() const override { return hot_; }
    void SetHotItem(int row);
    // Opens a row: its sub-menu beside it (with its first item hot when byKey), or, for an enabled
    // item without sub-items, closes the menu and clicks the item.
    void Activate(int row, bool byKey);
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool KeyDown(int key, TShiftState shift) override;
    bool KeyPress(const std::string& ch) override;
    bool LetsPressThrough(TPoint screen) const override;

protected:
    void Dismiss() override;
    void Closing() override;

private:
    friend class TMenu;
    friend class TMainMenu;
    void Layout();
    TMenuPopup* Root();
    TMenu* menu_;
    TMenuItem* parent_;
    TMenuPopup* parentPopup_;
    std::vector<TMenuItem*> rows_;
    std::vector<TRect> rects_;
    std::unique_ptr<TMenuPopup> sub_;
    int hot_ = -1;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    // Draws the menu bar (the top-level items side by side; the hot one highlighted).
    void PaintBar(TCanvas& canvas, const TRect& bar);

    // Tracking of the bar of the form that shows the menu (TCustomForm::SetMenu). The bar lies just
    // above the form's client area: its items' rectangles are in the form's client coordinates
    // (y from -20 to 0); an item that is not visible has an empty one.
    TCustomForm* Form() const;
    void SetForm(TCustomForm* form);
    TRect BarItemRect(int index) const;
    int BarItemAt(TPoint p) const;
    // The bar item that is selected (its drop-down open, or selected by Alt or F10), or -1.
    int HotBarItem() const { return hot_; }
    // Alt or F10 selected the bar without opening a drop-down (arrows, Enter, accelerators follow).
    bool BarActive() const { return hot_ >= 0; }
    // Opens the drop-down of a bar item (first item hot when byKey); an item without sub-items is
    // clicked instead.
    void OpenBarItem(int index, bool byKey);
    void CloseBar();
    // The form's input for the bar: true when the bar took it.
    bool BarMouse(int kind, TPoint clientPoint);
    bool BarKeyDown(int key, TShiftState shift);
    bool BarChar(const std::string& ch);
    // Alt pressed and released alone (or F10): the bar becomes active, or inactive again.
    void ToggleBar();

private:
    friend class TMenuPopup;
    void SetHot(int index);
    int NextBarItem(int from, int step) const;
    TComponentRef form_;
    int hot_ = -1;
};

// The character after the single "&" of a caption (lower case, UTF-8), or "".
std::string AccelCharOf(const std::string& caption);

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Shows the menu at a screen point: OnPopup, then (headless) the menu stays "open" until an item
    // is clicked or CloseMenu; a renderer shows it.
    virtual void Popup(int x, int y);
    TPoint PopupPoint() const { return point_; }
    int PopupCount() const { return popups_; }
    bool IsOpen() const { return OpenList() != nullptr; }
    void CloseMenu() { CloseList(); }
    TComponent* PopupComponent() const { return popupComponent_.Get(); }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    TNotifyEvent OnPopup;

private:
    TPoint point_;
    int popups_ = 0;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TComponentRef popupComponent_;
};

// Builds an item (helper for menus made at run time).
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TShortCut shortCut, bool checked,
                   bool enabled, TNotifyEvent onClick, const std::string& name = {});
TMenuItem* NewLine(TComponent* owner);

} // namespace vcl
